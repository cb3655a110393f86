#pragma once
// One game per desktop session takes the deep links: a running game listens on a Unix socket
// in $XDG_RUNTIME_DIR/curlshot/ (a folder of the user's own, 0700), and a later launch hands
// its message over and exits instead of opening a second window: a link to play, or, for a
// plain launch on the data folder the running game uses, "come forward" (the menu entry
// clicked again raises the game's window). The listener accepts only peers of its own user id,
// at most kMaxDeepLinkBytes per link, and never waits on a peer: it serves several at once,
// each within a deadline of its own, so a slow or stuck one cannot hold up a later launch.
// What arrives reaches the game on the main loop.
//
// A message is its kind, a line feed and its text ("link\n<url>", "raise\n<data folder>"),
// then the end of the sender's writing; the game answers one byte: 'k' taken, 'n' not for
// this game (another data folder).
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace engine {

class Engine;

enum class HandOff {
    Taken,      // the running game has it
    NoGame,     // no game listens there (none runs, or it runs without a window)
    OtherGame,  // a game listens, but it plays on another data folder
    NoAnswer,   // a game listens but did not take it in time
    Refused,    // the game dropped it unread (a link over the cap)
};

class DeepLinkHandoff {
public:
    // How long a peer may take to send its message before it is dropped.
    static constexpr std::chrono::milliseconds kPeerDeadline{1000};
    // How long a later launch waits for the running game's answer: enough for the game to get
    // through a queue of peers that each used up their deadline.
    static constexpr std::chrono::milliseconds kSendDeadline{3000};
    // Peers served at once; more wait in the socket's queue.
    static constexpr int kMaxPeers = 16;

    DeepLinkHandoff() = default;
    ~DeepLinkHandoff();
    DeepLinkHandoff(const DeepLinkHandoff&) = delete;
    DeepLinkHandoff& operator=(const DeepLinkHandoff&) = delete;

    // $XDG_RUNTIME_DIR/curlshot/deep-link.sock; empty (logged) without a usable runtime folder.
    static std::filesystem::path DefaultSocketPath();

    // Hands `url` to the game listening at `socket`.
    static HandOff SendToRunningGame(const std::filesystem::path& socket, const std::string& url);
    // Asks the game listening at `socket` to raise its window, if it plays on `dataFolder`.
    static HandOff AskToComeForward(const std::filesystem::path& socket, const std::filesystem::path& dataFolder);

    // Listens at `socket` until destroyed; `onLink` and `onComeForward` run on `engine`'s main
    // loop, which must outlive this. Only a "come forward" for `dataFolder` is taken. False
    // (logged) when the folder is not the user's own and private, another game already
    // listens there, or the socket cannot be made.
    bool Listen(Engine& engine, const std::filesystem::path& socket, std::function<void(const std::string&)> onLink,
                std::function<void()> onComeForward = {}, const std::filesystem::path& dataFolder = {});
    bool Listening() const { return listenFd_ >= 0; }
    // Stops listening and takes the socket away; as the destructor does, and earlier for a
    // process that ends without destroying this.
    void Stop();
    // Runs on the listener's own thread each time a link or a "come forward" was taken, before
    // the main loop gets it: to wake a game that sleeps in its window's queue while minimised.
    // Set before Listen.
    void SetWake(std::function<void()> wake) { wakeOnTake_ = std::move(wake); }

private:
    struct Peer;
    void Serve();
    // The answer for one whole message ('k' or 'n'), or 0 to drop it without one.
    char Take(const std::string& message);

    Engine* engine_ = nullptr;
    std::filesystem::path path_;
    std::filesystem::path dataFolder_;
    std::function<void(const std::string&)> onLink_;
    std::function<void()> onComeForward_;
    std::function<void()> wakeOnTake_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace engine
