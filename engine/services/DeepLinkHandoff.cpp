/*
 * Passes a link from a second process to a running one over a Unix stream socket. The sender
 * writes the link, closes its writing side to mark the end, and waits for a one-byte answer. The
 * listener runs one thread that polls the socket and a wake pipe, takes one connection at a time
 * and posts the link to the engine. Listen fills the shared fields before it starts that thread,
 * and the destructor joins the thread before it closes the descriptors.
 */
#include "engine/services/DeepLinkHandoff.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/DeepLinkUrl.h"

namespace engine {

namespace {

bool MakeAddress(const std::filesystem::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The terminating NUL must fit as well, so a path exactly as long as sun_path is refused
    // instead of being cut to a different name.
    if (text.empty() || text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

void SetTimeout(int fd, int seconds) {
    timeval tv{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The folder exists (made 0700 if it did not), is a real folder, not a link, owned by this user
// and closed to everyone else.
bool PrivateFolder(const std::filesystem::path& folder) {
    // Only the last folder is made, so its parent must exist. EEXIST is no failure here: whatever
    // already has the name goes through the checks below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Log::Warning("Deep links: cannot make the folder " + Log::Quote(folder.string()) + ": " + std::strerror(errno));
        return false;
    }
    struct stat st {};
    // lstat looks at a link itself, not its target, so a symbolic link fails S_ISDIR. The mask 077
    // covers the group and other bits: mode 0750 leaves 050 and is refused.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        Log::Warning("Deep links: " + Log::Quote(folder.string()) +
                     " is not a private folder of this user; links from other launches are not taken");
        return false;
    }
    return true;
}

int Connect(const std::filesystem::path& socket) {
    sockaddr_un address;
    if (!MakeAddress(socket, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Fails when nobody listens, even if the socket file still exists; Listen relies on that to
    // tell a leftover socket from a live one. On success the caller owns the descriptor.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a peer that has
        // gone away into an error return; otherwise SIGPIPE would by default end the process.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::filesystem::path DeepLinkHandoff::DefaultSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is treated like a missing one. The empty path returned makes both
    // SendToRunningGame and Listen give false.
    if (!runtime || runtime[0] != '/') {
        Log::Info("Deep links: no XDG_RUNTIME_DIR, so links of later launches are not handed over");
        return {};
    }
    return std::filesystem::path(runtime) / "curlshot" / "deep-link.sock";
}

bool DeepLinkHandoff::SendToRunningGame(const std::filesystem::path& socket, const std::string& url) {
    if (socket.empty() || url.size() > kMaxDeepLinkBytes) return false;
    const int fd = Connect(socket);
    if (fd < 0) return false;
    SetTimeout(fd, 2);
    // The listener reads until end of stream, so without this shutdown it would wait for more
    // until its timeout and drop the link.
    bool taken = WriteAll(fd, url.data(), url.size()) && shutdown(fd, SHUT_WR) == 0;
    char answer = 0;
    // Only the answer byte counts as taken; a timeout or a connection closed without it gives
    // false.
    taken = taken && recv(fd, &answer, 1, 0) == 1 && answer == 'k';
    close(fd);
    return taken;
}

bool DeepLinkHandoff::Listen(Engine& engine, const std::filesystem::path& socket,
                             std::function<void(const std::string&)> onLink) {
    if (Listening() || socket.empty()) return false;
    if (!PrivateFolder(socket.parent_path())) return false;
    sockaddr_un address;
    if (!MakeAddress(socket, address)) {
        Log::Warning("Deep links: the socket path " + Log::Quote(socket.string()) + " is too long");
        return false;
    }
    // A socket left behind by a game that crashed is removed; a live one means another game
    // takes the links.
    struct stat st {};
    if (lstat(socket.c_str(), &st) == 0) {
        // This probe connects and closes without sending; the TakeOne at the other end sees an
        // empty link and ignores it.
        if (const int other = Connect(socket); other >= 0) {
            close(other);
            Log::Info("Deep links: another game already takes the links of later launches");
            return false;
        }
        if (!S_ISSOCK(st.st_mode)) {
            Log::Warning("Deep links: " + Log::Quote(socket.string()) + " is not a socket; left alone");
            return false;
        }
        unlink(socket.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
        pipe2(wake_, O_CLOEXEC) != 0) {
        Log::Warning("Deep links: cannot listen at " + Log::Quote(socket.string()) + ": " + std::strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    chmod(socket.c_str(), 0600);
    // The thread reads these fields without a lock, so they are all set before it starts.
    // listenFd_ also makes Listening() true, so after a failed Listen the destructor has nothing
    // to undo.
    engine_ = &engine;
    path_ = socket;
    onLink_ = std::move(onLink);
    listenFd_ = fd;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

DeepLinkHandoff::~DeepLinkHandoff() {
    if (!Listening()) return;
    const char stop = 's';
    (void)!write(wake_[1], &stop, 1);
    // The byte in the pipe ends the poll, and the join waits for a connection still being read.
    // Closing the descriptors earlier could leave the thread using numbers already given to other
    // files.
    if (thread_.joinable()) thread_.join();
    close(listenFd_);
    close(wake_[0]);
    close(wake_[1]);
    unlink(path_.c_str());
}

void DeepLinkHandoff::Serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake pipe is looked at first, so a stop wins over connections still waiting.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        TakeOne(fd);
        close(fd);
    }
}

void DeepLinkHandoff::TakeOne(int fd) {
    Engine& engine = *engine_;
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies the peer's user id, so the sender cannot simply claim one in its data.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) {
        engine.Post([] { Log::Warning("Deep links: a link from another user was refused"); });
        return;
    }
    // Connections are served one after another on this thread, so a silent peer must not hold up
    // the next link or the destructor's join for good.
    SetTimeout(fd, 1);
    std::string url;
    char buffer[1024];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            engine.Post([] { Log::Warning("Deep links: a later launch did not finish sending its link; dropped"); });
            return;
        }
        if (n == 0) break;
        url.append(buffer, static_cast<std::size_t>(n));
        // Checked after every read, so the buffer holds at most 4096 + 1024 bytes before an
        // overlong link is dropped. The sender then gets no answer byte and reports false.
        if (url.size() > kMaxDeepLinkBytes) {
            engine.Post([] {
                Log::Warning("Deep links: a link of more than " + std::to_string(kMaxDeepLinkBytes) +
                             " bytes from a later launch was dropped");
            });
            return;
        }
    }
    // Another game's check whether this one listens: it sends nothing.
    if (url.empty()) return;
    // The answer means the link has arrived whole, not that the handler has run.
    const char taken = 'k';
    (void)!send(fd, &taken, 1, MSG_NOSIGNAL);
    // The handler is copied and the link moved into the task, so it uses nothing of this object
    // when it runs later.
    engine.Post([handler = onLink_, url = std::move(url)] { handler(url); });
}

}  // namespace engine
