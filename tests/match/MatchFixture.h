#pragma once
// A stadium test world: the real "main" scene with real physics, an input and a UI system, a
// scripted pointer and a data folder of its own for the profile, on a fresh engine (the
// harness puts the process-wide match and profile state back to its start values).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Physics.h"
#include "engine/services/Analytics.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "game/match/GameLogic.h"
#include "game/match/GoalReplay.h"
#include "game/profile/InventoryController.h"
#include "game/ui/GameplayMenuController.h"
#include "game/ui/PauseMenuController.h"
#include "game/ui/SoundController.h"
#include "game/util/Global.h"
#include "scenes/Actors.h"
#include "scenes/Scenes.h"
#include "tests/harness/GameState.h"

namespace matchtest {

using namespace engine;
using game::BallController;
using game::GameLogic;
using game::GameType;
using game::Global;

inline constexpr float kFrame = 1.0f / 60.0f;

// A daily gift claimed just now, so that a menu a test of another feature opens offers none
// over its buttons (a first launch's offer comes a second into the menu).
inline void StoreDailyGiftClaimedNow() {
    PlayerPrefs::SetInt("CleanPreviousData", 1);
    PlayerPrefs::SetString("LastSavedCulture", Global::m_LocalCulture.Name());
    PlayerPrefs::SetInt("DailyBonusCount", 0);
    PlayerPrefs::SetString("LastPlayedDate", Global::m_LocalCulture.FormatGeneralDateTime(DateTime::Now()));
}

class MatchTest : public ::testing::Test {
protected:
    MatchTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-match-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        Storage::CloseAll(false);
        DataFolder::Set(folder);
        unsetenv("CURLSHOT_PREFS_KEY");
        Screen::SetSize(540, 960);
        Camera::SetScreenSize(540, 960);
        Random::InitState(7);
        scenes::RegisterAll(engine);
        // The flight and scoring tests shoot at an empty goal; the actors' tests put them back.
        scenes::SetOpenPitch(true);
    }
    ~MatchTest() override {
        // A menu's analytics check opens a file in the data folder on a worker thread; on a
        // loaded machine it can still be waiting when the test ends, and would fail to open
        // it once the folder is gone.
        Analytics::WaitForPendingChecks();
        Storage::CloseAll(false);
        DataFolder::Reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Loads the stadium for a game type and runs until its first level is built.
    void StartMatch(GameType type) {
        Global::m_GameType = type;
        ASSERT_TRUE(engine.LoadSceneNow(1));
        Frames(1);
        ASSERT_NE(Logic(), nullptr);
        ASSERT_TRUE(Logic()->level);
        // The goal replay stops the match's clock a while after each goal; the tests of the
        // match's own timing play on without it, the replay's own tests switch it on.
        if (game::GoalReplay* replay = game::GoalReplay::instance.Get()) replay->enabled = replays;
    }
    // Runs until the start whistle lets the player kick.
    void WaitForPlay() {
        ASSERT_TRUE(engine.RunUntil([&] { return Logic()->bCanPlay; }, 200, kFrame));
    }

    void Frames(int n) { engine.RunFrames(n, kFrame); }
    bool RunUntil(const std::function<bool()>& condition, int maxFrames) {
        return engine.RunUntil(condition, maxFrames, kFrame);
    }

    static GameLogic* Logic() { return GameLogic::instance.Get(); }
    static BallController* Ball() { return Logic() ? Logic()->m_LatestBC.Get() : nullptr; }
    static game::GameplayMenuController* Hud() { return game::GameplayMenuController::instance.Get(); }
    static game::PauseMenuController* Pause() { return game::PauseMenuController::instance.Get(); }
    static game::SoundProperties* Slot(game::SoundSlot slot) { return game::GetSoundSlot(slot); }

    // Where the ball is on the screen, in pixels.
    static Vector2 BallOnScreen() {
        const Vector3 p = Camera::Main()->WorldToScreenPoint(Ball()->GetTransform().Position());
        return {p.x, p.y};
    }

    // A fresh script, its frames counted from the next frame.
    ScriptedInput& Script() {
        auto script = std::make_shared<ScriptedInput>();
        input.AddSource(script);
        scripts.push_back(script);
        return *script;
    }
    // A straight swipe from the ball: `up` pixels up and `side` pixels to the right over
    // `frames` frames, released on the last.
    void Swipe(float up, float side, int frames, Vector2 startOffset = {}) {
        const Vector2 from = BallOnScreen() + startOffset;
        ScriptedInput& s = Script();
        s.PressOnFrame(0, from);
        for (int f = 1; f <= frames; ++f) {
            const float t = static_cast<float>(f) / static_cast<float>(frames);
            s.MoveOnFrame(f, from + Vector2{side * t, up * t});
        }
        s.ReleaseOnFrame(frames, from + Vector2{side, up});
    }

    bool replays = false;  // the goal replay, for the matches StartMatch begins
    std::filesystem::path folder;
    Engine engine;
    InputSystem input{engine};
    UiSystem ui{engine};
    LogCapture log;
    std::vector<std::shared_ptr<ScriptedInput>> scripts;
};

}  // namespace matchtest
