// A scripted visit to the shop as a player makes it: the strips dragged to a product, balls,
// a guard and a stadium bought, an owned ball equipped again, then a tournament started. The
// report tells what the match plays.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/scenario/Scenario.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/services/Analytics.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/UiSystem.h"
#include "game/profile/InventoryController.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"
#include "tests/match/MatchFixture.h"

namespace {

using game::InventoryController;

// The script: times in seconds, points in pixels of a 540 x 960 window, where the strips'
// middle lies at (270, 514) and one card is 270 pixels wide (stadium cards 371).
std::string ShopVisit() {
    nlohmann::json actions = nlohmann::json::array();
    auto click = [&](double at, const std::string& path) { actions.push_back({{"at", at}, {"do", "click"}, {"path", path}}); };
    // A slow drag by dx pixels, held still before the release so the strip snaps at once.
    auto drag = [&](double at, float dx) {
        actions.push_back({{"at", at}, {"do", "press"}, {"point", {270, 514}}});
        for (int i = 1; i <= 10; ++i)
            actions.push_back({{"at", at + 0.05 * i}, {"do", "move"}, {"point", {270 + dx * i / 10, 514}}});
        actions.push_back({{"at", at + 0.9}, {"do", "release"}, {"point", {270 + dx, 514}}});
    };
    const std::string shop = "Canvas/Shop/ShopMenu/";
    click(0.8, "Canvas/Menu/BottomBar/Btn_Shop");
    drag(1.5, -280);  // ball 1
    click(3.0, shop + "Actions/Btn_Buy");
    drag(3.5, -280);  // ball 2
    click(5.0, shop + "Actions/Btn_Buy");
    drag(5.5, 280);  // back to ball 1, owned now
    click(7.0, shop + "Actions/Btn_Equip");
    click(7.5, shop + "Tabs/Tab_Guards");
    drag(8.0, -280);  // the alien guards
    click(9.5, shop + "Actions/Btn_Buy");
    click(10.0, shop + "Tabs/Tab_Stadiums");
    drag(10.5, -380);  // the night stadium
    click(12.0, shop + "Actions/Btn_Buy");
    click(12.5, shop + "Btn_Close");
    click(13.5, "Canvas/Menu/Btn_Tournament");
    return nlohmann::json{{"actions", actions}}.dump();
}

class ShopScenarioTest : public ::testing::Test {
protected:
    ShopScenarioTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-shopvisit-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        engine::Storage::CloseAll(false);
        engine::DataFolder::Set(folder);
        engine::Screen::SetSize(540, 960);
        engine::Camera::SetScreenSize(540, 960);
        engine::Random::InitState(3);
        scenes::RegisterAll(engine);
        // Today's daily gift is claimed: no offer comes over the shop.
        matchtest::StoreDailyGiftClaimedNow();
    }
    ~ShopScenarioTest() override {
        engine::Analytics::WaitForPendingChecks();
        engine::Storage::CloseAll(false);
        engine::DataFolder::Reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    engine::Engine engine;
    engine::InputSystem input{engine};
    engine::UiSystem ui{engine};
};

TEST_F(ShopScenarioTest, WhatIsBoughtAndEquippedInTheShopIsWhatTheNextMatchPlays) {
    std::string error;
    auto script = scenario::Script::Parse(ShopVisit(), error);
    ASSERT_TRUE(script) << error;
    scenario::Runner runner(engine, input, ui, std::move(*script));
    ASSERT_TRUE(engine.LoadSceneNow(0));
    // Coins saved up from earlier matches: ball 1, ball 2, the alien guards and the night
    // stadium cost 250 + 500 + 300 + 1000.
    InventoryController::m_ObsCoins = 2100;
    ASSERT_TRUE(InventoryController::Save());
    runner.Run(17 * 60, 1.0f / 60.0f);

    const auto report = runner.Report();
    EXPECT_EQ(report["profile"]["coins"], 50);
    EXPECT_EQ(report["profile"]["ball"], 1);
    EXPECT_EQ(report["profile"]["obstacle"], 1);
    EXPECT_EQ(report["profile"]["stadium"], 1);
    EXPECT_EQ(report["profile"]["owned"]["balls"], 3);
    EXPECT_EQ(report["profile"]["owned"]["stadiums"], 2);
    EXPECT_EQ(report["profile"]["owned"]["obstacles"], 2);
    // The night stadium is scene 2; the ball and the wall wear what was equipped.
    EXPECT_EQ(report["scene"]["index"], 2);
    ASSERT_TRUE(report["match"].is_object()) << report.dump(1);
    EXPECT_EQ(report["match"]["gameType"], "Tournament");
    EXPECT_EQ(report["match"]["onPitch"]["ball"], 1);
    EXPECT_EQ(report["match"]["onPitch"]["wallSkins"], nlohmann::ordered_json::array({1}));
    int buys = 0;
    for (const auto& e : report["events"]) buys += e["kind"] == "sound" && e["name"] == "m_BuySound";
    EXPECT_EQ(buys, 4);
}

}  // namespace
