#pragma once
// The game-services controller: signs the player in when the game starts, reports an
// achievement when one of the game's counters reaches its unlock value, submits match scores
// to the two leaderboards and opens the platform's screens. Long-lived: made once by the main
// menu and kept across scene loads.
//
// The counters (goals in all, in Tournament and in TimeAttack matches, and misses) are kept in
// the protected store, so they grow across matches and launches: the match counts into them
// (CountGoal, CountMiss, MatchEnded) whether or not the controller exists yet.
#include <cstdint>
#include <string>

#include "engine/core/Core.h"
#include "game/ui/MenuPanels.h"
#include "game/util/CustomAchievement.h"
#include "game/util/GameType.h"

namespace game {

class GameServicesController : public AchievementBoards {
public:
    static inline engine::Handle<GameServicesController> instance;

    bool m_SignInFailed = false;

    void OnCreate() override;
    void OnStart() override;

    void InitGameServices();
    // True once the player is signed in. A failed sign-in is tried again (and reads false
    // until that attempt succeeds); a pending one is left to finish.
    bool CheckInitialization();
    void ReportAchievment(const std::string& id, float progress);
    // Reports the first achievement of that type whose unlock value equals the counter.
    void CheckForAchievments(AchievementType aType, int _CurrentValue);
    void ShowAchievementsUI() override;
    // _ID 0: the arcade (Tournament) board, 1: the rush (TimeAttack) board, else no board.
    void SubmitScoreToLeaderBoard(int Score, int _ID);
    void ShowLeaderBoard() override;

    bool IsSignedIn() const { return m_SignedIn; }
    bool IsSignInPending() const { return m_SignInPending; }

    // --- the game's counters ---
    static std::int32_t Counter(AchievementType type);
    // A goal of a match of that type: every goal counts for the first goal, Tournament goals
    // for the arcade achievements, TimeAttack goals for the rush ones.
    static void CountGoal(GameType type);
    // A shot that went out past the goal.
    static void CountMiss();
    // A Tournament's score goes to the arcade board, a TimeAttack's to the rush board.
    static void MatchEnded(GameType type, std::int32_t score);

private:
    // After a sign-in, the achievements whose counters reached them while no one was signed
    // in (or whose report failed) are reported now, so none is lost for good.
    void ReportMissed();

    bool m_SignInPending = false;
    bool m_SignedIn = false;
};

}  // namespace game
