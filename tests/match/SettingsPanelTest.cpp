// The settings panel as a player uses it: its buttons change the values in use and in the
// store at once, Escape closes its topmost page first, and the reset asks twice before it
// clears the progress and builds the menu again on a fresh profile.
#include "engine/audio/AudioSource.h"
#include "game/profile/InventoryController.h"
#include "game/rewards/DailyQuests.h"
#include "game/ui/GameSettings.h"
#include "game/ui/MenuController.h"
#include "scenes/SettingsPanel.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

using game::GameSettings;

// Fixture for tests that click through the real UI by path and then read the outcome from the
// settings, the audio mix, the stored prefs or the objects under the overlay root. The menu tests
// start with OpenFromMenu; the match test reaches the same panel through the pause menu.
class SettingsPanelTest : public MatchTest {
protected:
    // Runs before any scene is loaded, so the menu already finds the stored gift claim when it
    // starts.
    SettingsPanelTest() {
        scenes::SetOpenPitch(false);
        StoreDailyGiftClaimedNow();
    }
    // Returns void because ASSERT macros need it; a failed one leaves only this helper, and the
    // calling test carries on.
    void OpenFromMenu() {
        ASSERT_TRUE(engine.LoadSceneNow(0));
        Frames(40);
        ASSERT_TRUE(ui.ClickPath("Canvas/Btn_Settings"));
        Frames(2);
        ASSERT_TRUE(Open(scenes::kSettingsLayer));
    }
    // A layer being closed can still be found under the root while its destruction is pending, so
    // finding it is not enough to call it open.
    static bool Open(const char* layer) {
        GameObject* l = Overlay::Root().FindChild(layer);
        return l && !l->IsDestroyPending() && l->ActiveInHierarchy();
    }
    // The path is relative to the overlay root. The two frames run even when the click misses, so
    // callers assert on the result.
    bool Click(const std::string& path) {
        const bool clicked = ui.ClickPath(std::string("Overlay/") + path);
        Frames(2);
        return clicked;
    }
};

TEST_F(SettingsPanelTest, ItsButtonsChangeTheValuesInUseAndInTheStore) {
    OpenFromMenu();
    ASSERT_TRUE(Click("SettingsPanel/Box/Music/Btn_Down"));
    ASSERT_TRUE(Click("SettingsPanel/Box/Music/Btn_Down"));
    // Two steps of 0.1 down from the full volume: 1.0, 0.9, 0.8.
    EXPECT_FLOAT_EQ(AudioSource::MixVolume(AudioMix::Music), 0.8f);
    // The fallback of -1 is no possible volume, so a key that was never written fails here.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(GameSettings::kMusicVolume, -1), 0.8f);
    // A step of the bar sets the volume where it lands; + stops at the top.
    ASSERT_TRUE(Click("SettingsPanel/Box/Effects/Bar/Step_3"));
    EXPECT_FLOAT_EQ(AudioSource::MixVolume(AudioMix::Effects), 0.3f);
    // From 0.3, seven presses reach 1.0; the last two show that the volume stays there.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(Click("SettingsPanel/Box/Effects/Btn_Up"));
    EXPECT_FLOAT_EQ(AudioSource::MixVolume(AudioMix::Effects), 1.0f);
    EXPECT_EQ(Overlay::Root().FindChild("SettingsPanel/Box/Effects/Bar/Value")->GetComponent<Text>()->text, "100%");

    ASSERT_TRUE(Click("SettingsPanel/Box/Shadows/Btn_Value"));
    ASSERT_TRUE(Click("SettingsPanel/Box/FrameRate/Btn_Value"));
    ASSERT_TRUE(Click("SettingsPanel/Box/RenderScale/Btn_Value"));
    const GameSettings& s = GameSettings::Current();
    EXPECT_FALSE(s.shadows);
    EXPECT_EQ(s.frameCap, 30);
    EXPECT_FLOAT_EQ(s.renderScale, 0.85f);
    // The cap has to reach the engine's own frame rate, not just the settings.
    EXPECT_EQ(engine.targetFrameRate, 30);
    EXPECT_EQ(Overlay::Root().FindChild("SettingsPanel/Box/Shadows/Btn_Value/Text")->GetComponent<Text>()->text, "OFF");
    GameSettings::Reset();
    EXPECT_EQ(GameSettings::Load(), s) << "every change is in the store";
}

TEST_F(SettingsPanelTest, EscapeClosesTheTopmostPageFirstAndTheMenuStays) {
    OpenFromMenu();
    ASSERT_TRUE(Click("SettingsPanel/Box/Btn_Credits"));
    ASSERT_TRUE(Open(scenes::kCreditsLayer));
    Script().KeyOnFrame(0, Key::Escape);
    Frames(3);
    EXPECT_FALSE(Open(scenes::kCreditsLayer));
    EXPECT_TRUE(Open(scenes::kSettingsLayer));
    Script().KeyOnFrame(0, Key::Escape);
    Frames(3);
    EXPECT_FALSE(Open(scenes::kSettingsLayer));
    EXPECT_NE(game::MenuController::instance.Get(), nullptr);
    EXPECT_FALSE(Open("QuitCard")) << "the menu's own back (the quit card) waits for the next press";
}

TEST_F(SettingsPanelTest, ResetAsksTwiceThenStartsAFreshProfileAndKeepsTheSettings) {
    OpenFromMenu();
    game::InventoryController::m_ObsCoins = 500;
    // With 500 coins in the store, a plain reload of the profile could not explain the 0 expected
    // at the end.
    ASSERT_TRUE(game::InventoryController::Save());
    // Moves the music to 0.9, off its starting 1.0, so the check after the reset can tell a kept
    // setting from a default one.
    ASSERT_TRUE(Click("SettingsPanel/Box/Music/Btn_Down"));
    ASSERT_TRUE(Click("SettingsPanel/Box/Btn_Reset"));
    ASSERT_TRUE(Open(scenes::kResetLayer));
    // The first answer only asks again.
    ASSERT_TRUE(Click("ResetProgress/Box/Btn_Yes"));
    EXPECT_EQ(game::InventoryController::m_ObsCoins, 500);
    // Both questions use the same layer and button path; the unchanged coins are what tell the
    // first answer from the second.
    ASSERT_TRUE(Open(scenes::kResetLayer));
    ASSERT_TRUE(Click("ResetProgress/Box/Btn_Yes"));
    // The same wait as after loading the menu in OpenFromMenu.
    Frames(40);
    EXPECT_EQ(game::InventoryController::m_ObsCoins, 0);
    EXPECT_FALSE(Open(scenes::kSettingsLayer));
    EXPECT_NE(game::MenuController::instance.Get(), nullptr) << "the menu is built again";
    EXPECT_FLOAT_EQ(GameSettings::Current().musicVolume, 0.9f);
    EXPECT_FALSE(PlayerPrefs::HasKey("DailyBonusCount"));
}

TEST_F(SettingsPanelTest, InAMatchThePanelOffersNoReset) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    Pause()->ShowPause_Invoke();
    Frames(5);
    // The pause menu hangs under the scene's Canvas, so Click, which prefixes the overlay root,
    // cannot reach it.
    ASSERT_TRUE(ui.ClickPath("Canvas/PauseMenu/Btn_Settings"));
    Frames(2);
    ASSERT_TRUE(Open(scenes::kSettingsLayer));
    EXPECT_EQ(Overlay::Root().FindChild("SettingsPanel/Box/Btn_Reset"), nullptr);
    EXPECT_NE(Overlay::Root().FindChild("SettingsPanel/Box/ResetHint"), nullptr);
    // Opening the settings over the pause menu must not resume the match.
    EXPECT_TRUE(Global::m_IsPaused);
}

}  // namespace
}  // namespace matchtest
