// A second launch hands its deep link to the running game over a Unix socket in a private
// folder, and the link arrives on the running game's main loop.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "engine/render/Window.h"
#include "engine/services/DeepLinkHandoff.h"
#include "tests/duv/LocalPlatform.h"
#include "tests/harness/Harness.h"

// SDL's event queue starts D-Bus, whose library keeps a buffer for the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Runs both ends of the hand-off in one process: a DeepLinkHandoff that listens, and the static
// SendToRunningGame or a raw socket that connects to the same path. Each test gets a new temporary
// folder, so no socket exists at the start and no test can meet another's listener. The listener's
// callback appends links to `received` while frames run, so a test that wants to see a link has to
// run the engine after sending it.
class HandoffTest : public harness::EngineTest {
protected:
    HandoffTest() {
        // mkdtemp overwrites the X's in place, so it needs a writable string of our own.
        std::string pattern = (fs::temp_directory_path() / "curlshot-handoff-XXXXXX").string();
        runtime = mkdtemp(pattern.data());
        // The inner folder is not made here: Listen has to create it, which lets the first test
        // check the mode it gets.
        socket = runtime / "curlshot" / "deep-link.sock";
    }
    ~HandoffTest() override {
        std::error_code ec;
        // The overload with an error code does not throw, which matters inside a destructor.
        fs::remove_all(runtime, ec);
    }
    bool Listen(DeepLinkHandoff& h) {
        return h.Listen(engine, socket, [this](const std::string& url) { received.push_back(url); });
    }
    // What a client that ignores the cap would send.
    void SendRaw(const std::string& bytes) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.c_str());
        // ASSERT_EQ returns from the enclosing function without a value, so this helper must be
        // void.
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Closing only the write side gives the listener its end of input, while recv can still
        // wait here for an answer or for the other end to close.
        shutdown(fd, SHUT_WR);
        char answer;
        (void)!recv(fd, &answer, 1, 0);
        close(fd);
    }

    fs::path runtime;
    fs::path socket;
    std::vector<std::string> received;
};

TEST_F(HandoffTest, ASecondLaunchsLinkArrivesOnTheMainLoopAndOnlyOneGameListens) {
    DeepLinkHandoff first;
    ASSERT_TRUE(Listen(first));
    struct stat st {};
    ASSERT_EQ(stat(socket.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    DeepLinkHandoff second;
    EXPECT_FALSE(Listen(second));
    EXPECT_TRUE(log.Contains("another game already takes the links"));

    const std::string url = "curlshot://open?deep_link_value=1234_abcd";
    ASSERT_EQ(DeepLinkHandoff::SendToRunningGame(socket, url), HandOff::Taken);
    EXPECT_TRUE(received.empty());  // not on the listener's thread
    ASSERT_TRUE(duvtest::RunUntilReal(engine, [&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{url});
}

TEST_F(HandoffTest, ALinkOverTheCapIsDroppedAndNoGameMeansNoHandOff) {
    EXPECT_EQ(DeepLinkHandoff::SendToRunningGame(socket, "curlshot://open?deep_link_value=1_a"), HandOff::NoGame);
    {
        DeepLinkHandoff game;
        ASSERT_TRUE(Listen(game));
        EXPECT_EQ(DeepLinkHandoff::SendToRunningGame(socket, std::string(5000, 'a')), HandOff::Refused);
        SendRaw(std::string(5000, 'a'));
        ASSERT_TRUE(duvtest::RunUntilReal(engine, [&] { return log.Contains("bytes from a later launch was dropped"); }));
        EXPECT_TRUE(received.empty());
    }
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_EQ(DeepLinkHandoff::SendToRunningGame(socket, "curlshot://open?deep_link_value=1_a"), HandOff::NoGame);
}

// A game that ends without its destructors stops listening first: the socket goes, and what
// it closed is not closed again later, where another listener may hold those descriptors now.
TEST_F(HandoffTest, AGameThatStopsEarlyLeavesNoSocketAndClosesNothingTwice) {
    const std::string url = "curlshot://open?deep_link_value=1_a";
    auto first = std::make_unique<DeepLinkHandoff>();
    ASSERT_TRUE(Listen(*first));
    first->Stop();
    EXPECT_FALSE(first->Listening());
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_EQ(DeepLinkHandoff::SendToRunningGame(socket, url), HandOff::NoGame);
    {
        DeepLinkHandoff second;  // may be handed the descriptors `first` closed
        ASSERT_TRUE(Listen(second));
        first->Stop();  // a second stop is nothing
        first.reset();  // nor is the destructor after a stop
        ASSERT_EQ(DeepLinkHandoff::SendToRunningGame(socket, url), HandOff::Taken);
        ASSERT_TRUE(duvtest::RunUntilReal(engine, [&] { return !received.empty(); }));
    }
    EXPECT_EQ(received, std::vector<std::string>{url});
    EXPECT_FALSE(fs::exists(socket));
}

TEST_F(HandoffTest, AFolderOthersCanEnterIsNotUsedButASocketLeftByACrashIs) {
    fs::create_directories(socket.parent_path());
    chmod(socket.parent_path().c_str(), 0755);
    DeepLinkHandoff open;
    EXPECT_FALSE(Listen(open));
    EXPECT_TRUE(log.Contains("is not a private folder of this user"));

    chmod(socket.parent_path().c_str(), 0700);
    {
        // A socket file nobody listens on any more.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    DeepLinkHandoff game;
    EXPECT_TRUE(Listen(game));
    EXPECT_EQ(DeepLinkHandoff::SendToRunningGame(socket, "curlshot://open?deep_link_value=1_a"), HandOff::Taken);
}

// A peer that connects and then sends a byte now and then, or nothing at all, is dropped when
// its second is up; meanwhile the game serves the others, so a later launch still gets through.
TEST_F(HandoffTest, SlowOrSilentPeersHoldUpNoLaterLaunch) {
    DeepLinkHandoff game;
    ASSERT_TRUE(Listen(game));
    std::vector<int> stuck;
    // More than the game serves at once: the rest wait in the socket's queue.
    for (int i = 0; i < DeepLinkHandoff::kMaxPeers + 4; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.c_str());
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        (void)!send(fd, "l", 1, MSG_NOSIGNAL);
        stuck.push_back(fd);
    }
    const std::string url = "curlshot://open?deep_link_value=77_xyz";
    EXPECT_EQ(DeepLinkHandoff::SendToRunningGame(socket, url), HandOff::Taken);
    ASSERT_TRUE(duvtest::RunUntilReal(engine, [&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{url});
    ASSERT_TRUE(duvtest::RunUntilReal(engine, [&] { return log.Count("within a second; dropped") >= 1; }));
    // A stuck peer gets no answer, only the end of the connection.
    char answer = 0;
    EXPECT_EQ(recv(stuck[0], &answer, 1, 0), 0);
    for (int fd : stuck) close(fd);
}

TEST_F(HandoffTest, APlainLaunchBringsForwardOnlyTheGameOnItsOwnDataFolder) {
    const fs::path data = runtime / "data";
    fs::create_directories(data);
    int raised = 0;
    std::atomic<int> woken{0};
    DeepLinkHandoff game;
    game.SetWake([&] { ++woken; });
    ASSERT_TRUE(game.Listen(
        engine, socket, [this](const std::string& url) { received.push_back(url); }, [&] { ++raised; }, data));
    EXPECT_EQ(DeepLinkHandoff::AskToComeForward(socket, data / "." / ""), HandOff::Taken);
    EXPECT_EQ(raised, 0) << "on the main loop, not the listener's thread";
    EXPECT_EQ(woken, 1) << "the listener wakes the main loop before it answers";
    ASSERT_TRUE(duvtest::RunUntilReal(engine, [&] { return raised == 1; }));
    EXPECT_EQ(DeepLinkHandoff::AskToComeForward(socket, runtime / "another"), HandOff::OtherGame);
    EXPECT_EQ(woken, 1) << "another game's request wakes nothing";
    SendRaw("quit\nnow");
    ASSERT_TRUE(duvtest::RunUntilReal(engine, [&] { return log.Contains("a message of an unknown kind"); }));
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(received.empty());
}

// The request reaches the window through its event queue, from the listener's thread: a game
// asleep in that queue while minimised wakes up for it.
TEST(RaiseRequest, IsAnEventOfTheWindowsQueueFromAnyThread) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    std::thread([] { Window::RequestRaise(); }).join();
    SDL_Event e{};
    bool seen = false;
    while (SDL_PollEvent(&e)) seen = seen || Window::IsRaiseRequest(e);
    EXPECT_TRUE(seen);
    e.type = SDL_KEYDOWN;
    EXPECT_FALSE(Window::IsRaiseRequest(e));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(HandoffTest, AGameThatTakesNoWindowRequestsSaysItIsAnotherGame) {
    DeepLinkHandoff game;
    ASSERT_TRUE(Listen(game));
    EXPECT_EQ(DeepLinkHandoff::AskToComeForward(socket, runtime), HandOff::OtherGame);
}

}  // namespace
