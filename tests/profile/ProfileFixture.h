/*
 * Gives the profile tests a fixture that makes a unique temporary folder, closes the stores,
 * points the data folder at it and resets the game's static state; its destructor closes and
 * resets again, then deletes the folder. Restart does the closing and resetting in the middle of a
 * test, so that what is read next has to come from the files. The stores and the
 * InventoryController and Global members are shared by the whole process, so two of these tests
 * must not run at once in one process.
 */
#pragma once
// Each test gets its own data folder, fresh stores and the profile statics at their start
// values; the folder is removed afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "game/profile/InventoryController.h"
#include "game/util/Global.h"

namespace profiletest {

// The list is kept by hand: a static that a test changes and that has no line here carries over
// into the next test.
inline void ResetProfileStatics() {
    using game::InventoryController;
    InventoryController::m_PlayerData.reset();
    InventoryController::m_IsInventoryLoaded = false;
    InventoryController::m_BallsPrice.clear();
    InventoryController::m_StadiumsPrice.clear();
    InventoryController::m_ObstaclesPrice.clear();
    InventoryController::m_ObsCoins = 0;
    InventoryController::m_ObsTourHighScore = 0;
    InventoryController::m_ObsTimeHighScore = 0;
    InventoryController::m_SoundOption = true;
    game::Global::m_StartupCount = 0;
    game::Global::m_IsNewStartup = true;
    game::Global::m_LocalCulture = *engine::CultureInfo::GetCultureInfo("en-US");
    game::Global::m_AnalyticsApp.store(nullptr);
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

class DataFolderTest : public ::testing::Test {
protected:
    DataFolderTest() {
        // mkdtemp writes the folder's real name over the X characters, so it needs a writable
        // buffer and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-test-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        engine::Storage::CloseAll(false);
        engine::DataFolder::Set(folder);
        unsetenv("CURLSHOT_PREFS_KEY");
        ResetProfileStatics();
    }
    ~DataFolderTest() override {
        engine::Storage::CloseAll(false);
        engine::DataFolder::Reset();
        ResetProfileStatics();
        // With an error code remove_all reports failure instead of throwing, which in a destructor
        // would end the program.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // As if the game were started again: the stores are read back from their files.
    void Restart(bool save = true) {
        engine::Storage::CloseAll(save);
        ResetProfileStatics();
    }
    std::filesystem::path PlainFile() const { return folder / engine::Storage::kPlainFileName; }
    std::filesystem::path ProtectedFile() const { return folder / engine::Storage::kProtectedFileName; }
    // Files in the folder whose names start with the prefix.
    int CountFiles(const std::string& prefix) const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
        return n;
    }

    std::filesystem::path folder;
    // As a member it exists before the constructor's body runs, so messages logged during setup
    // are captured too.
    engine::LogCapture log;
};

}  // namespace profiletest
