// Handing the result back to the platform's app: its address carries the platform's keys, so it
// goes only to an installed handler of duv://, never to a browser, and nothing the opener
// prints reaches the game's output. Stand-ins for xdg-mime and xdg-open, first on PATH, write
// down how they were called.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/AppLinkOpener.h"
#include "tests/harness/Harness.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr const char* kCompanyKey = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
constexpr const char* kGameKey = "11111111-2222-3333-4444-555555555555";

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class HandBackTest : public ::testing::Test {
protected:
    HandBackTest() {
        std::string pattern = (fs::temp_directory_path() / "curlshot-handback-XXXXXX").string();
        root = mkdtemp(pattern.data());
        fs::create_directories(root / "bin");
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", ((root / "bin").string() + ":" + savedPath).c_str(), 1);
        setenv("CURLSHOT_TEST_CALLS", (root / "calls.txt").c_str(), 1);
        // The real xdg-open prints the address it could not open; this one prints it on both.
        Script("xdg-open", "printf 'opening %s\\n' \"$1\"; printf 'no method available for opening %s\\n' \"$1\" >&2");
    }
    ~HandBackTest() override {
        setenv("PATH", savedPath.c_str(), 1);
        unsetenv("CURLSHOT_TEST_CALLS");
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // A stand-in that notes its name and arguments, one call per line, then runs `body`.
    void Script(const std::string& name, const std::string& body) {
        const fs::path file = root / "bin" / name;
        std::ofstream(file) << "#!/bin/sh\necho \"" << name << " $*\" >> \"$CURLSHOT_TEST_CALLS\"\n" << body << "\n";
        fs::permissions(file, fs::perms::owner_all);
    }
    // Runs `open` with the game's standard output and error going to a file, as a player's
    // terminal or a desktop's journal would keep them; returns what was written there.
    std::string Captured(const std::function<void()>& open) {
        std::fflush(nullptr);
        const fs::path out = root / "output.txt";
        const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int savedOut = dup(1), savedErr = dup(2);
        dup2(file, 1);
        dup2(file, 2);
        open();
        std::fflush(nullptr);
        // The opener runs on its own; wait for it to have noted its call.
        for (int i = 0; i < 300 && ReadAll(root / "calls.txt").find("xdg-open") == std::string::npos && expectOpen; ++i)
            usleep(10000);
        usleep(50000);
        dup2(savedOut, 1);
        dup2(savedErr, 2);
        close(savedOut);
        close(savedErr);
        close(file);
        return ReadAll(out);
    }
    std::string Address() const {
        return std::string("duv://duvhost?1234_abcd_") + kCompanyKey + "_" + kGameKey + "_250";
    }
    bool expectOpen = false;
    fs::path root;
    std::string savedPath;
    LogCapture log;
};

TEST_F(HandBackTest, WithoutAnInstalledAppTheAddressGoesNowhere) {
    Script("xdg-mime", "exit 0");  // asked, it names no handler
    XdgAppLinkOpener opener;
    bool opened = true;
    const std::string output = Captured([&] { opened = opener.Open(Address()); });
    EXPECT_FALSE(opened);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no tournament app is installed"));
    const std::string calls = ReadAll(root / "calls.txt");
    EXPECT_EQ(calls, "xdg-mime query default x-scheme-handler/duv\n") << "the opener is never started";
    for (const char* key : {kCompanyKey, kGameKey}) {
        EXPECT_EQ(output.find(key), std::string::npos) << output;
        EXPECT_EQ(calls.find(key), std::string::npos) << calls;
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
    }
}

TEST_F(HandBackTest, AnInstalledAppGetsTheAddressAndTheOpenersOutputIsDiscarded) {
    Script("xdg-mime", "echo duv-platform.desktop");
    expectOpen = true;
    XdgAppLinkOpener opener;
    bool opened = false;
    const std::string output = Captured([&] { opened = opener.Open(Address()); });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "handed a duv:// address to 'duv-platform.desktop'"));
    const std::string calls = ReadAll(root / "calls.txt");
    EXPECT_NE(calls.find("xdg-open " + Address() + "\n"), std::string::npos) << calls;
    for (const char* key : {kCompanyKey, kGameKey}) {
        EXPECT_EQ(output.find(key), std::string::npos) << output;
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
    }
}

TEST_F(HandBackTest, WithoutXdgMimeNothingIsOpenedEither) {
    setenv("PATH", (root / "bin").c_str(), 1);  // the stand-in opener only
    XdgAppLinkOpener opener;
    EXPECT_FALSE(opener.Open(Address()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no tournament app is installed"));
    EXPECT_FALSE(fs::exists(root / "calls.txt"));
}

}  // namespace
