// What Escape (the desktop's back key) does on each screen: the topmost open thing closes
// first; on the bare menu it asks before quitting; in a match it pauses one that can pause,
// closes the open pause panel, asks before leaving one that cannot pause, and leaves from the
// match end as MENU does.
#include <functional>
#include <string>

#include "engine/services/DesktopAds.h"
#include "game/ui/ShopController.h"
#include "game/rewards/DailyQuests.h"
#include "game/rewards/GameOverController.h"
#include "game/services/CoinsMenuController.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/ConfirmCard.h"
#include "game/ui/MenuController.h"
#include "scenes/AdsSetup.h"
#include "scenes/GameServicesScreens.h"
#include "scenes/ShareSheetScreen.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

// Presses a scripted Escape on one screen after another and checks what is left open. The menu and
// match tests are tables: each row opens something, the loop waits two frames, sends the key and
// runs the row's own check. Menu rows start from a freshly loaded menu with the daily claim panel
// out of the way, match rows from a newly started match. The remaining tests cover that claim
// panel and the way from the leave card back to the menu.
bool Shown(const Handle<GameObject>& o) { return o.Get() && o->ActiveInHierarchy(); }
// An object that cannot be found counts as not shown, so a check for a closed panel passes whether
// the panel was hidden or destroyed.
bool Shown(const char* name) {
    GameObject* o = GameObject::Find(name);
    return o && o->ActiveInHierarchy();
}
// Dereferences the instance unchecked, so it is for use only while the menu scene is loaded.
game::MenuController& Menu() { return *game::MenuController::instance; }
bool QuitCardShown() { return Shown(Menu().m_QuitCard); }
bool InMenu() { return SceneManager::ActiveSceneIndex() == 0; }

class BackKeyTest : public MatchTest {
protected:
    // The claim panel would otherwise be the topmost thing and take the Escape meant for the case.
    // The wait's result is ignored on purpose: if the panel has not come within 120 frames, there
    // is nothing to claim and the menu is used as it is.
    void BareMenu() {
        ASSERT_TRUE(engine.LoadSceneNow(0));
        RunUntil([] { return game::DailyQuests::m_Instance.Get() && Shown(game::DailyQuests::m_Instance->m_ClaimMenu); },
                 120);
        if (auto* quests = game::DailyQuests::m_Instance.Get(); quests && Shown(quests->m_ClaimMenu)) {
            quests->ClaimReward();
            // Hidden directly, so the case does not depend on how the panel closes itself after a
            // claim.
            quests->m_ClaimMenu->SetActive(false);
        }
        Frames(30);
    }
    void Escape() {
        Script().KeyOnFrame(0, Key::Escape);
        // The panels close after their click sound.
        Frames(30);
    }
};

struct BackCase {
    const char* screen;
    std::function<void()> open;
    std::function<bool()> after;  // what Escape left
};

TEST_F(BackKeyTest, OnTheMenuEscapeClosesTheTopmostThingAndOnTheBareMenuAsksToQuit) {
    const BackCase cases[] = {
        {"bare menu", [] {}, [] { return QuitCardShown(); }},
        {"quit card", [] { Menu().AskToQuit(); }, [] { return !QuitCardShown(); }},
        {"shop", [] { Menu().OpenShop_Invoke(); },
         [] { return !Shown(Menu().m_ShopController->m_ShopMenu) && !QuitCardShown(); }},
        {"coins panel", [] { Menu().OpenCoinsShop_Invoke(); },
         [] { return !Shown("CoinsPanel/ShopPanel") && !QuitCardShown(); }},
        {"daily gifts", [] { Menu().OpenDailyGifts_Invoke(); },
         [] { return !Shown("PanelDailyGifts") && !QuitCardShown(); }},
        {"video failed", [] { Menu().m_PanelVideoFailed->SetActive(true); },
         [] { return !Shown(Menu().m_PanelVideoFailed) && !QuitCardShown(); }},
        // The dialog waits for the daily gift's check a second into the menu, then opens.
        {"review dialog",
         [this] {
             // The lambda captures the fixture because it has to run frames itself: the dialog
             // must exist before the loop sends Escape, and the loop's own two frames are too few.
             Menu().ShowInAppReview();
             RunUntil([] { return GameObject::Find("ReviewDialog") != nullptr; }, 120);
         },
         [] { return !GameObject::Find("ReviewDialog") && !QuitCardShown(); }},
        {"achievements", [] { scenes::ShowAchievementsScreen(); },
         [] { return !GameObject::Find(scenes::kAchievementsLayer) && !QuitCardShown(); }},
        {"share sheet", [] { scenes::ShowShareSheet({"", "Curlshot", "12 goals"}); },
         [] { return !Overlay::ModalOpen() && !QuitCardShown(); }},
        {"rewarded ad", [] {
             // The presenter has to be installed first, as the next line dereferences it.
             scenes::InstallAdPresenter();
             DesktopAdService::Presenter()->ShowCard({AdFormat::Rewarded, "unit", 5}, [](bool) {});
         },
         [] { return !Overlay::ModalOpen() && !QuitCardShown(); }},
    };
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.screen);
        // Reloading the menu for each row keeps a panel left open by a failed row from taking the
        // next row's Escape.
        BareMenu();
        c.open();
        Frames(2);
        Escape();
        EXPECT_TRUE(c.after());
        // Even on the bare menu Escape only brings up the question; quitting itself must not be
        // requested.
        EXPECT_FALSE(engine.QuitRequested());
        // Only the bare menu row ends with something open, its quit card. For the others a count
        // above 0 means a closed thing is still registered.
        EXPECT_EQ(game::CloseOnBack::OpenCount(), QuitCardShown() ? 1 : 0);
    }
}

TEST_F(BackKeyTest, TheDailyClaimPanelTakesTheGiftOnBack) {
    ASSERT_TRUE(engine.LoadSceneNow(0));
    // BareMenu() is not used here because it would claim the gift itself. The wait is asserted,
    // since without the panel Escape would have nothing to claim.
    ASSERT_TRUE(RunUntil([] { return game::DailyQuests::m_Instance.Get() && Shown(game::DailyQuests::m_Instance->m_ClaimMenu); },
                         120));
    // Read after the panel is up and before the key, so the increase comes from this one press.
    const int before = game::InventoryController::m_ObsCoins;
    Escape();
    EXPECT_GT(game::InventoryController::m_ObsCoins, before);
    // The same press must not also reach the menu behind the panel and open the quit card.
    EXPECT_FALSE(QuitCardShown());
}

TEST_F(BackKeyTest, InAMatchEscapePausesOrAsksAndLeavesFromTheMatchEnd) {
    struct MatchCase {
        const char* screen;
        GameType type;
        // Copied to Global::m_IsDUVTournament. It alone separates the two TimeAttack rows: off,
        // Escape pauses; on, it asks before leaving.
        bool platform;
        std::function<void()> open;
        std::function<bool()> after;
    };
    // Checks the panel and the flag together, as either could change without the other.
    auto paused = [] { return Shown(game::PauseMenuController::instance->m_PauseMenu) && Global::m_IsPaused; };
    // The card must be up with the match still loaded: Escape asks but does not leave yet.
    auto leaveCard = [] { return Shown(game::PauseMenuController::instance->m_LeaveCard) && !InMenu(); };
    const MatchCase cases[] = {
        {"Tournament", GameType::Tournament, false, [] {}, paused},
        {"TimeAttack", GameType::TimeAttack, false, [] {}, paused},
        {"Practice", GameType::Practice, false, [] {}, paused},
        {"open pause panel", GameType::Tournament, false, [] { game::PauseMenuController::instance->ShowPause_Invoke(); },
         [] { return !Shown(game::PauseMenuController::instance->m_PauseMenu) && !Global::m_IsPaused; }},
        {"Tutorial", GameType::Tutorial, false, [] {}, leaveCard},
        {"platform match", GameType::TimeAttack, true, [] {}, leaveCard},
        {"leave card", GameType::Tutorial, false,
         [] { game::ConfirmCard::Open(game::PauseMenuController::instance->m_LeaveCard); },
         [] { return !Shown(game::PauseMenuController::instance->m_LeaveCard) && !InMenu(); }},
        {"match end", GameType::Tournament, false, [] {
             GameLogic::instance->Score = 3;
             game::GameOverController::instance->ShowMenu();
         },
         [] { return InMenu(); }},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.screen);
        StartMatch(c.type);
        Global::m_IsDUVTournament = c.platform;
        WaitForPlay();
        c.open();
        Frames(2);
        Escape();
        EXPECT_TRUE(c.after());
        // These flags are process-wide statics. The harness restores them between tests but not
        // between rows, and the pausing rows end with m_IsPaused still true, which would carry
        // into the next match.
        Global::m_IsDUVTournament = false;
        Global::m_IsPaused = false;
        Global::m_GameOver = false;
    }
}

TEST_F(BackKeyTest, LeaveOnTheLeaveCardGoesBackToTheMenu) {
    StartMatch(GameType::Tutorial);
    WaitForPlay();
    Escape();
    // Asserted, because the Return that follows means LEAVE only while this card is open.
    ASSERT_TRUE(Shown(game::PauseMenuController::instance->m_LeaveCard));
    // LEAVE has the focus.
    Script().KeyOnFrame(0, Key::Return);
    // Leaving takes some frames, so the menu scene gets up to 60, one second, to become active.
    ASSERT_TRUE(RunUntil(InMenu, 60));
}

}  // namespace
}  // namespace matchtest
