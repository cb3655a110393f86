// What one test changes in the game's process-wide state never reaches the next: the harness
// puts it back, and a restart of the program in a test forgets what a new process would.
#include <gtest/gtest.h>

#include "engine/core/WallClock.h"
#include "engine/services/DateTime.h"
#include "game/profile/InventoryController.h"
#include "game/util/BuildSettings.h"
#include "game/util/Global.h"
#include "tests/harness/GameState.h"
#include "tests/harness/Harness.h"

namespace {

using game::Global;
using game::InventoryController;

class FreshStateTest : public harness::EngineTest {
protected:
    // Leaves the match mid-way, a profile loaded and the settings of another build.
    static void Disturb() {
        Global::m_GameType = game::GameType::TimeAttack;
        Global::m_IsPaused = true;
        Global::m_GameOver = true;
        Global::m_IsDUVTournament = true;
        Global::m_StoreLink = "https://example.org/left-behind";
        Global::m_LocalCulture = *engine::CultureInfo::GetCultureInfo("de-DE");
        InventoryController::m_ObsCoins = 900;
        InventoryController::m_SoundOption = false;
        InventoryController::m_IsInventoryLoaded = true;
        InventoryController::m_BallsPrice = {0, 150};
        game::BuildSettings settings;
        settings.storeLink = "https://example.org/other-build";
        game::BuildSettings::SetCurrent(settings);
    }
};

TEST_F(FreshStateTest, EveryTestStartsWithTheProgramsStartValues) {
    Disturb();
    engine::WallClock::Advance(3 * 86400.0);
    harness::FreshGameState();
    EXPECT_EQ(Global::m_GameType, game::GameType::Tournament);
    EXPECT_FALSE(Global::m_IsPaused);
    EXPECT_FALSE(Global::m_GameOver);
    EXPECT_FALSE(Global::m_IsDUVTournament);
    EXPECT_EQ(Global::m_StoreLink, "");
    EXPECT_EQ(Global::m_LocalCulture.Name(), "en-US");
    EXPECT_EQ(InventoryController::m_ObsCoins, 0);
    EXPECT_TRUE(InventoryController::m_SoundOption);
    EXPECT_FALSE(InventoryController::m_IsInventoryLoaded);
    EXPECT_TRUE(InventoryController::m_BallsPrice.empty());
    EXPECT_EQ(game::BuildSettings::Current().storeLink, "");
    EXPECT_NEAR((engine::DateTime::Now() - engine::DateTime::FromTicks(engine::WallClock::MachineTicks())).TotalDays(),
                0.0, 0.01);
}

// A restart keeps what outlives a process (the saved profile, the clock, the settings file) and
// forgets what lives in memory.
TEST_F(FreshStateTest, ARestartReadsTheSavedProfileAgainAndKeepsTheClock) {
    InventoryController::SetPrices({0, 150}, {0}, {0, 300});
    InventoryController::Load();
    InventoryController::m_ObsCoins = 321;
    ASSERT_TRUE(InventoryController::Save());
    game::BuildSettings settings;
    settings.storeLink = "https://example.org/this-build";
    game::BuildSettings::SetCurrent(settings);
    Global::m_GameOver = true;
    engine::WallClock::Advance(86400.0);
    harness::RestartGame();
    EXPECT_FALSE(Global::m_GameOver);
    EXPECT_FALSE(InventoryController::m_IsInventoryLoaded);
    EXPECT_EQ(Global::m_StoreLink, "https://example.org/this-build") << "a start applies its settings file";
    EXPECT_NEAR((engine::DateTime::Now() - engine::DateTime::FromTicks(engine::WallClock::MachineTicks())).TotalDays(),
                1.0, 0.01);
    InventoryController::SetPrices({0, 150}, {0}, {0, 300});
    InventoryController::Load();
    EXPECT_EQ(InventoryController::m_ObsCoins, 321);
}

}  // namespace
