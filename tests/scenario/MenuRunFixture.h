#pragma once
// A fresh game process started at the menu, as a player's launch would be: a data folder of its
// own, the statics a launch starts with, the screen size, a seeded generator and every scene.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Core.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/services/Analytics.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/UiSystem.h"
#include "game/profile/InventoryController.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"
#include "tests/harness/GameState.h"

namespace scenariotest {

inline constexpr float kFrame = 1.0f / 60.0f;

class MenuRunTest : public ::testing::Test {
protected:
    MenuRunTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-run-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        engine::Storage::CloseAll(false);
        engine::DataFolder::Set(folder);
        engine::Screen::SetSize(540, 960);
        engine::Camera::SetScreenSize(540, 960);
        engine::Random::InitState(5);
        scenes::RegisterAll(engine);
    }
    ~MenuRunTest() override {
        // The menu's analytics check writes into the folder from a worker: done before it goes.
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

}  // namespace scenariotest
