// Achievements and leaderboards: the table, the reports and submissions, the sign-in, the
// local platform's file, and where a match feeds them.
#include <filesystem>
#include <fstream>

#include "engine/services/DateTime.h"
#include "engine/services/GameServices.h"
#include "engine/ui/Overlay.h"
#include "game/rewards/GameServicesController.h"
#include "game/ui/MenuController.h"
#include "game/util/GameServicesIds.h"
#include "game/util/Global.h"
#include "scenes/GameServicesScreens.h"
#include "tests/harness/Harness.h"
#include "tests/match/MatchFixture.h"

using namespace engine;
using game::AchievementType;
using game::GameServicesController;
using game::GameType;
using game::Global;
namespace ids = game::GameServicesIds;

namespace {

// Drives the real controller against a scripted platform that records each call, so a test reads
// what was sent without any service behind it. Calls to the platform are recorded at once, but
// answers to sign-ins, reports and scores arrive on a later main-loop pass. That is why the tests
// check the recorded lists straight away and run a frame before they check log lines or the
// signed-in state. Counters and table are static, so the exact totals below need them to start out
// fresh in each test.
class GameServices : public harness::EngineTest {
protected:
    GameServices() {
        // The platform has to be in place before a controller is made, because the controller's
        // start already signs in through it.
        platform = std::make_shared<ScriptedGameServices>();
        engine.Provide<GameServicesPlatform>(platform);
        // The table is built by hand here because no scene is loaded in these tests; reports for a
        // counter value are looked up in it.
        Global::SetAchievements();
    }

    GameServicesController& Controller() {
        GameServicesController& gs = Make("GameServicesController").AddComponent<GameServicesController>();
        Frames(1);  // its start signs in; the answer arrives on the next main-loop pass
        return gs;
    }

    // Shared with the engine, so a test can change the script or read the records while the
    // controller uses the same object.
    std::shared_ptr<ScriptedGameServices> platform;
};

// With the fixture's own call the table is built three times. Seven rows rather than 21 show that
// a rebuild replaces the rows instead of adding to them.
TEST_F(GameServices, TheTableHasSevenRowsInOrderHoweverOftenItIsBuilt) {
    Global::SetAchievements();
    Global::SetAchievements();
    // Has to stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(Global::m_CustomAchievement.has_value());
    const auto& rows = *Global::m_CustomAchievement;
    ASSERT_EQ(rows.size(), 7u);
    // One type may own several rows, each with its own value: ArcadeGoals has 5, 20 and 50. Rows
    // are not grouped by type, and the achievement screen's Row0 and Row1 follow this order.
    const std::pair<AchievementType, std::int32_t> expected[] = {
        {AchievementType::FirstGoal, 1}, {AchievementType::ArcadeGoals, 5}, {AchievementType::ArcadeGoals, 20},
        {AchievementType::RushGoals, 5}, {AchievementType::ArcadeGoals, 50}, {AchievementType::RushGoals, 50},
        {AchievementType::Miss, 1}};
    // Indexing expected by i stays in range because the size was asserted to be 7 above.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].m_Type, expected[i].first) << i;
        EXPECT_EQ(rows[i].m_CompletionValue, expected[i].second) << i;
        EXPECT_EQ(rows[i].m_ID.size(), 18u) << i;
    }
    EXPECT_EQ(rows[2].m_ID, ids::achievement_bullseye);
    EXPECT_EQ(rows[6].m_ID, ids::achievement_so_close);
}

// A row matches on equality, not on having been passed: 20 arcade goals report bullseye, 21 report
// nothing. A counter that moved by more than one at a time could therefore step over a row.
TEST_F(GameServices, ACounterReportsTheAchievementItEqualsAndNothingBetween) {
    GameServicesController& gs = Controller();
    struct Case {
        AchievementType type;
        int value;
        const char* reported;  // null: nothing
    };
    // The same value can mean different things per type: 20 is a row for ArcadeGoals but not for
    // RushGoals, whose rows are 5 and 50. FirstGoal at 0 checks that a counter which has not moved
    // yet unlocks nothing.
    const Case cases[] = {
        {AchievementType::ArcadeGoals, 20, ids::achievement_bullseye},
        {AchievementType::ArcadeGoals, 21, nullptr},
        {AchievementType::ArcadeGoals, 5, ids::achievement_beginner},
        {AchievementType::ArcadeGoals, 50, ids::achievement_professional},
        {AchievementType::Miss, 1, ids::achievement_so_close},
        {AchievementType::Miss, 2, nullptr},
        {AchievementType::FirstGoal, 1, ids::achievement_first_goal},
        {AchievementType::RushGoals, 5, ids::achievement_golden_feet},
        {AchievementType::RushGoals, 20, nullptr},
        {AchievementType::RushGoals, 50, ids::achievement_legend},
        {AchievementType::FirstGoal, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared per case so that the size check below counts this case's report alone.
        platform->reports.clear();
        gs.CheckForAchievments(c.type, c.value);
        if (!c.reported) {
            EXPECT_TRUE(platform->reports.empty()) << static_cast<int>(c.type) << " at " << c.value;
            continue;
        }
        // An assertion, not an expectation, because the next lines read element 0.
        ASSERT_EQ(platform->reports.size(), 1u) << static_cast<int>(c.type) << " at " << c.value;
        EXPECT_EQ(platform->reports[0].id, c.reported);
        EXPECT_EQ(platform->reports[0].percent, 100.0);
    }
    // The completions of the whole loop are still waiting; this pass delivers them together. Seven
    // of the eleven cases name an id, hence seven success lines, and clearing the reports list did
    // not drop them.
    Frames(1);
    EXPECT_EQ(log.Count("OnAchievmentSuccess !!!"), 7);
    platform->reportsSucceed = false;
    // Calls the report directly, past the table lookup, so that just the failing answer is under
    // test.
    gs.ReportAchievment(ids::achievement_legend, 100.0f);
    Frames(1);
    EXPECT_EQ(log.Count("OnAchievmentFailure !!!"), 1);
}

TEST_F(GameServices, ScoresGoToTheArcadeOrRushBoardAndAnyOtherIdToNone) {
    GameServicesController& gs = Controller();
    // The second argument picks the board: 1 is rush, 0 is arcade. The 2 matches neither, yet the
    // submission still reaches the platform with an empty board id and is answered with failure,
    // which gives the one False line below.
    gs.SubmitScoreToLeaderBoard(350, 1);
    gs.SubmitScoreToLeaderBoard(12, 0);
    gs.SubmitScoreToLeaderBoard(7, 2);
    ASSERT_EQ(platform->submissions.size(), 3u);
    EXPECT_EQ(platform->submissions[0].score, 350);
    EXPECT_EQ(platform->submissions[0].board, ids::leaderboard_rush_highscore);
    EXPECT_EQ(platform->submissions[1].board, ids::leaderboard_arcade_highscore);
    EXPECT_EQ(platform->submissions[2].board, "");
    EXPECT_EQ(log.Count("ReportScore - "), 0) << "completions come later, on the main loop";
    Frames(1);
    EXPECT_EQ(log.Count("ReportScore - True"), 2);
    EXPECT_EQ(log.Count("ReportScore - False"), 1);
}

TEST_F(GameServices, InitializedOnlyOnceSignedInAndAFailedSignInIsTriedAgain) {
    // Holds back the answer, so the frame that Controller() runs ends with the sign-in still
    // pending.
    platform->holdSignIn = true;
    GameServicesController& gs = Controller();
    EXPECT_EQ(platform->activations, 1);
    EXPECT_EQ(platform->signIns, 1);
    // Asking has a side effect: CheckInitialization may start a sign-in. While one is pending it
    // must not, or each caller that polls it would open another.
    EXPECT_FALSE(gs.CheckInitialization()) << "a pending sign-in is not a signed-in player";
    EXPECT_EQ(platform->signIns, 1) << "and it is left to finish";
    // The outcome is set while the sign-in is still held, then released; the controller hears of
    // it on the following frame.
    platform->signInSucceeds = false;
    platform->FinishSignIn();
    Frames(1);
    EXPECT_TRUE(gs.m_SignInFailed);
    EXPECT_TRUE(log.Contains("the sign-in failed"));
    // The hold has to be lifted before the retry, otherwise the second sign-in would stay pending
    // like the first.
    platform->holdSignIn = false;
    platform->signInSucceeds = true;
    // After a failure the same call starts a new sign-in, clears the failed flag and still returns
    // false, because the answer needs a main-loop pass. Callers get true from a later call, once
    // the player is signed in, and that call starts no third sign-in.
    EXPECT_FALSE(gs.CheckInitialization()) << "the retry answers later";
    EXPECT_EQ(platform->signIns, 2);
    EXPECT_FALSE(gs.m_SignInFailed);
    Frames(1);
    EXPECT_TRUE(gs.CheckInitialization());
    EXPECT_EQ(platform->signIns, 2);
}

TEST_F(GameServices, GoalsAndMissesCountAcrossMatchesAndUnlockOnTheirValue) {
    // Made first so that a player is signed in while the counters move; without one, nothing would
    // be reported at the time of the goal.
    Controller();
    // A goal raises FirstGoal in each of the three game types used here, 5 + 1 + 1 = 7. Tournament
    // also raises ArcadeGoals and TimeAttack raises RushGoals, while Practice raises neither.
    for (int i = 0; i < 5; ++i) GameServicesController::CountGoal(GameType::Tournament);
    GameServicesController::CountGoal(GameType::TimeAttack);
    GameServicesController::CountGoal(GameType::Practice);
    GameServicesController::CountMiss();
    EXPECT_EQ(GameServicesController::Counter(AchievementType::FirstGoal), 7);
    EXPECT_EQ(GameServicesController::Counter(AchievementType::ArcadeGoals), 5);
    EXPECT_EQ(GameServicesController::Counter(AchievementType::RushGoals), 1);
    EXPECT_EQ(GameServicesController::Counter(AchievementType::Miss), 1);
    // The list is compared in order: the first goal at count 1, beginner at the fifth arcade goal,
    // so_close at the miss. The single rush goal reports nothing because the lowest rush row is 5.
    std::vector<std::string> reported;
    for (const auto& r : platform->reports) reported.push_back(r.id);
    EXPECT_EQ(reported, (std::vector<std::string>{ids::achievement_first_goal, ids::achievement_beginner,
                                                  ids::achievement_so_close}));
}

TEST_F(GameServices, WhatWasReachedWithoutASignedInPlayerIsReportedAtTheNextSignIn) {
    // No controller exists yet, so the five goals only move the counters: FirstGoal and RushGoals
    // both stand at 5.
    for (int i = 0; i < 5; ++i) GameServicesController::CountGoal(GameType::TimeAttack);
    // Has to be filled before the controller signs in, since what the platform already knows
    // decides what is left out of the catch-up.
    platform->known = {{ids::achievement_first_goal, 100.0, "2026-12-01 10:00:00"}};
    Controller();
    // Controller() has run the frame that delivers the sign-in; one more is run for the reports
    // that follow from it.
    Frames(1);
    ASSERT_EQ(platform->reports.size(), 1u) << "the first goal was unlocked already";
    EXPECT_EQ(platform->reports[0].id, ids::achievement_golden_feet);
}

// Four match ends give two submissions. The score of 0 is dropped although its game type has a
// board, and Practice is dropped although its score is 4, because it has no board.
TEST_F(GameServices, AMatchEndSubmitsToTheBoardOfItsGameTypeButNeverAZero) {
    Controller();
    GameServicesController::MatchEnded(GameType::Tournament, 9);
    GameServicesController::MatchEnded(GameType::TimeAttack, 31);
    GameServicesController::MatchEnded(GameType::TimeAttack, 0);
    GameServicesController::MatchEnded(GameType::Practice, 4);
    ASSERT_EQ(platform->submissions.size(), 2u);
    EXPECT_EQ(platform->submissions[0].board, ids::leaderboard_arcade_highscore);
    EXPECT_EQ(platform->submissions[0].score, 9);
    EXPECT_EQ(platform->submissions[1].board, ids::leaderboard_rush_highscore);
    EXPECT_EQ(platform->submissions[1].score, 31);
}

// --- the local platform ------------------------------------------------------------------------

class LocalPlatform : public harness::EngineTest {
protected:
    // Each call makes a new platform object, so a second call in one test stands for a later
    // launch that knows just what the file holds. The callback keeps answer by reference, so the
    // frame that delivers it must run before this returns.
    std::shared_ptr<LocalGameServices> SignedIn() {
        auto local = std::make_shared<LocalGameServices>();
        bool answer = false;
        local->Authenticate([&](bool ok) { answer = ok; });
        Frames(1);
        EXPECT_TRUE(answer);
        return local;
    }
    // Freezes the wall clock, which lets the tests compare the stored unlock and score dates as
    // exact text.
    ScopedWallClock clock{DateTime::FromParts(2026, 12, 24, 2, 40, 5)};
};

TEST_F(LocalPlatform, KeepsProgressAndTheBestTenScoresInTheDataFolder) {
    auto local = SignedIn();
    std::vector<bool> answers;
    auto done = [&](bool ok) { answers.push_back(ok); };
    // Progress goes 40, 100, 10. The last, lower report is accepted but must not take the unlock
    // back.
    local->ReportProgress(ids::achievement_bullseye, 40, done);
    local->ReportProgress(ids::achievement_bullseye, 100, done);
    local->ReportProgress(ids::achievement_bullseye, 10, done);
    for (int score : {5, 12, 3, 12, 40, 1, 2, 8, 9, 7, 6, 30}) local->ReportScore(score, ids::leaderboard_arcade_highscore, done);
    Frames(1);
    // Three progress reports and twelve scores make 15 answers. Lower progress and scores that
    // fall off the list still count as success.
    EXPECT_EQ(answers, std::vector<bool>(15, true));
    EXPECT_TRUE(std::filesystem::exists(DataFolder::Path() / LocalGameServices::kFileName));

    auto again = SignedIn();  // a later launch
    const auto achievements = again->Achievements();
    ASSERT_EQ(achievements.size(), 1u);
    EXPECT_TRUE(achievements[0].Unlocked()) << "progress only grows";
    EXPECT_EQ(achievements[0].unlockedAt, "2026-12-24 02:40:05");
    // Twelve scores went in unsorted. They come back highest first and cut to ten, so 2 and 1 drop
    // out, while both 12s stay: equal scores are separate entries.
    const auto scores = again->Scores(ids::leaderboard_arcade_highscore);
    ASSERT_EQ(scores.size(), LocalGameServices::kScoresKept);
    std::vector<std::int64_t> values;
    for (const auto& s : scores) values.push_back(s.score);
    EXPECT_EQ(values, (std::vector<std::int64_t>{40, 30, 12, 12, 9, 8, 7, 6, 5, 3}));
    EXPECT_EQ(scores[0].date, "2026-12-24 02:40:05");
    EXPECT_TRUE(again->Scores(ids::leaderboard_rush_highscore).empty());
}

TEST_F(LocalPlatform, RefusesReportsBeforeTheSignInAndScoresForNoBoard) {
    // This object is never signed in, unlike the one made further down, so its two refusals come
    // from the missing sign-in alone.
    LocalGameServices local;
    std::vector<bool> answers;
    auto done = [&](bool ok) { answers.push_back(ok); };
    local.ReportProgress(ids::achievement_legend, 100, done);
    local.ReportScore(10, ids::leaderboard_rush_highscore, done);
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    Frames(1);
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    auto signedIn = SignedIn();
    // Being signed in is not enough: an empty board id is refused, and so is a NaN percentage. NaN
    // compares false with any bound, so a test such as percent < 0 does not catch it.
    signedIn->ReportScore(10, "", done);
    signedIn->ReportProgress(ids::achievement_legend, std::nan(""), done);
    Frames(1);
    // The list is not cleared in between, so it holds the two earlier refusals followed by these
    // two.
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not signed in"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "a score for no leaderboard"));
}

TEST_F(LocalPlatform, AnUnreadableFileIsMovedAsideAndPlayStartsAfresh) {
    const auto file = DataFolder::Path() / LocalGameServices::kFileName;
    // Three kinds of damage: text that does not parse, JSON whose root is not an object, and an
    // object whose members have the wrong types. The first two are moved aside; the third is read
    // and its unusable members are skipped, so board b ends up empty.
    for (const char* text : {"{ not json", "[1, 2]", "{\"achievements\": 3, \"leaderboards\": {\"b\": [{\"score\": \"x\"}]}}"}) {
        std::filesystem::remove(file);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the sign-in reads it.
        std::ofstream(file) << text;
        auto local = SignedIn();
        EXPECT_TRUE(local->Achievements().empty()) << text;
        EXPECT_TRUE(local->Scores("b").empty()) << text;
    }
    EXPECT_EQ(log.Count("starting afresh"), 2) << "a file of the wrong shape in its members is read, not moved";
    // The clock stands still during the test, so two files found here also show that the second
    // one moved aside did not overwrite the first.
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder::Path()))
        aside += entry.path().filename().string().find(".broken-") != std::string::npos;
    EXPECT_EQ(aside, 2);
}

// --- the screens and the menu ------------------------------------------------------------------

class ServiceScreens : public matchtest::MatchTest {
protected:
    // Provided before a scene is loaded, because the menu makes the controller and its start signs
    // in.
    ServiceScreens() {
        platform = std::make_shared<ScriptedGameServices>();
        engine.Provide<GameServicesPlatform>(platform);
    }
    // Finds an open screen by its layer name. A layer that is inactive or already marked for
    // destruction counts as closed, so null means closed and a test need not wait for the object
    // to be gone.
    GameObject* Layer(const char* name) {
        Transform* t = Overlay::Root().GetTransform().Find(name);
        return t && !t->GetGameObject().IsDestroyPending() && t->GetGameObject().ActiveSelf() ? &t->GetGameObject() : nullptr;
    }
    std::shared_ptr<ScriptedGameServices> platform;
};

TEST_F(ServiceScreens, TheMenuButtonsAskThePlatformForItsScreens) {
    ASSERT_TRUE(engine.LoadSceneNow(0));
    Frames(40);
    ASSERT_NE(GameServicesController::instance.Get(), nullptr) << "the menu made the controller";
    EXPECT_EQ(platform->signIns, 1);
    ASSERT_TRUE(ui.ClickPath("Canvas/Menu/BottomBar/Btn_Achievements"));
    ASSERT_TRUE(ui.ClickPath("Canvas/Menu/BottomBar/PanelLeaderboard/Btn_Leaderboards"));
    EXPECT_EQ(platform->achievementScreens, 1);
    EXPECT_EQ(platform->leaderboardScreens, 1);
    // Back from a match the controller is the same one, and it does not sign in again.
    ASSERT_TRUE(engine.LoadSceneNow(1));
    Frames(2);
    ASSERT_TRUE(engine.LoadSceneNow(0));
    Frames(40);
    EXPECT_EQ(platform->signIns, 1);
    int controllers = 0;
    // Counts the objects themselves, since a second controller left by the reloaded menu would not
    // show through the static instance.
    for (GameServicesController* c : GameObject::FindObjectsOfType<GameServicesController>()) controllers += c != nullptr;
    EXPECT_EQ(controllers, 1);
}

TEST_F(ServiceScreens, TheAchievementScreenShowsEveryRowAndClosesAgain) {
    ASSERT_TRUE(engine.LoadSceneNow(0));
    Frames(40);
    // Set after the menu's sign-in, so the date on the first row shows that the screen works from
    // what the platform knows now.
    platform->known = {{ids::achievement_first_goal, 100.0, "2026-12-20 18:03:11"}};
    // One tournament goal raises ArcadeGoals to 1, which the second row, with its value of 5,
    // shows as 1 / 5.
    GameServicesController::CountGoal(GameType::Tournament);
    scenes::ShowAchievementsScreen();
    Frames(1);
    GameObject* layer = Layer(scenes::kAchievementsLayer);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(Overlay::ModalOpen());
    Transform* list = layer->GetTransform().Find("Box/List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ChildCount(), 7);
    EXPECT_TRUE(list->Find("Row0/State/Unlocked"));
    // Just the day of the stored time stamp is shown; the hours are cut off.
    EXPECT_EQ(list->Find("Row0/State/Date")->GetGameObject().GetComponent<Text>()->text, "2026-12-20");
    EXPECT_EQ(list->Find("Row1/State/Count")->GetGameObject().GetComponent<Text>()->text, "1 / 5");
    EXPECT_FALSE(list->Find("Row1/State/Unlocked"));
    ASSERT_TRUE(ui.ClickPath("Overlay/AchievementsScreen/Box/Btn_Close"));
    Frames(1);
    EXPECT_EQ(Layer(scenes::kAchievementsLayer), nullptr);
    EXPECT_FALSE(Overlay::ModalOpen());
}

TEST_F(ServiceScreens, TheBackKeyClosesAnOpenScreenBeforeItQuitsTheMenuOrLeavesTheMatch) {
    ASSERT_TRUE(engine.LoadSceneNow(0));
    Frames(40);
    scenes::ShowLeaderboardsScreen();
    // Escape is scripted again for each of the three parts, and each time a different receiver
    // must take it: the open screen in the menu, the open screen in the match, then the menu
    // itself.
    Script().KeyOnFrame(0, Key::Escape);
    Frames(2);
    EXPECT_EQ(Layer(scenes::kLeaderboardsLayer), nullptr);
    EXPECT_FALSE(engine.QuitRequested());
    StartMatch(GameType::Tournament);
    scenes::ShowAchievementsScreen();
    Script().KeyOnFrame(0, Key::Escape);
    Frames(2);
    EXPECT_EQ(Layer(scenes::kAchievementsLayer), nullptr);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1) << "still in the match";
    // Back in the menu with no screen open, the same key reaches the menu, which shows its quit
    // card rather than requesting the quit.
    ASSERT_TRUE(engine.LoadSceneNow(0));
    Frames(40);
    Script().KeyOnFrame(0, Key::Escape);
    Frames(2);
    EXPECT_FALSE(engine.QuitRequested()) << "with no screen open the menu asks first";
    EXPECT_TRUE(game::MenuController::instance->m_QuitCard->ActiveInHierarchy());
}

TEST_F(ServiceScreens, WithoutASignedInPlayerTheScreensSaySoAndOfferToSignIn) {
    // Set before the menu loads so that its own sign-in fails; the player is then still missing
    // when the screen opens.
    platform->signInSucceeds = false;
    ASSERT_TRUE(engine.LoadSceneNow(0));
    Frames(40);
    scenes::ShowLeaderboardsScreen();
    Frames(1);
    GameObject* layer = Layer(scenes::kLeaderboardsLayer);
    ASSERT_NE(layer, nullptr);
    // The notice stands in for the boards, so the two must not appear together.
    EXPECT_TRUE(layer->GetTransform().Find("Box/NotSignedIn"));
    EXPECT_FALSE(layer->GetTransform().Find("Box/Board_Arcade"));
    platform->signInSucceeds = true;
    ASSERT_TRUE(ui.ClickPath("Overlay/LeaderboardsScreen/Box/NotSignedIn/Btn_SignIn"));
    Frames(1);
    // The first sign-in was the menu's, the second the button's. Once it succeeds the screen with
    // the notice goes away.
    EXPECT_EQ(platform->signIns, 2);
    EXPECT_TRUE(GameServicesController::instance.Get()->IsSignedIn());
    EXPECT_EQ(Layer(scenes::kLeaderboardsLayer), nullptr);
}

TEST_F(ServiceScreens, AFinishedMatchFeedsTheCountersAndItsBoard) {
    // The menu comes first because it makes the controller, which then lives on into the match and
    // takes the submission.
    ASSERT_TRUE(engine.LoadSceneNow(0));
    Frames(40);
    StartMatch(GameType::TimeAttack);
    // The goal is also needed for the submission below: a match that ends on a score of 0 submits
    // nothing.
    Logic()->Goal(Ball());
    Logic()->GoalMissed(true);
    EXPECT_EQ(GameServicesController::Counter(AchievementType::RushGoals), 1);
    EXPECT_EQ(GameServicesController::Counter(AchievementType::Miss), 1);
    Logic()->GameOver();
    ASSERT_EQ(platform->submissions.size(), 1u);
    EXPECT_EQ(platform->submissions[0].board, ids::leaderboard_rush_highscore);
    EXPECT_EQ(platform->submissions[0].score, Logic()->Score);
}

}  // namespace
