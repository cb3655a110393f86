#pragma once
// The match's part of the achievements: its goals, misses and final score go into the game's
// counters (and the leaderboards) whether or not the game-services controller exists yet.
// On the match controller's object, so every stadium counts.
#include "engine/core/Core.h"
#include "game/match/MatchEvents.h"

namespace game {

class MatchAchievements : public engine::Component, public MatchListener {
public:
    MatchAchievements() : MatchListener(Rank::Achievements) {}
    void OnEnable() override { MatchEvents::Join(*this); }
    void OnDisable() override { MatchEvents::Leave(*this); }

    void OnGoal(const MatchGoal& e) override;
    void OnMiss(const MatchMiss& e) override;
    void OnGameOver(const MatchOver& e) override;
};

}  // namespace game
