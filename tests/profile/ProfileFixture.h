#pragma once
// Each test gets its own data folder and fresh stores (the harness puts the profile statics
// back to their start values); the folder is removed afterwards.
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
#include "tests/harness/GameState.h"

namespace profiletest {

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
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-test-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        engine::Storage::CloseAll(false);
        engine::DataFolder::Set(folder);
        unsetenv("CURLSHOT_PREFS_KEY");
    }
    ~DataFolderTest() override {
        engine::Storage::CloseAll(false);
        engine::DataFolder::Reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // As if the game were started again: the stores are read back from their files.
    void Restart(bool save = true) { harness::RestartGame(save); }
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
