#pragma once
// The achievement table's row type: which counter an achievement watches, the platform's id
// and the counter value that unlocks it.
#include <cstdint>
#include <string>

namespace game {

enum class AchievementType : std::int32_t {
    FirstGoal = 0,
    ArcadeGoals = 1,  // goals in Tournament matches
    RushGoals = 2,    // goals in TimeAttack matches
    Miss = 3,
    Count = 4,  // the number of types, not a type
};

class CustomAchievement {
public:
    AchievementType m_Type = AchievementType::FirstGoal;
    std::string m_ID;
    std::int32_t m_CompletionValue = 0;
    std::int32_t m_CurrentValue = 0;  // kept for the platform's own use; the game reads the counters

    CustomAchievement(AchievementType type, std::string id, std::int32_t completionValue)
        : m_Type(type), m_ID(std::move(id)), m_CompletionValue(completionValue) {}
};

}  // namespace game
