// The program and its data folder, as a player or a script sees them: a second copy on a
// folder in use stops with a clear message, and a headless run whose progress could not be
// saved does not pass for a good one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/DeepLinkHandoff.h"
#include "engine/core/Core.h"
#include "engine/render/Window.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class DataFolderRunTest : public ::testing::Test {
protected:
    DataFolderRunTest() {
        std::string pattern = (fs::temp_directory_path() / "curlshot-folder-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        data = folder / "data";
        fs::create_directory(data);
    }
    ~DataFolderRunTest() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    struct Ran {
        int status = -1;
        std::string output;  // stdout and stderr together
    };
    // A short headless run on the data folder (or the arguments given, then the folder unless
    // they name one).
    Ran Run(std::vector<std::string> all = {CURLSHOT_PROGRAM, "--headless", "--frames", "30"}) {
        if (std::find(all.begin(), all.end(), "--data-dir") == all.end())
            all.insert(all.end(), {"--data-dir", data.string()});
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string log = (folder / "output.txt").string();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        pid_t child = 0;
        Ran ran;
        if (posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            if (waitpid(child, &status, 0) == child && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
        }
        posix_spawn_file_actions_destroy(&files);
        std::ifstream in(log, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ran.output = text.str();
        return ran;
    }

    fs::path folder, data;
};

TEST_F(DataFolderRunTest, ASecondCopyOnAFolderInUseSaysSoAndStops) {
    // The first copy, as far as the lock goes.
    const int fd = ::open((data / "curlshot.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::write(fd, "4242\n", 5), 5);

    const Ran second = Run();
    EXPECT_EQ(second.status, 3);
    EXPECT_NE(second.output.find("curlshot: Another copy of Curlshot (process 4242) is using the data folder " +
                                 data.string() + ". Close it first"),
              std::string::npos)
        << second.output;
    // It stopped before touching anything.
    EXPECT_FALSE(fs::exists(data / "protected.db"));
    EXPECT_FALSE(fs::exists(data / "protected.key"));

    ::close(fd);
    const Ran alone = Run();
    EXPECT_EQ(alone.status, 0) << alone.output;
    EXPECT_TRUE(fs::exists(data / "protected.db"));
}

TEST_F(DataFolderRunTest, AHeadlessRunWhoseLastSaveFailedExitsWithAnError) {
    ASSERT_EQ(Run().status, 0);  // a profile on disk
    // The protected store cannot be opened this time (its log is a folder): the session's
    // progress stays in memory and is lost at the end.
    fs::create_directory(data / "protected.db-wal");
    const Ran ran = Run();
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.output.find("curlshot: progress could not be saved"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("values are kept for this session only"), std::string::npos) << ran.output;
}

// The renderer's lighter path is the flag's for the run, whatever the driver's name says; a
// value it does not know stops the launch before anything opens.
TEST_F(DataFolderRunTest, TheSoftwareGlFlagSetsTheRenderersPathForTheRunAndAnUnknownValueIsRefused) {
    const Ran refused = Run({CURLSHOT_PROGRAM, "--headless", "--frames", "1", "--software-gl", "maybe"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("--software-gl wants auto, on or off, not 'maybe'"), std::string::npos) << refused.output;
    if (!engine::Window::DisplayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    // A sanitizer build's leak check cannot tell the GL driver's buffers from ours once the
    // window has closed and unloaded the driver; the game's own code is checked headless.
    const char* was = std::getenv("ASAN_OPTIONS");
    const std::string saved = was ? was : "";
    setenv("ASAN_OPTIONS", (saved + ":detect_leaks=0").c_str(), 1);
    const Ran on = Run({CURLSHOT_PROGRAM, "--frames", "2", "--software-gl", "on"});
    const Ran off = Run({CURLSHOT_PROGRAM, "--frames", "2", "--software-gl", "off"});
    if (was)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    EXPECT_EQ(on.status, 0) << on.output;
    EXPECT_NE(on.output.find("software GL"), std::string::npos) << on.output;
    EXPECT_EQ(off.status, 0) << off.output;
    EXPECT_EQ(off.output.find("software GL"), std::string::npos) << off.output;
}

// The score the bot's last shot line gives ("... (score N)"), -1 without one.
int LastScore(const std::string& output) {
    const std::size_t at = output.rfind("(score ");
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 7);
}

// A run ended with the match-end panel open pays its plain reward and saves it, whether the run
// ran out of frames or was stopped by a signal (a log-out, Ctrl+C in a terminal).
TEST_F(DataFolderRunTest, ARunEndedOnTheMatchEndPanelPaysItsRewardAndSavesWhetherByItsFramesOrASignal) {
    const std::vector<std::string> match = {CURLSHOT_PROGRAM, "--headless", "--scene", "1", "--game-type",
                                            "Tournament", "--autoplay", "--seed", "7", "--frame-time", "0.05"};
    const auto coins = [&] {
        const fs::path report = folder / "report.json";
        if (Run({CURLSHOT_PROGRAM, "--headless", "--frames", "1", "--report", report.string()}).status != 0) return -1;
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        const std::string json = text.str();
        const std::size_t at = json.find("\"coins\": ");
        return at == std::string::npos ? -1 : std::atoi(json.c_str() + at + 9);
    };

    std::vector<std::string> byFrames = match;
    byFrames.insert(byFrames.end(), {"--frames", "1500"});  // 75 s: the match is over
    const Ran ran = Run(byFrames);
    ASSERT_EQ(ran.status, 0) << ran.output;
    const int score = LastScore(ran.output);
    ASSERT_GT(score, 0) << ran.output;
    EXPECT_EQ(coins(), score);

    // The same match again, stopped by SIGTERM once its panel is up.
    std::vector<std::string> all = match;
    all.insert(all.end(), {"--frames", "100000000", "--data-dir", data.string()});
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = (folder / "signalled.txt").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    const auto output = [&] {
        std::ifstream in(log, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // The last ball's line; the panel opens two game seconds later, a few milliseconds of a
    // headless run, so half a second is plenty even on a loaded machine.
    for (int i = 0; i < 600 && output().find("shot 5 ") == std::string::npos; ++i) usleep(50 * 1000);
    usleep(500 * 1000);
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the signal ends the run through its ordinary way out";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string said = output();
    EXPECT_NE(said.find("Asked to quit by a signal"), std::string::npos) << said;
    EXPECT_EQ(LastScore(said), score) << said;
    EXPECT_EQ(coins(), 2 * score) << "paid again for the second match";
}

// A link opened while the game runs starts a second launch on the same data folder: it hands the
// link to the running game and ends, instead of stopping at the folder that game holds.
class SecondLaunchTest : public DataFolderRunTest {
protected:
    SecondLaunchTest() {
        std::string pattern = (fs::temp_directory_path() / "curlshot-runtime-XXXXXX").string();
        runtime = mkdtemp(pattern.data());
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved = old;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~SecondLaunchTest() override {
        if (saved.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        std::error_code ec;
        fs::remove_all(runtime, ec);
    }
    engine::Engine engine;
    fs::path runtime;
    std::string saved;
};

TEST_F(SecondLaunchTest, ALinkHandedToTheRunningGameIsNotStoppedByItsFolderLock) {
    const int fd = ::open((data / "curlshot.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    std::vector<std::string> links;
    engine::DeepLinkHandoff game;
    ASSERT_TRUE(game.Listen(engine, engine::DeepLinkHandoff::DefaultSocketPath(),
                            [&](const std::string& url) { links.push_back(url); }));

    const std::string url = "curlshot://open?deep_link_value=1234_abcd";
    const Ran second = Run({CURLSHOT_PROGRAM, "--frames", "30", "--deep-link", url});
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("handed to the game already running"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("Another copy"), std::string::npos) << second.output;
    // The listener's thread posts the link once it has read it, which may be just after the
    // second launch has ended: frames run until it arrives, for a few seconds at most.
    for (int i = 0; i < 300 && links.empty(); ++i) {
        engine.RunFrames(1, 1.0f / 60.0f);
        if (links.empty()) ::usleep(10000);
    }
    EXPECT_EQ(links, std::vector<std::string>{url});
    ::close(fd);
}

// The menu entry clicked again while the game is open: the open game comes forward, and the
// second launch ends at once with success, without a message box.
TEST_F(SecondLaunchTest, APlainSecondLaunchBringsTheRunningGameForwardAndEnds) {
    const int fd = ::open((data / "curlshot.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    int raised = 0;
    engine::DeepLinkHandoff game;
    ASSERT_TRUE(game.Listen(
        engine, engine::DeepLinkHandoff::DefaultSocketPath(), [](const std::string&) {}, [&] { ++raised; }, data));

    // As the menu entry starts it (Exec=curlshot --deep-link %u, with no link to give), and by hand.
    for (const std::vector<std::string>& launch :
         {std::vector<std::string>{CURLSHOT_PROGRAM, "--data-dir", data.string(), "--deep-link"},
          std::vector<std::string>{CURLSHOT_PROGRAM}}) {
        const Ran second = Run(launch);
        EXPECT_EQ(second.status, 0) << second.output;
        EXPECT_NE(second.output.find("came forward"), std::string::npos) << second.output;
        EXPECT_EQ(second.output.find("Another copy"), std::string::npos) << second.output;
    }
    for (int i = 0; i < 300 && raised < 2; ++i) {
        engine.RunFrames(1, 1.0f / 60.0f);
        if (raised < 2) ::usleep(10000);
    }
    EXPECT_EQ(raised, 2);
    ::close(fd);
}

// A socket that takes connections but never answers (a game whose listener is stuck, or
// something else in its place): the launch says the link was not handed over and ends.
TEST_F(SecondLaunchTest, ALaunchWhoseLinkNobodyTakesSaysSoAndEnds) {
    const fs::path socket = engine::DeepLinkHandoff::DefaultSocketPath();
    fs::create_directories(socket.parent_path());
    fs::permissions(socket.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    const Ran second = Run({CURLSHOT_PROGRAM, "--frames", "30", "--deep-link", "curlshot://open?deep_link_value=1_a"});
    EXPECT_EQ(second.status, 4) << second.output;
    EXPECT_NE(second.output.find("but did not take the deep link within 3 seconds"), std::string::npos)
        << second.output;
    EXPECT_FALSE(fs::exists(data / "protected.db")) << "it ended before playing";
    ::close(listener);
}

}  // namespace
