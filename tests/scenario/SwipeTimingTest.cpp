// A swipe is the same gesture at any frame rate: the ball reads every pointer event at its own
// position and time, so the kick and the flight it gives do not depend on where frames fall.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "app/scenario/Scenario.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/UiSystem.h"
#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/util/Global.h"
#include "scenes/Actors.h"
#include "scenes/Scenes.h"
#include "tests/harness/GameState.h"

namespace {

using scenario::ShotEntry;

// One headless Practice run of a script at a frame duration, on an empty pitch.
class StadiumRun {
public:
    StadiumRun() {
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-timing-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        // Each run is a program of its own: the one before leaves it nothing.
        harness::RestartGame(false);
        engine::DataFolder::Set(folder_);
        game::Global::m_GameType = game::GameType::Practice;
        scenes::SetOpenPitch(true);
        engine::Screen::SetSize(540, 960);
        engine::Camera::SetScreenSize(540, 960);
        engine::Random::InitState(3);
        engine_ = std::make_unique<engine::Engine>();
        input_ = std::make_unique<engine::InputSystem>(*engine_);
        ui_ = std::make_unique<engine::UiSystem>(*engine_);
        scenes::RegisterAll(*engine_);
    }
    ~StadiumRun() {
        runner_.reset();
        ui_.reset();
        input_.reset();
        engine_.reset();
        engine::Storage::CloseAll(false);
        engine::DataFolder::Reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // The shots of `seconds` of play at `frameTime`.
    std::vector<ShotEntry> Play(const char* script, float frameTime, float seconds) {
        std::string error;
        auto parsed = scenario::Script::Parse(script, error);
        EXPECT_TRUE(parsed) << error;
        if (!parsed) return {};
        runner_ = std::make_unique<scenario::Runner>(*engine_, *input_, *ui_, std::move(*parsed));
        EXPECT_TRUE(engine_->LoadSceneNow(1));
        runner_->Run(static_cast<int>(std::lround(seconds / frameTime)), frameTime);
        return runner_->Shots().Shots();
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::InputSystem> input_;
    std::unique_ptr<engine::UiSystem> ui_;
    std::unique_ptr<scenario::Runner> runner_;
};

// A curled swipe, its moves at a phone's 60 touch reports a second: a bulge of 70 pixels to the
// left and an end 40 pixels right of the ball, in 0.22 s, begun at 1.51 s (off every frame grid).
constexpr const char* kCurl = R"({"actions": [
    {"at": 1.51, "do": "swipe", "bend": [-70, 200], "end": [40, 400], "duration": 0.22}]})";

TEST(SwipeTimingTest, TheSameSwipeKicksTheSameAtEveryFrameRate) {
    ShotEntry reference;
    {
        StadiumRun run;
        const auto shots = run.Play(kCurl, 1.0f / 60.0f, 5.0f);
        ASSERT_EQ(shots.size(), 1u);
        reference = shots[0];
    }
    ASSERT_TRUE(reference.crossed);
    // Bulging left and ending right of the ball, it curls into the goal's right half.
    EXPECT_TRUE(reference.inMouth);
    EXPECT_GT(reference.crossing.x, 0.3f);
    EXPECT_EQ(reference.result, "goal");
    EXPECT_NEAR(reference.kick.duration, 0.22f, 1e-4f);
    EXPECT_LT(reference.kick.bend.x, reference.kick.press.x) << "the bend point is the bulge's far end";

    for (float fps : {20.0f, 30.0f, 120.0f}) {
        SCOPED_TRACE(fps);
        StadiumRun run;
        const auto shots = run.Play(kCurl, 1.0f / fps, 5.0f);
        ASSERT_EQ(shots.size(), 1u);
        const ShotEntry& s = shots[0];
        // The gesture and the kick come from the events alone.
        EXPECT_NEAR(s.kick.duration, reference.kick.duration, 1e-4f);
        EXPECT_NEAR(s.kick.bend.x, reference.kick.bend.x, 0.01f);
        EXPECT_NEAR(s.kick.length, reference.kick.length, 0.01f);
        EXPECT_NEAR(s.kick.forward, reference.kick.forward, 1e-3f);
        EXPECT_NEAR(s.kick.up, reference.kick.up, 1e-3f);
        EXPECT_NEAR(s.kick.side, reference.kick.side, 1e-3f);
        EXPECT_NEAR(s.kick.wind, reference.kick.wind, 1e-3f);
        // The flight differs only by where the kick falls among the physics steps.
        ASSERT_TRUE(s.crossed);
        EXPECT_NEAR(s.crossing.x, reference.crossing.x, 0.15f);
        EXPECT_NEAR(s.crossing.y, reference.crossing.y, 0.15f);
        EXPECT_EQ(s.result, reference.result);
    }
}

TEST(SwipeTimingTest, AFlickThatLeavesTheBallWithinOneFrameAndASlowSwipeBothKickAtTwentyFps) {
    struct Case {
        const char* name;
        const char* script;
        float duration;
    };
    // The flick is pressed at the ball and 60 pixels up 8 ms later, inside one 50 ms frame.
    const Case cases[] = {
        {"fast flick",
         R"({"actions": [{"at": 1.51, "do": "press", "point": [270, 240]},
                         {"at": 1.518, "do": "move", "point": [270, 300]},
                         {"at": 1.53, "do": "move", "point": [272, 420]},
                         {"at": 1.59, "do": "release", "point": [275, 640]}]})",
         0.08f},
        {"slow swipe", R"({"actions": [{"at": 1.51, "do": "swipe", "end": [0, 380], "duration": 0.42}]})", 0.42f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StadiumRun run;
        const auto shots = run.Play(c.script, 0.05f, 4.0f);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NEAR(shots[0].kick.duration, c.duration, 1e-4f);
        EXPECT_NEAR(shots[0].kick.press.y, 240.0f, 0.01f) << "the press is where the pointer went down";
    }
}

}  // namespace
