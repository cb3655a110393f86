// Every screen in every language: each text shown fits its box (German has the longest words),
// and no key is left showing for want of a text.
#include <functional>
#include <string>
#include <vector>

#include "engine/services/DesktopAds.h"
#include "engine/services/ShareSheet.h"
#include "game/rewards/DailyQuests.h"
#include "game/rewards/GameOverController.h"
#include "game/services/GameOverControllerDUV.h"
#include "game/ui/MenuController.h"
#include "game/util/Strings.h"
#include "scenes/AdsSetup.h"
#include "scenes/GameServicesScreens.h"
#include "scenes/SettingsPanel.h"
#include "scenes/ShareSheetScreen.h"
#include "tests/match/MatchFixture.h"
#include "tests/match/TextFit.h"

namespace matchtest {
namespace {

using game::Strings;

// Opens the menu and match screens in each language that Strings::Languages() gives and lets Check
// measure the texts on show. Both sweeps keep one order: choose the language, load a fresh scene
// so that its texts are built in that language, open the screen, run some frames, check, then
// close the overlay's layers, which a scene load would leave standing. The last test changes the
// language while the banner is already up.
class LanguageLayoutTest : public MatchTest {
protected:
    LanguageLayoutTest() { scenes::SetOpenPitch(false); }
    // The language is set through a static call and not held by the fixture, so it would outlast
    // the sweep; this puts English back for whatever test runs next.
    ~LanguageLayoutTest() override { Strings::Use("en"); }

    // The menu with the first launch's gift taken.
    game::MenuController& BareMenu() {
        EXPECT_TRUE(engine.LoadSceneNow(0));
        Frames(40);
        // The gift comes some time after the load, so this waits up to 120 frames, two seconds.
        // The result is not checked: when no gift is offered the wait runs out and the branch
        // below is skipped.
        RunUntil([] { return game::DailyQuests::m_Instance.Get() && Shown(game::DailyQuests::m_Instance->m_ClaimMenu); }, 120);
        if (auto* quests = game::DailyQuests::m_Instance.Get(); quests && Shown(quests->m_ClaimMenu)) {
            quests->ClaimReward();
            quests->m_ClaimMenu->SetActive(false);
            Frames(30);
        }
        return *game::MenuController::instance;
    }
    // The handle is tested first, since the controller's object may be gone; ActiveInHierarchy
    // also counts a hidden parent.
    static bool Shown(const Handle<GameObject>& o) { return o.Get() && o->ActiveInHierarchy(); }

    // Has to run while the screen is still open, as it looks at whatever is on show. Its failures
    // are not fatal, so one run reports every text that overflows and not just the first.
    void Check(const std::string& screen) {
        SCOPED_TRACE(screen + " in " + Strings::InUse());
        for (const TextOverflow& o : TextsThatOverflow()) ADD_FAILURE() << o.path << " '" << o.text << "': " << o.why;
        // The log is not cleared between screens, so one missing key fails this check and the
        // later ones of the same test too; the first failure's trace names the screen to look at.
        EXPECT_FALSE(log.Contains(LogLevel::Warning, "Texts: no table has the key")) << "a text shows its key";
    }
    void CloseOverlay() {
        GameObject& root = Overlay::Root();
        // Walks a copy of the child list, because closing a layer may change the list under the
        // loop. The banner is passed over: it stays up across screens and languages.
        for (Transform* t : std::vector<Transform*>(root.GetTransform().Children().begin(), root.GetTransform().Children().end()))
            if (t->GetGameObject().GetComponent<OverlayLayer>() && t->GetGameObject().name != "AdBanner")
                Overlay::CloseLayer(t->GetGameObject());
        Frames(1);
    }
};

void ShowAdCard(AdFormat format, float seconds) {
    // The presenter is installed first, since the next line calls straight through it.
    scenes::InstallAdPresenter();
    DesktopAdService::Presenter()->ShowCard({format, "unit", seconds}, [](bool) {});
}

// The name ends up in the failure's trace. The menu is handed in at each call because every screen
// gets a newly loaded one, so an entry must not keep a controller from an earlier load.
struct Screen_ {
    const char* name;
    std::function<void(game::MenuController&)> open;
};

const std::vector<Screen_>& MenuScreens() {
    // Built at the first call and shared from then on. The entries capture nothing, so they hold
    // no pointer into the test that first asked for them.
    static const std::vector<Screen_> screens = {
        {"menu", [](game::MenuController&) {}},
        {"shop", [](game::MenuController& m) { m.OpenShop_Invoke(); }},
        {"coins panel", [](game::MenuController& m) { m.OpenCoinsShop_Invoke(); }},
        {"daily gifts", [](game::MenuController& m) { m.OpenDailyGifts_Invoke(); }},
        {"daily claim", [](game::MenuController&) { game::DailyQuests::m_Instance->m_ClaimMenu->SetActive(true); }},
        {"video failed", [](game::MenuController& m) { m.m_PanelVideoFailed->SetActive(true); }},
        {"force update", [](game::MenuController& m) { m.m_ForceUpdate->SetActive(true); }},
        {"achievements", [](game::MenuController&) { scenes::ShowAchievementsScreen(); }},
        {"leaderboards", [](game::MenuController&) { scenes::ShowLeaderboardsScreen(); }},
        {"share sheet", [](game::MenuController&) { scenes::ShowShareSheet({"", "Curlshot", "I scored 12!"}); }},
        {"interstitial ad", [](game::MenuController&) { ShowAdCard(AdFormat::Interstitial, 0); }},
        {"rewarded ad", [](game::MenuController&) { ShowAdCard(AdFormat::Rewarded, 5); }},
        {"settings", [](game::MenuController&) { scenes::ShowSettingsPanel(scenes::SettingsFrom::Menu); }},
    };
    return screens;
}

TEST_F(LanguageLayoutTest, EveryMenuScreenFitsItsTextsInEveryLanguage) {
    if (!Font::Default(true)) GTEST_SKIP() << "the font is not installed (package fonts-dejavu-core)";
    for (const Strings::Language& language : Strings::Languages()) {
        Strings::Use(language.tag);
        for (const Screen_& screen : MenuScreens()) {
            // Loaded after Strings::Use and again for each screen, so no panel left open by the
            // last entry can hide or add texts.
            game::MenuController& menu = BareMenu();
            screen.open(menu);
            Frames(30);
            Check(screen.name);
            CloseOverlay();
        }
        // The settings' own pages, each over the panel.
        for (const char* page : {"Btn_Credits", "Btn_Reset"}) {
            BareMenu();
            scenes::ShowSettingsPanel(scenes::SettingsFrom::Menu);
            Frames(2);
            EXPECT_TRUE(ui.ClickPath(std::string("Overlay/SettingsPanel/Box/") + page));
            Frames(5);
            Check(page);
            if (std::string(page) == "Btn_Reset") {
                // Answering yes to the first question brings a second one, which is measured but
                // not answered: CloseOverlay takes it away.
                EXPECT_TRUE(ui.ClickPath("Overlay/ResetProgress/Box/Btn_Yes"));
                Frames(5);
                Check("the second question");
            }
            CloseOverlay();
        }
    }
}

TEST_F(LanguageLayoutTest, EveryMatchScreenFitsItsTextsInEveryLanguage) {
    if (!Font::Default(true)) GTEST_SKIP() << "the font is not installed (package fonts-dejavu-core)";
    // StartMatch loads the stadium for the type, and open runs after WaitForPlay, so it can use
    // the controllers' instances. The two HUD rows have nothing to open: the HUD itself is what is
    // measured.
    struct Stadium {
        const char* name;
        GameType type;
        std::function<void()> open;
    };
    const Stadium screens[] = {
        {"Tournament HUD", GameType::Tournament, [] {}},
        {"TimeAttack HUD", GameType::TimeAttack, [] {}},
        {"pause", GameType::Tournament, [] { game::PauseMenuController::instance->ShowPause_Invoke(); }},
        {"settings in a match", GameType::Tournament, [] { scenes::ShowSettingsPanel(scenes::SettingsFrom::Match); }},
        {"match end", GameType::Tournament,
         [] {
             // No ball is kicked here, so the score is written by hand before the panel opens,
             // which gives it a result of two digits to fit.
             GameLogic::instance->Score = 12;
             game::GameOverController::instance->ShowMenu();
         }},
        {"platform match end", GameType::TimeAttack,
         [] {
             GameLogic::instance->Score = 12;
             game::GameOverControllerDUV::instance->ShowMenu();
         }},
    };
    for (const Strings::Language& language : Strings::Languages()) {
        Strings::Use(language.tag);
        for (const Stadium& screen : screens) {
            StartMatch(screen.type);
            WaitForPlay();
            screen.open();
            Frames(60);
            Check(screen.name);
            CloseOverlay();
            // These flags are static and outlive the scene. Without the reset, the match of the
            // next row could begin as one that is over or paused.
            Global::m_GameOver = false;
            Global::m_IsPaused = false;
        }
    }
}

// The overlay outlives the scenes: its banner is not built again with the menu, so it follows
// the language itself; the menu is built again in it.
TEST_F(LanguageLayoutTest, AChangeOfLanguageReachesTheMenuAndTheBannerThatOutlivesIt) {
    BareMenu();
    Frames(120);  // the banner loads
    // The pointer is kept across the second BareMenu on purpose: the same object has to show the
    // new text.
    GameObject* banner = Overlay::Root().FindChild("AdBanner/Strip/Message/Text");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->GetComponent<Text>()->text, "CURLSHOT  -  new stadiums in the shop");
    Strings::Use("pt-BR");
    BareMenu();
    EXPECT_EQ(banner->GetComponent<Text>()->text, "CURLSHOT  -  estádios novos na loja");
    // Looked up after the second load, because the menu's own objects were replaced by it, unlike
    // the banner.
    GameObject* tournament = GameObject::Find("Canvas/Menu/Btn_Tournament/Text");
    ASSERT_NE(tournament, nullptr);
    EXPECT_EQ(tournament->GetComponent<Text>()->text, "TORNEIO");
}

}  // namespace
}  // namespace matchtest
