// The loop a player lives, from the menu: a tournament played by the bot, the match-end
// panel, the claim, back to the menu, and the coins still there after a new launch.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/scenario/Bot.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/services/Analytics.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/UiSystem.h"
#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/rewards/GameOverController.h"
#include "game/ui/MenuController.h"
#include "game/util/Global.h"
#include "scenes/Actors.h"
#include "scenes/Scenes.h"
#include "tests/scenario/MenuRunFixture.h"

namespace {

using namespace engine;
using game::Global;
using game::InventoryController;

using scenariotest::kFrame;

class MenuLoopScenarioTest : public scenariotest::MenuRunTest {
protected:
    // Each frame advances the game by kFrame, so a limit in frames is game time: 120 frames are
    // two seconds, however fast the machine runs them.
    bool RunUntil(const std::function<bool()>& condition, int frames) {
        return engine.RunUntil(condition, frames, kFrame);
    }
    // Gives a readable placeholder when the menu or its label is absent, so a comparison fails
    // with a message instead of following a null pointer.
    static std::string MenuCoins() {
        game::MenuController* menu = game::MenuController::instance.Get();
        return menu && menu->m_CoinsTxt.Get() ? menu->m_CoinsTxt->text : "<no menu>";
    }
};

TEST_F(MenuLoopScenarioTest, TournamentFromTheMenuPaysItsScoreAndTheCoinsOutliveTheProcess) {
    // Made before the first scene loads and kept to the end of the test. Nothing below tells it to
    // shoot: it plays while the engine runs frames.
    scenario::Bot bot(engine, input, nullptr);
    ASSERT_TRUE(engine.LoadSceneNow(0));
    engine.RunFrames(40, kFrame);
    EXPECT_EQ(MenuCoins(), "0");

    ASSERT_TRUE(ui.ClickPath("Canvas/Menu/Btn_Tournament"));
    // Both conditions matter, as the lines after the wait use the match's GameLogic as well as its
    // scene.
    ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneIndex() == 1 && game::GameLogic::instance.Get(); }, 120));
    EXPECT_EQ(Global::m_GameType, game::GameType::Tournament);
    // 60 * 90 is 5400 frames, or 90 game seconds, for the whole match and the opening of its
    // panel.
    ASSERT_TRUE(RunUntil(
        [] {
            game::GameOverController* over = game::GameOverController::instance.Get();
            return over && over->gameOverMenu.Get() && over->gameOverMenu->ActiveInHierarchy();
        },
        60 * 90));
    EXPECT_GE(bot.Shots().size(), 5u);
    // Copied while the match scene is still loaded: GameLogic's instance goes away on the return
    // to the menu, and the later checks still need the number.
    const int score = game::GameLogic::instance->Score;
    ASSERT_GT(score, 0) << "seed 5 scores; a goal-less run would not show the coins moving";
    game::GameOverController& over = *game::GameOverController::instance;
    EXPECT_EQ(over.txt_Score->text, std::to_string(score));

    ASSERT_TRUE(ui.ClickPath("Canvas/GameOver/GameOverMenu/RewardPanel/Body/Btn_Claim"));
    // The balance began at 0, so after the claim it equals the score exactly: a score of 12 gives
    // 12 coins.
    EXPECT_EQ(InventoryController::m_ObsCoins, score);
    EXPECT_EQ(over.m_TxtAllCoins->text, std::to_string(score));
    ASSERT_TRUE(ui.ClickPath("Canvas/GameOver/GameOverMenu/Btn_Menu"));
    ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneIndex() == 0; }, 60));
    engine.RunFrames(40, kFrame);
    EXPECT_EQ(MenuCoins(), std::to_string(score));

    // A new launch over the same data folder.
    harness::RestartGame();
    ASSERT_TRUE(engine.LoadSceneNow(0));
    engine.RunFrames(40, kFrame);
    EXPECT_EQ(MenuCoins(), std::to_string(score));
    EXPECT_EQ(ProtectedPrefs::GetInt("SCT"), 2);
    // This was the first tournament on a fresh folder, so its score is also the best one.
    EXPECT_EQ(InventoryController::m_ObsTourHighScore, score);
}

}  // namespace
