#pragma once
// One game per desktop session takes the deep links: a running game listens on a Unix socket
// in $XDG_RUNTIME_DIR/curlshot/ (a folder of the user's own, 0700), and a second launch with a
// link hands the link over and exits instead of opening a second window. The listener accepts
// only peers of its own user id and at most kMaxDeepLinkBytes per link; each link reaches the
// game on the main loop.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace engine {

class Engine;

class DeepLinkHandoff {
public:
    DeepLinkHandoff() = default;
    ~DeepLinkHandoff();
    DeepLinkHandoff(const DeepLinkHandoff&) = delete;
    DeepLinkHandoff& operator=(const DeepLinkHandoff&) = delete;

    // $XDG_RUNTIME_DIR/curlshot/deep-link.sock; empty (logged) without a usable runtime folder.
    static std::filesystem::path DefaultSocketPath();

    // Hands `url` to the game listening at `socket`; true once that game has taken it.
    static bool SendToRunningGame(const std::filesystem::path& socket, const std::string& url);

    // Listens at `socket` until destroyed; `onLink` runs on `engine`'s main loop, which must
    // outlive this. False (logged) when the folder is not the user's own and private, another
    // game already listens there, or the socket cannot be made.
    bool Listen(Engine& engine, const std::filesystem::path& socket, std::function<void(const std::string&)> onLink);
    bool Listening() const { return listenFd_ >= 0; }

private:
    void Serve();
    void TakeOne(int fd);

    Engine* engine_ = nullptr;
    std::filesystem::path path_;
    std::function<void(const std::string&)> onLink_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace engine
