// The game finds its shipped data from where the program is, never from where it was built:
// share/games/curlshot beside the program's folder (an installation, the build tree), unless
// CURLSHOT_DATA_PATH names a folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameData.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::GameData;

class GameDataTest : public ::testing::Test {
protected:
    GameDataTest() {
        std::string pattern = (fs::temp_directory_path() / "curlshot-gamedata-XXXXXX").string();
        root = fs::canonical(mkdtemp(pattern.data()));
    }
    ~GameDataTest() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // A stand-in for the installed program: only its place matters.
    fs::path Program(const std::string& relative) {
        const fs::path p = root / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "#!/bin/sh\n";
        return p;
    }
    fs::path root;
    engine::LogCapture log;
};

TEST_F(GameDataTest, TheOverrideThenShareBesideTheProgram) {
    struct Case {
        const char* what;
        std::vector<const char*> folders;
        const char* program;  // empty: the program's path is unknown
        std::optional<const char*> override;
        const char* expected;  // empty: no folder at all
        bool found;
        const char* warning;  // empty: no warning
    } cases[] = {
        // clang-format off
        {"installed under a prefix", {"usr/share/games/curlshot"}, "usr/games/curlshot", std::nullopt,
         "usr/share/games/curlshot", true, ""},
        {"nothing beside the program: the expected place, and a warning", {}, "usr/games/curlshot", std::nullopt,
         "usr/share/games/curlshot", false, "the game runs on its built-in values. Set CURLSHOT_DATA_PATH"},
        {"the override wins", {"usr/share/games/curlshot", "tuning/mine"}, "usr/games/curlshot", "tuning/mine",
         "tuning/mine", true, ""},
        {"an override naming nothing is passed over", {"usr/share/games/curlshot"}, "usr/games/curlshot", "tuning/gone",
         "usr/share/games/curlshot", true, "CURLSHOT_DATA_PATH names"},
        {"an override naming a file is passed over", {"usr/share/games/curlshot"}, "usr/games/curlshot", "usr/games/curlshot",
         "usr/share/games/curlshot", true, "which is not a folder"},
        {"a program of unknown place and no override", {"usr/share/games/curlshot"}, "", std::nullopt,
         "", false, "looked in nowhere"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        fs::create_directories(root);
        for (const char* folder : c.folders) fs::create_directories(root / folder);
        const fs::path program = *c.program ? Program(c.program) : fs::path();
        std::optional<fs::path> override;
        if (c.override) override = root / *c.override;
        log.Clear();

        const GameData::Found f = GameData::Find(override, program);
        EXPECT_EQ(f.found, c.found);
        EXPECT_EQ(f.folder, *c.expected ? root / c.expected : fs::path());
        if (*c.warning) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning));
        } else {
            EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
        }
    }
}

TEST_F(GameDataTest, ASymlinkToTheProgramFindsTheDataOfItsInstallation) {
    const fs::path real = Program("opt/curlshot/games/curlshot");
    fs::create_directories(root / "opt/curlshot/share/games/curlshot");
    fs::create_directories(root / "home/player/.local/bin");
    fs::create_symlink(real, root / "home/player/.local/bin/curlshot");

    const GameData::Found f = GameData::Find(std::nullopt, root / "home/player/.local/bin/curlshot");
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.folder, root / "opt/curlshot/share/games/curlshot");
}

// The build tree lays out its copy of data/ as an installation does, so the test programs
// find it by the same rule as the installed game.
TEST_F(GameDataTest, TheBuildTreesProgramsFindTheShippedData) {
    EXPECT_EQ(GameData::ProgramPath().filename(), "test_core");
    ASSERT_TRUE(GameData::Current().found) << GameData::Folder();
    EXPECT_EQ(GameData::Folder(), (GameData::ProgramPath().parent_path() / "../share/games/curlshot").lexically_normal());
    for (const char* file : {"match.json", "prices.json", "settings.json"})
        EXPECT_TRUE(fs::is_regular_file(GameData::File(file))) << file;
}

}  // namespace
