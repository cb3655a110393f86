// The main menu and the match-end panel: startups and reviews, the sound switch, the game
// type buttons and the stadium they load, and the rewards of a match end.
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/input/Screen.h"
#include "engine/services/Analytics.h"
#include "engine/services/InAppReview.h"
#include "engine/services/UrlOpener.h"
#include "game/rewards/DailyQuests.h"
#include "game/rewards/AttentionPulse.h"
#include "game/rewards/GameOverController.h"
#include "game/ui/NativeScreenshotSharing.h"
#include "game/ui/ShopController.h"
#include "game/ui/MenuController.h"
#include "game/ui/PauseMenuController.h"
#include "tests/match/MatchFixture.h"

namespace {

using namespace matchtest;
using game::GameOverController;
using game::InventoryController;
using game::MenuController;

class MenuLoopTest : public MatchTest {
protected:
    MenuLoopTest() {
        review = std::make_shared<ScriptedReviewManager>();
        // The factory hands out the same object at each call, so its counters add up over several
        // menu visits and relaunches of one test. Tests of the desktop dialog put a null factory
        // in its place.
        engine.ProvideFactory<ReviewManager>([this] { return review; });
        opener = std::make_shared<RecordingUrlOpener>();
        engine.Provide<UrlOpener>(opener);
    }
    ~MenuLoopTest() override {
        // The base class waits too, but by then this class's members are already destroyed;
        // waiting here lets the workers end while they still exist.
        Analytics::WaitForPendingChecks();
    }

    // Scene 0 through its start routine (the loading panel is gone after 0.5 s).
    MenuController& OpenMenu() {
        EXPECT_TRUE(engine.LoadSceneNow(0));
        // 40 frames are about 0.67 s, just past the loading panel's half second. The daily gift,
        // which comes a second in, is not up yet.
        Frames(40);
        MenuController* menu = MenuController::instance.Get();
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    // A new process over the same data folder.
    void Relaunch() {
        harness::RestartGame();
    }
    static bool Shown(const Handle<GameObject>& o) { return o.Get() && o->ActiveInHierarchy(); }

    std::shared_ptr<ScriptedReviewManager> review;
    std::shared_ptr<RecordingUrlOpener> opener;
};

TEST_F(MenuLoopTest, EveryThirdLaunchAsksForAReviewAndAReturnFromAMatchIsNoLaunch) {
    for (int launch = 1; launch <= 6; ++launch) {
        SCOPED_TRACE(launch);
        Relaunch();
        // Without this the gift's panel would open and hold the review back. It belongs between
        // the two calls: after the restart, and before the menu checks whether a gift is due.
        StoreDailyGiftClaimedNow();
        OpenMenu();
        Frames(40);  // the dialog waits for the daily gift's check
        EXPECT_EQ(ProtectedPrefs::GetInt("SCT"), launch);
        // Whole-number division gives the count so far: 0 after launches 1 and 2, 1 after launches
        // 3 to 5, and 2 after launch 6.
        EXPECT_EQ(review->requests, launch / 3);
        EXPECT_EQ(review->launches, launch / 3);
        // The menu has used up the startup flag, which is what tells a launch from a later visit
        // in the same process.
        EXPECT_FALSE(Global::m_IsNewStartup);
    }
    EXPECT_TRUE(log.Contains("InAppReviewRoutine Success - True"));
    // Back from a match in the same process.
    ASSERT_TRUE(engine.LoadSceneNow(1));
    Frames(2);
    OpenMenu();
    // Still 6: a return that counted as a launch would have made it 7.
    EXPECT_EQ(ProtectedPrefs::GetInt("SCT"), 6);
    EXPECT_EQ(review->requests, 2);
}

TEST_F(MenuLoopTest, TheMenusStartKeepsTheDisplayAwakeAndBadSleepSettingsAreRefused) {
    // The starting value is checked first, so that the change below is known to be the menu's
    // doing.
    EXPECT_EQ(Screen::SleepTimeout(), SleepTimeout::SystemSetting);
    OpenMenu();
    EXPECT_EQ(Screen::SleepTimeout(), SleepTimeout::NeverSleep);
    for (const int bad : {0, -3}) {
        // A refused value has to leave the former setting in place, not fall back to the system's.
        Screen::SetSleepTimeout(bad);
        EXPECT_EQ(Screen::SleepTimeout(), SleepTimeout::NeverSleep) << bad;
    }
    EXPECT_TRUE(log.Contains("Screen sleep timeout 0 is not a setting"));
}

TEST_F(MenuLoopTest, ReviewErrorsAreLoggedWithTheirCodes) {
    // Each row stops the review at a different stage: the request fails, the request succeeds but
    // brings no review info, or the launch of the dialog fails.
    struct Case {
        ReviewErrorCode requestError;
        bool info;
        ReviewErrorCode launchError;
        const char* line;
    } cases[] = {
        {ReviewErrorCode::StoreNotFound, true, ReviewErrorCode::NoError, "InAppReviewRoutine Error - StoreNotFound"},
        {ReviewErrorCode::NoError, false, ReviewErrorCode::NoError, "InAppReviewRoutine Error - Review Info is NULL"},
        {ReviewErrorCode::NoError, true, ReviewErrorCode::ErrorLaunchingFlow,
         "InAppReviewRoutine Error - ErrorLaunchingFlow"},
    };
    StoreDailyGiftClaimedNow();
    MenuController& menu = OpenMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // All three answers are set for every row, because the review object and the menu are
        // shared by the rows and would otherwise keep the last row's failure.
        review->requestError = c.requestError;
        review->giveInfo = c.info;
        review->launchError = c.launchError;
        // Cleared so that the line found below was written by this row.
        log.Clear();
        menu.ShowInAppReview();
        Frames(70);
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_FALSE(log.Contains("InAppReviewRoutine Success"));
    }
}

TEST_F(MenuLoopTest, TheDesktopReviewIsADialogThatOffersTheStorePage) {
    engine.ProvideFactory<ReviewManager>(nullptr);  // the desktop's dialog
    Global::m_StoreLink = "https://example.org/curlshot";
    struct Case {
        const char* button;
        // A running total over the rows, not a count for each: Later leaves it at 0, then Rate
        // makes it 1. With the rows the other way round, Later would find 1 already there.
        std::size_t opened;
    } cases[] = {{"Btn_Later", 0}, {"Btn_Rate", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        StoreDailyGiftClaimedNow();
        MenuController& menu = OpenMenu();
        log.Clear();
        menu.ShowInAppReview();
        Frames(70);
        ASSERT_NE(GameObject::Find("ReviewDialog"), nullptr);
        // Nothing is logged while the dialog is open; the routine reports its end once a button
        // has been pressed.
        EXPECT_FALSE(log.Contains("InAppReviewRoutine"));
        ASSERT_TRUE(ui.ClickPath(std::string("Canvas/ReviewDialog/Box/") + c.button));
        Frames(2);
        EXPECT_EQ(GameObject::Find("ReviewDialog"), nullptr);
        // Both buttons end in success: putting the rating off is an answer, not an error.
        EXPECT_TRUE(log.Contains("InAppReviewRoutine Success - True"));
        EXPECT_EQ(opener->opened.size(), c.opened);
    }
}

// The rating dialog of a third launch never opens over the Day 1 gift (or any other panel): it
// waits in the same menu visit until the panel over the menu closes.
TEST_F(MenuLoopTest, TheReviewWaitsUntilTheDailyGiftOverTheMenuIsClaimed) {
    engine.ProvideFactory<ReviewManager>(nullptr);  // the desktop's dialog
    // Unlike the tests above, no gift is marked as claimed, so the third launch both asks for a
    // review and has a gift to offer.
    for (int launch = 1; launch <= 3; ++launch) {
        Relaunch();
        OpenMenu();
    }
    game::DailyQuests* daily = game::DailyQuests::m_Instance.Get();
    ASSERT_NE(daily, nullptr);
    Frames(60);
    ASSERT_TRUE(Shown(daily->m_ClaimMenu)) << "a day without a claim: the gift is offered";
    EXPECT_EQ(GameObject::Find("ReviewDialog"), nullptr);
    // Five more seconds, to show that the request waits for the panel to close and not for a fixed
    // time.
    Frames(300);
    EXPECT_EQ(GameObject::Find("ReviewDialog"), nullptr) << "still waiting under the gift";
    daily->ClaimReward();
    // The claim closes the gift's panel, and the waiting request has to notice that within ten
    // frames.
    ASSERT_TRUE(RunUntil([] { return GameObject::Find("ReviewDialog") != nullptr; }, 10));
    // Leaving the menu with a request still waiting drops it: no dialog over the match.
    Relaunch();
    for (int launch = 4; launch <= 6; ++launch) {
        Relaunch();
        OpenMenu();
    }
    // The sixth launch asks again, and the stadium is loaded straight after OpenMenu, before the
    // dialog has come up. The two seconds that follow give a request that survived the scene
    // change time to show itself.
    ASSERT_TRUE(engine.LoadSceneNow(1));
    Frames(120);
    EXPECT_EQ(GameObject::Find("ReviewDialog"), nullptr);
}

TEST_F(MenuLoopTest, TheAnalyticsCheckSetsTheAppHandleFromItsWorkerThread) {
    // Emptied first, so that a handle found later can only have been set after this point.
    Global::m_AnalyticsApp.store(nullptr);
    OpenMenu();
    // The handle is written on another thread; reading it before this wait could come too early
    // and find null.
    Analytics::WaitForPendingChecks();
    EXPECT_NE(Global::m_AnalyticsApp.load(), nullptr);
    Global::m_AnalyticsApp.store(nullptr);
}

TEST_F(MenuLoopTest, SoundStoredOffOpensASilentMenuWithTheOffIcon) {
    // The switch is stored by one menu and read by another after a Relaunch, so the values below
    // come from the data folder and not from memory.
    OpenMenu().ChangeSound(false);
    Relaunch();
    MenuController& menu = OpenMenu();
    EXPECT_FALSE(InventoryController::m_SoundOption);
    EXPECT_FALSE(Shown(menu.m_SoundOn));
    EXPECT_TRUE(Shown(menu.m_SoundOff));
    game::SoundController* sound = game::SoundController::instance.Get();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->m_MenuLoop.Get());
    AudioSource* loop = sound->m_MenuLoop->GetComponent<AudioSource>();
    ASSERT_NE(loop, nullptr);
    // Silence here means a volume of zero: the loop's source is still there.
    EXPECT_FLOAT_EQ(loop->Volume(), 0.0f);
    // The switch turns it back on after the click.
    ASSERT_TRUE(ui.ClickPath("Canvas/Btn_Sound"));
    Frames(30);
    EXPECT_TRUE(InventoryController::m_SoundOption);
    EXPECT_TRUE(Shown(menu.m_SoundOn));
}

TEST_F(MenuLoopTest, TheEquippedStadiumChoosesTheSceneOfEveryGameType) {
    struct Case {
        // An index into the player's stadiums. The menu is scene 0, so stadium n plays in scene n
        // + 1: 0 gives scene 1 and 2 gives scene 3. With -1 no stadium is in use and scene 1 is
        // expected.
        int stadium;
        const char* button;
        GameType type;
    } cases[] = {{0, "Canvas/Menu/Btn_Tournament", GameType::Tournament},
                 {0, "Canvas/Menu/Btn_Practice", GameType::Practice},
                 {2, "Canvas/Menu/Btn_TimeAttack", GameType::TimeAttack},
                 {2, "Canvas/Menu/Btn_Tutorial", GameType::Tutorial},
                 // A record with no stadium in use plays the first rather than reopening the menu.
                 {-1, "Canvas/Menu/Btn_Tournament", GameType::Tournament}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        OpenMenu();
        ASSERT_TRUE(InventoryController::m_PlayerData);
        auto& stadiums = InventoryController::m_PlayerData->m_Stadiums;
        // Sets every flag, not just the wanted one, so exactly one stadium is in use; for -1 no
        // index matches and all are cleared.
        for (std::size_t i = 0; i < stadiums.size(); ++i) stadiums[i].m_IsEquiped = static_cast<int>(i) == c.stadium;
        ASSERT_TRUE(ui.ClickPath(c.button));
        ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneIndex() != 0; }, 120));
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), c.stadium < 0 ? 1 : c.stadium + 1);
        EXPECT_EQ(Global::m_GameType, c.type);
        // The log is not cleared between rows, so the row that causes the warning has to stay
        // last: any row after it would find the old line.
        EXPECT_EQ(log.Contains(LogLevel::Warning, "no stadium is in use"), c.stadium < 0);
    }
    // How to play writes its key on every press.
    EXPECT_EQ(PlayerPrefs::GetString("FirstLaunch"), "false");
}

TEST_F(MenuLoopTest, TournamentShowsTheLoadingPanelAtOncePracticeOnlyAfterTheClick) {
    MenuController& menu = OpenMenu();
    // What follows rests on this: the panel is looked at one frame after the click, which must
    // still fall inside the click's delay.
    ASSERT_GT(game::ClickDelay(), 2 * kFrame);
    ASSERT_FALSE(Shown(menu.m_LoadingMenu));
    menu.Practice();
    EXPECT_FALSE(Shown(menu.m_LoadingMenu));
    Frames(1);
    EXPECT_FALSE(Shown(menu.m_LoadingMenu));
    // The wait has a limit of a second, so the length of the delay can change without breaking the
    // test.
    ASSERT_TRUE(RunUntil([&] { return Shown(menu.m_LoadingMenu); }, 60));

    MenuController& again = OpenMenu();
    again.Tournament();
    EXPECT_TRUE(Shown(again.m_LoadingMenu));
}

TEST_F(MenuLoopTest, CoinsFromAVideoAreAddedSavedAndShownAtOnce) {
    MenuController& menu = OpenMenu();
    const int before = InventoryController::m_ObsCoins;
    menu.AddCoinsFromADS(15);
    // The balance lives in more than one place: the observed value, the text on the menu and the
    // player's record. All three must agree right after the call, with no frame in between.
    EXPECT_EQ(InventoryController::m_ObsCoins, before + 15);
    EXPECT_EQ(menu.m_CoinsTxt->text, std::to_string(before + 15));
    EXPECT_EQ(InventoryController::m_PlayerData->m_Coins, before + 15);
}

// Every panel of the menu has landed (the shop, the coins panel, the gifts, the game services'
// screens, each with tests of its own); the rate button is the one left that opens no panel.
TEST_F(MenuLoopTest, TheRateButtonOpensTheStorePage) {
    OpenMenu();
    // The first launch's daily gift comes over the menu a second in; claimed, it is gone.
    Frames(30);
    // With OpenMenu's 40 frames, 70 have passed, about 1.17 s, so the gift is up. It has to be
    // claimed first, as it lies over the button this test is about.
    ASSERT_TRUE(ui.ClickPath("Canvas/DailyQuests/ClaimMenu/Body/Btn_Claim"));
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
    Global::m_StoreLink = "https://example.org/curlshot";
    ASSERT_TRUE(ui.ClickPath("Canvas/Menu/BottomBar/Btn_Rate"));
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(opener->opened[0], "https://example.org/curlshot");
    // The link is static and would be seen by later tests.
    Global::m_StoreLink.clear();
}

TEST_F(MenuLoopTest, UpdateSoundMoreSlidesTheExtraControls) {
    MenuController& menu = OpenMenu();
    GameObject* sound = menu.m_SoundMore.at(0).Get();
    // The heights before the first move are kept, so the checks compare distances and do not
    // depend on the menu's layout.
    const float y = sound->GetTransform().LocalPosition().y;
    ASSERT_NE(menu.m_ShopController.Get(), nullptr);
    std::vector<float> tabs;
    for (const auto& tab : menu.m_ShopController->m_ShopButtons) tabs.push_back(tab->GetTransform().LocalPosition().y);
    ASSERT_EQ(tabs.size(), 3u);
    menu.UpdateSoundMore(true);
    // The sound control moves up by 115 and the shop's tabs by 135, so the two groups are checked
    // apart.
    EXPECT_FLOAT_EQ(sound->GetTransform().LocalPosition().y, y + 115);
    for (std::size_t i = 0; i < tabs.size(); ++i)
        EXPECT_FLOAT_EQ(menu.m_ShopController->m_ShopButtons[i]->GetTransform().LocalPosition().y, tabs[i] + 135);
    // Closing has to bring back the exact starting heights: a step too many or too few would add
    // up with each press.
    menu.UpdateSoundMore(false);
    EXPECT_FLOAT_EQ(sound->GetTransform().LocalPosition().y, y);
    for (std::size_t i = 0; i < tabs.size(); ++i)
        EXPECT_FLOAT_EQ(menu.m_ShopController->m_ShopButtons[i]->GetTransform().LocalPosition().y, tabs[i]);
}

TEST_F(MenuLoopTest, EscapeOnTheMenuAsksBeforeItQuits) {
    OpenMenu();
    // Each Script() counts its frames from the next one, so frame 0 is the first of the two run
    // below; the Return key gets a new script with a count of its own.
    Script().KeyOnFrame(0, Key::Escape);
    Frames(2);
    EXPECT_FALSE(engine.QuitRequested());
    ASSERT_TRUE(Shown(game::MenuController::instance->m_QuitCard));
    // QUIT has the focus: Return presses it.
    Script().KeyOnFrame(0, Key::Return);
    Frames(2);
    EXPECT_TRUE(engine.QuitRequested());
}

// --- the match end ---------------------------------------------------------------------------

class GameOverTest : public MenuLoopTest {
protected:
    // Plays a tournament to its end without a kick: the score is written, then the panel is opened
    // with the wanted draw. Both have to be in place before ShowMenu, which reads the score and
    // takes the draw.
    GameOverController& EndMatch(int score, int draw) {
        StartMatch(GameType::Tournament);
        Logic()->Score = score;
        GameOverController* over = GameOverController::instance.Get();
        EXPECT_NE(over, nullptr);
        // The draw comes from the shared generator; find a seed that gives the wanted one.
        for (int seed = 0;; ++seed) {
            // The loop has no upper limit, so draw has to be a value that Random::Range(1, 10) can
            // return.
            Random::InitState(seed);
            if (Random::Range(1, 10) == draw) {
                // Trying the seed used up its first number, so the generator is set back to it.
                // Nothing may draw between here and the panel, or the panel would get a later
                // number.
                Random::InitState(seed);
                break;
            }
        }
        over->ShowMenu();
        return *over;
    }
    // Finds the text by its place among the children, as other tests do for the video button at
    // index 4. Adding or moving a child in the panel's body means changing these numbers too.
    static Text* Amount(GameOverController& over) {
        return over.m_RewardPanel->GetTransform().GetChild(0)->GetChild(1)->GetGameObject().GetComponent<Text>();
    }
};

TEST_F(GameOverTest, ScoreZeroPaysNothingAndIsNeverOfferedARevive) {
    // 3 is missing from the draws that the revive test below lists as bringing no offer; here it
    // is the zero score that has to prevent it.
    GameOverController& over = EndMatch(0, 3);
    EXPECT_EQ(over.m_RandomValue, 3);
    EXPECT_FALSE(Shown(over.m_RevivePanel));
    EXPECT_EQ(over.txt_Score->text, "0");
    const int before = InventoryController::m_ObsCoins;
    GameObject* tripled = &over.m_RewardPanel->GetTransform().GetChild(0)->GetChild(4)->GetGameObject();
    EXPECT_FALSE(tripled->GetComponent<Button>()->interactable) << "no video for three times nothing";
    EXPECT_FALSE(tripled->GetComponent<game::AttentionPulse>()->playing);
    over.ClaimReward();
    // The claim still closes the panel, though it adds nothing.
    EXPECT_EQ(InventoryController::m_ObsCoins, before);
    EXPECT_FALSE(Shown(over.m_RewardPanel));
    // A scored match offers it again.
    GameOverController& scored = EndMatch(5, 1);
    Transform& body = *scored.m_RewardPanel->GetTransform().GetChild(0);
    EXPECT_TRUE(body.GetChild(4)->GetGameObject().GetComponent<Button>()->interactable);
}

TEST_F(GameOverTest, ThePanelShowsTheBestScoreOfTheGameTypeAndANewBest) {
    struct Case {
        GameType type;
        // A best has to be beaten, not equalled: 12 after 12 stays "BEST", 13 after 12 is a new
        // one. The same holds at the start, where 0 after 0 is no record and 1 is.
        int storedBest, score;
        bool shown;
        const char* caption;
        const char* best;
    } cases[] = {
        {GameType::Tournament, 12, 7, true, "BEST", "12"},   {GameType::Tournament, 12, 12, true, "BEST", "12"},
        {GameType::Tournament, 12, 13, true, "NEW BEST!", "13"}, {GameType::Tournament, 0, 0, true, "BEST", "0"},
        {GameType::Tournament, 0, 1, true, "NEW BEST!", "1"},  {GameType::TimeAttack, 30, 31, true, "NEW BEST!", "31"},
        {GameType::TimeAttack, 30, 4, true, "BEST", "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedBest) + " then " + std::to_string(c.score));
        // EndMatch is of no use here, as it plays tournaments only and the rows need both game
        // types.
        StartMatch(c.type);
        // The other game type's best must not show.
        InventoryController::m_ObsTourHighScore = c.type == GameType::Tournament ? c.storedBest : 99;
        InventoryController::m_ObsTimeHighScore = c.type == GameType::TimeAttack ? c.storedBest : 99;
        Logic()->Score = c.score;
        GameOverController& over = *GameOverController::instance.Get();
        over.ShowMenu();
        EXPECT_EQ(Shown(over.m_BestRow), c.shown);
        EXPECT_EQ(over.m_TxtBestCaption->text, c.caption);
        EXPECT_EQ(over.m_TxtBest->text, c.best);
    }
}

TEST_F(GameOverTest, TheSharedLineFollowsTheResult) {
    // One score for each wording: none, a single goal, and more than one point.
    for (int score : {0, 1, 9}) {
        SCOPED_TRACE(score);
        GameOverController& over = EndMatch(score, 1);
        over.Share();
        game::NativeScreenshotSharing* sharing = game::NativeScreenshotSharing::m_Instance.Get();
        ASSERT_NE(sharing, nullptr);
        EXPECT_EQ(sharing->screenshotLine, game::NativeScreenshotSharing::ResultLine(score));
    }
    EXPECT_EQ(game::NativeScreenshotSharing::ResultLine(0).find("past the wall!"), std::string::npos)
        << "no boast after a match without a goal";
    EXPECT_EQ(game::NativeScreenshotSharing::ResultLine(1), "Curled one past the wall!");
    EXPECT_EQ(game::NativeScreenshotSharing::ResultLine(9), "Curled it past the wall for 9 points!");
}

TEST_F(GameOverTest, TheReviveOfferFollowsTheDrawAndGoesAfterFiveRealSecondsEvenWhenPaused) {
    // None of these is a multiple of three, and none brings the offer; 6, used below, does.
    for (int draw : {1, 2, 4, 5, 7, 8}) {
        SCOPED_TRACE(draw);
        EXPECT_FALSE(Shown(EndMatch(40, draw).m_RevivePanel));
    }
    GameOverController& over = EndMatch(40, 6);
    ASSERT_TRUE(Shown(over.m_RevivePanel));
    // With the game's clock stopped, an offer timed by it would stay for good. 240 frames, four
    // seconds, leave it open; 65 more make 305, just over five seconds, and it must be gone.
    Time::SetTimeScale(0.0f);
    Frames(60 * 4);
    EXPECT_TRUE(Shown(over.m_RevivePanel));
    Frames(60 * 1 + 5);
    EXPECT_FALSE(Shown(over.m_RevivePanel));
}

TEST_F(GameOverTest, DoubleRewardPaysThreeTimesAndWithoutAVideoOnce) {
    GameOverController& over = EndMatch(40, 1);
    EXPECT_EQ(Amount(over)->text, "40");
    // No video available: the flag is cleared again and the claim pays the score.
    over.DoubleRewardClicked();
    // A second press before a frame has passed must not leave the flag set either.
    over.DoubleRewardClicked();
    Frames(1);
    EXPECT_FALSE(Logic()->m_IsDouble);
    EXPECT_TRUE(log.Contains("no video for DoubleWin"));
    // A watched video (as the advertising controller reports it) triples it.
    Logic()->m_IsDouble = true;
    Frames(10);  // the button's pulse has moved its scale
    over.GetDoubleRewrad();
    EXPECT_EQ(Amount(over)->text, "120");
    GameObject& doubled = over.m_RewardPanel->GetTransform().GetChild(0)->GetChild(4)->GetGameObject();
    EXPECT_FALSE(doubled.GetComponent<Button>()->interactable);
    Frames(10);
    // The pulse was stopped in mid-beat, so the button has to be put back to its exact size and
    // not left at the scale it had reached.
    EXPECT_EQ(doubled.GetTransform().LocalScale(), Vector3(1, 1, 1));
    const int before = InventoryController::m_ObsCoins;
    over.ClaimReward();
    EXPECT_EQ(InventoryController::m_ObsCoins, before + 120);
    // The claim writes the tripled amount into the match's score as well, which is why a revive
    // must not follow it.
    EXPECT_EQ(Logic()->Score, 120);
    EXPECT_FALSE(Logic()->m_IsDouble);

    GameOverController& plain = EndMatch(40, 1);
    // Read again, since the claim above raised the balance by 120.
    const int balance = InventoryController::m_ObsCoins;
    plain.DoubleRewardClicked();
    Frames(1);
    // The press without a video must not spoil the claim: 40 is paid, not 120 and not nothing.
    plain.ClaimReward();
    EXPECT_EQ(InventoryController::m_ObsCoins, balance + 40);
    EXPECT_EQ(plain.m_TxtAllCoins->text, std::to_string(balance + 40));
}

TEST_F(GameOverTest, ClaimingTheTripledRewardTakesTheReviveOfferAway) {
    // A score of 40 with draw 6 has both offers open at once, so taking one can be seen to remove
    // the other.
    GameOverController& over = EndMatch(40, 6);
    ASSERT_TRUE(Shown(over.m_RevivePanel));
    Logic()->m_IsDouble = true;
    over.GetDoubleRewrad();
    over.ClaimReward();
    EXPECT_EQ(Logic()->Score, 120);
    EXPECT_FALSE(Shown(over.m_RevivePanel)) << "a revive would carry the tripled score on";
}

TEST_F(GameOverTest, LeavingWithoutAClaimPaysThePlainRewardOnceAndSavesIt) {
    struct Case {
        const char* way;
        bool claimed;
        bool tripleShown;  // a watched double video, not claimed yet
        // The total from the end of the match until the scene is gone. A tripled amount counts
        // only when claimed, so the row with "menu" and an unclaimed video still pays 40. After a
        // claim, leaving adds nothing: 40 stays 40 and 120 stays 120.
        int paid;
    };
    const Case cases[] = {
        {"menu", false, false, 40},   {"restart", false, false, 40}, {"escape", false, false, 40},
        {"pause menu", false, false, 40}, {"menu", false, true, 40},   {"restart", true, false, 40},
        {"escape", true, true, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.way) + (c.claimed ? " after a claim" : "") + (c.tripleShown ? " tripled" : ""));
        GameOverController& over = EndMatch(40, 1);
        const int before = InventoryController::m_ObsCoins;
        if (c.tripleShown) {
            Logic()->m_IsDouble = true;
            over.GetDoubleRewrad();
        }
        if (c.claimed) over.ClaimReward();
        const std::string way = c.way;
        if (way == "menu") {
            over.Restart(0);
            // The scene is still there for the second press, so the panel itself has to remember
            // that it has paid.
            over.Restart(0);  // pressed twice before the scene goes
        } else if (way == "restart") {
            over.Restart(1);
        } else if (way == "escape") {
            // Nothing happens until a frame runs; the wait below supplies it.
            Script().KeyOnFrame(0, Key::Escape);
        } else {
            // This way goes past the panel's own Restart, so the reward cannot depend on that
            // method alone.
            Logic()->LoadMenu(0.0f);
        }
        // A copy of the handle, which follows the old panel. After a restart the static instance
        // may already refer to the next match's panel, and waiting on it would not show that this
        // one has gone.
        const Handle<GameOverController> panel = GameOverController::instance;
        ASSERT_TRUE(RunUntil([&] { return !panel; }, 10));
        EXPECT_EQ(InventoryController::m_ObsCoins, before + c.paid);
        // The restart drops what was in memory, so the balance that Load brings back is the one
        // that was stored.
        Relaunch();
        InventoryController::Load();
        EXPECT_EQ(InventoryController::m_ObsCoins, before + c.paid) << "saved";
    }
}

// The window's close, Ctrl+Q, a signal and the end of a run all quit through the engine's quit
// hooks: the open panel pays as its menu button would, once.
TEST_F(GameOverTest, QuittingTheProgramWithThePanelOpenPaysThePlainRewardOnceAndSavesIt) {
    GameOverController& over = EndMatch(40, 1);
    const int before = InventoryController::m_ObsCoins;
    Logic()->m_IsDouble = true;
    over.GetDoubleRewrad();  // watched but not claimed: the tripled amount needs the claim
    // Calls the quit hooks but does not end the process, so the test can go on to look at the
    // balance.
    engine.SendApplicationQuit();
    EXPECT_EQ(InventoryController::m_ObsCoins, before + 40);
    // Leaving by the button after the hooks have paid must not pay a second time.
    over.Restart(0);
    Frames(2);
    EXPECT_EQ(InventoryController::m_ObsCoins, before + 40) << "paid once";
    Relaunch();
    InventoryController::Load();
    EXPECT_EQ(InventoryController::m_ObsCoins, before + 40) << "saved";
}

TEST_F(GameOverTest, QuittingDuringTheMatchPaysNothing) {
    StartMatch(GameType::Tournament);
    // There is a score but ShowMenu was never called, so no panel is open to pay it.
    Logic()->Score = 12;
    const int before = InventoryController::m_ObsCoins;
    engine.SendApplicationQuit();
    EXPECT_EQ(InventoryController::m_ObsCoins, before) << "no panel, no reward: as Escape during play";
}

TEST_F(GameOverTest, RestartZeroGoesToTheMenuAnyOtherNumberToTheStadiumInUse) {
    for (int scene : {0, 1, 7}) {
        SCOPED_TRACE(scene);
        GameOverController& over = EndMatch(3, 1);
        auto& stadiums = InventoryController::m_PlayerData->m_Stadiums;
        // Puts the second stadium in use, whose scene is 2. Both 1 and 7 have to lead there, which
        // shows that the number is not taken as a scene index; 0 alone means the menu.
        for (std::size_t i = 0; i < stadiums.size(); ++i) stadiums[i].m_IsEquiped = i == 1;
        // Stands for a panel left while the clock is stopped. Restart has to set it running again
        // before the load, or the next scene would begin frozen.
        Time::SetTimeScale(0.0f);
        over.Restart(scene);
        EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
        Frames(2);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), scene == 0 ? 0 : 2);
    }
}

}  // namespace
