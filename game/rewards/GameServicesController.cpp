/*
 * Signs the player in and turns stored counters into achievements and match scores into
 * leaderboard entries. CountGoal and CountMiss raise a counter in the protected store, then hand
 * its new value to the controller if one exists, which reports a row whose unlock value is hit
 * exactly. Whatever that misses, with no controller yet, no sign-in or a failed report, is picked
 * up by ReportMissed after the next successful sign-in.
 */
#include "game/rewards/GameServicesController.h"

#include <algorithm>

#include "engine/services/GameServices.h"
#include "engine/storage/Prefs.h"
#include "game/util/GameServicesIds.h"
#include "game/util/Global.h"

namespace game {

using namespace engine;

namespace {

// The counters' keys in the protected store.
const char* CounterKey(AchievementType type) {
    switch (type) {
        case AchievementType::FirstGoal: return "GS_Goals";
        case AchievementType::ArcadeGoals: return "GS_ArcadeGoals";
        case AchievementType::RushGoals: return "GS_RushGoals";
        case AchievementType::Miss: return "GS_Misses";
        case AchievementType::Count: break;
    }
    // Reached for Count, which is no counter. Counter turns the null into 0, but Increment uses
    // the key as it comes and so must be given a real counter type.
    return nullptr;
}

// Returns the new value for the achievement check and leaves saving to the caller, so a goal that
// raises two counters is saved once. A negative stored value counts as 0: -5 becomes 1, while 7
// becomes 8.
std::int32_t Increment(AchievementType type) {
    const char* key = CounterKey(type);
    const std::int32_t value = ProtectedPrefs::GetInt(key, 0);
    // A counter at its ceiling stays there rather than wrapping to a negative count.
    const std::int32_t next = value < INT32_MAX ? std::max(value, 0) + 1 : value;
    ProtectedPrefs::SetInt(key, next);
    return next;
}

void Check(AchievementType type, std::int32_t value) {
    // With no controller the check is skipped, but the count is already stored and ReportMissed
    // can act on it later.
    if (GameServicesController* gs = GameServicesController::instance.Get()) gs->CheckForAchievments(type, value);
}

}  // namespace

void GameServicesController::OnCreate() {
    instance = this;
    AchievementBoards::current = this;
    GameObject::DontDestroyOnLoad(GetGameObject());
}

void GameServicesController::OnStart() {
    InitGameServices();
}

void GameServicesController::InitGameServices() {
    GameServicesPlatform& platform = GameServicesPlatform::Current();
    platform.Activate();
    // Set before Authenticate, because the answer may arrive before that call returns; set
    // afterwards, it would mark a finished sign-in as pending.
    m_SignInPending = true;
    // The answer may also come after this object is gone. The handle then gives null and the
    // callback does nothing, where a plain pointer would dangle.
    Handle<GameServicesController> self(this);
    platform.Authenticate([self](bool success) {
        GameServicesController* gs = self.Get();
        if (!gs) return;
        gs->m_SignInPending = false;
        gs->m_SignedIn = success;
        gs->m_SignInFailed = !success;
        Log::Info(success ? "Game services: signed in" : "Game services: the sign-in failed");
        if (success) gs->ReportMissed();
    });
}

bool GameServicesController::CheckInitialization() {
    if (m_SignedIn) return true;
    if (m_SignInPending) return false;
    m_SignInFailed = false;
    InitGameServices();
    // True here only if the platform answered within the call. Otherwise this returns false and a
    // later call sees the result.
    return m_SignedIn;
}

// A failure is only logged. The counter stays in the store, so ReportMissed can report the row
// again after a later sign-in.
void GameServicesController::ReportAchievment(const std::string& id, float progress) {
    GameServicesPlatform::Current().ReportProgress(id, progress, [](bool success) {
        Log::Info(success ? "OnAchievmentSuccess !!!" : "OnAchievmentFailure !!!");
    });
}

void GameServicesController::CheckForAchievments(AchievementType aType, int _CurrentValue) {
    if (!Global::m_CustomAchievement) return;
    for (const CustomAchievement& row : *Global::m_CustomAchievement)
        if (row.m_Type == aType && row.m_CompletionValue == _CurrentValue) {
            ReportAchievment(row.m_ID, 100.0f);
            return;
        }
}

void GameServicesController::ShowAchievementsUI() {
    GameServicesPlatform::Current().ShowAchievementsUI();
}

void GameServicesController::SubmitScoreToLeaderBoard(int Score, int _ID) {
    std::string board;
    if (_ID == 0)
        board = GameServicesIds::leaderboard_arcade_highscore;
    else if (_ID == 1)
        board = GameServicesIds::leaderboard_rush_highscore;
    GameServicesPlatform::Current().ReportScore(Score, board, [](bool success) {
        Log::Info(std::string("ReportScore - ") + (success ? "True" : "False"));
    });
}

void GameServicesController::ShowLeaderBoard() {
    GameServicesPlatform::Current().ShowLeaderboardUI();
}

void GameServicesController::ReportMissed() {
    if (!Global::m_CustomAchievement) return;
    // Read once for the whole pass. Rows the platform already has as unlocked are skipped, so they
    // are not reported again at each launch.
    const std::vector<AchievementProgress> known = GameServicesPlatform::Current().Achievements();
    for (const CustomAchievement& row : *Global::m_CustomAchievement) {
        const bool unlocked = std::any_of(known.begin(), known.end(), [&](const AchievementProgress& p) {
            return p.id == row.m_ID && p.Unlocked();
        });
        // Unlike the exact match in CheckForAchievments, this accepts a counter that has moved
        // past the value: 37 still earns a row that unlocks at 10.
        if (!unlocked && Counter(row.m_Type) >= row.m_CompletionValue) ReportAchievment(row.m_ID, 100.0f);
    }
}

// --- counters --------------------------------------------------------------------------------

std::int32_t GameServicesController::Counter(AchievementType type) {
    const char* key = CounterKey(type);
    return key ? ProtectedPrefs::GetInt(key, 0) : 0;
}

void GameServicesController::CountGoal(GameType type) {
    // Each goal raises the overall counter, and a Tournament or TimeAttack goal raises its own as
    // well; a goal in another type of match counts once.
    Check(AchievementType::FirstGoal, Increment(AchievementType::FirstGoal));
    if (type == GameType::Tournament) Check(AchievementType::ArcadeGoals, Increment(AchievementType::ArcadeGoals));
    if (type == GameType::TimeAttack) Check(AchievementType::RushGoals, Increment(AchievementType::RushGoals));
    // Once for the goal's counters, at every shot: without waiting for the disk, which a
    // power cut may cost a few counts of; the quit's save and every reward's are durable.
    ProtectedPrefs::SaveRelaxed();
}

void GameServicesController::CountMiss() {
    Check(AchievementType::Miss, Increment(AchievementType::Miss));
    ProtectedPrefs::SaveRelaxed();
}

void GameServicesController::MatchEnded(GameType type, std::int32_t score) {
    // Static, so a match can call it whether or not a controller exists; without one the score is
    // not submitted.
    GameServicesController* gs = instance.Get();
    if (!gs || score <= 0) return;  // a board of zeros tells the player nothing
    if (type == GameType::Tournament) gs->SubmitScoreToLeaderBoard(score, 0);
    if (type == GameType::TimeAttack) gs->SubmitScoreToLeaderBoard(score, 1);
}

}  // namespace game
