// The program and its data folder, as a player or a script sees them: a second copy on a
// folder in use stops with a clear message, and a headless run whose progress could not be
// saved does not pass for a good one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/DeepLinkHandoff.h"
#include "engine/core/Core.h"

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
