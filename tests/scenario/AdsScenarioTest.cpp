// Scenario runs of the double reward with the desktop's house ads, set up through the
// environment as a maintainer would: from the menu to a match end, the x3 video pressed, then
// either watched to its end (the claim pays three times the score) or closed early (the plain
// score).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/scenario/Scenario.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/services/Analytics.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/UiSystem.h"
#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/services/AdsManager.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"
#include "tests/scenario/MenuRunFixture.h"

namespace {

using namespace engine;
using game::Global;
using game::InventoryController;

using scenariotest::kFrame;
constexpr int kScore = 7;

class AdsScenarioTest : public scenariotest::MenuRunTest {
protected:
    AdsScenarioTest() {
        setenv("CURLSHOT_ADS_LOAD_DELAY", "0", 1);
        setenv("CURLSHOT_ADS_VIDEO_SECONDS", "2", 1);
    }
    ~AdsScenarioTest() override {
        unsetenv("CURLSHOT_ADS_LOAD_DELAY");
        unsetenv("CURLSHOT_ADS_VIDEO_SECONDS");
    }

    // From the menu into a tournament, ended by the match itself with a known score at 3 s, then
    // the script's clicks on the match-end panel and the house ad.
    nlohmann::ordered_json Play(const std::string& clicks, nlohmann::ordered_json* during = nullptr) {
        std::string error;
        auto script = scenario::Script::Parse(
            R"({"actions": [{"do": "click", "at": 1.0, "path": "Canvas/Menu/Btn_Tournament"})" + clicks + "]}", error);
        EXPECT_TRUE(script) << error;
        scenario::Runner runner(engine, input, ui, std::move(*script));
        EXPECT_TRUE(engine.LoadSceneNow(0));
        runner.Run(180, kFrame);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
        game::GameLogic* logic = game::GameLogic::instance.Get();
        EXPECT_NE(logic, nullptr);
        if (!logic) return {};
        logic->Score = kScore;
        logic->GameOver();
        runner.Run(150, kFrame);  // to 5.5 s: the video, if asked for at 5 s, is on screen
        if (during) *during = runner.Report();
        runner.Run(270, kFrame);  // to 10 s
        return runner.Report();
    }
    static bool Has(const nlohmann::ordered_json& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
    static bool Logged(const nlohmann::ordered_json& report, const std::string& text) {
        for (const auto& e : report["events"])
            if (e["kind"] == "log" && e["name"].get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }

};

constexpr const char* kDouble = R"(, {"do": "click", "at": 5.0, "path": "Canvas/GameOver/GameOverMenu/RewardPanel/Body/Btn_Double"})";
constexpr const char* kClaim = R"(, {"do": "click", "at": 9.0, "path": "Canvas/GameOver/GameOverMenu/RewardPanel/Body/Btn_Claim"})";

TEST_F(AdsScenarioTest, TheTripleVideoWatchedToItsEndClaimsThreeTimesTheScore) {
    nlohmann::ordered_json during;
    const auto report = Play(std::string(kDouble) + kClaim, &during);
    EXPECT_TRUE(Has(during["panels"], "Overlay/AdVideo")) << during["panels"].dump();
    EXPECT_TRUE(Has(during["panels"], "Canvas/GameOver"));
    EXPECT_FALSE(Has(report["panels"], "Overlay/AdVideo"));
    EXPECT_TRUE(Has(report["panels"], "Overlay/AdBanner"));
    EXPECT_TRUE(Logged(report, "Rewarded Video Earned"));
    EXPECT_EQ(report["profile"]["coins"], 3 * kScore);
    EXPECT_EQ(report["match"]["Score"], 3 * kScore);
}

TEST_F(AdsScenarioTest, TheTripleVideoClosedEarlyClaimsThePlainScore) {
    // The failure notice sits over the panel until the player dismisses it.
    const std::string close = R"(, {"do": "click", "at": 5.8, "path": "Overlay/AdVideo/Card/Btn_Close"},
        {"do": "click", "at": 8.0, "path": "Canvas/PanelVideoFailed/Btn_Close"})";
    nlohmann::ordered_json during;
    const auto report = Play(std::string(kDouble) + close + kClaim, &during);
    EXPECT_TRUE(Has(during["panels"], "Overlay/AdVideo"));
    EXPECT_FALSE(Logged(report, "Rewarded Video Earned"));
    EXPECT_TRUE(Logged(report, "HandleRewardedAdClosed"));
    EXPECT_FALSE(Has(report["panels"], "Canvas/PanelVideoFailed"));
    EXPECT_EQ(report["profile"]["coins"], kScore);
    EXPECT_EQ(report["match"]["Score"], kScore);
}

}  // namespace
