/*
 * Carries a short message from a later launch to the running game over a Unix stream socket. The
 * sender connects, writes, shuts its writing half and waits for a one-byte answer, all against one
 * deadline. On the other side a single thread polls a wake pipe, the listening socket and the
 * connected peers, and treats a peer's end of stream as the end of its message. The link and raise
 * handlers are posted to the engine, not run on that thread. The thread reads the fields without a
 * lock, so they have to be set before it starts and stay unchanged until Stop has joined it.
 */
#include "engine/services/DeepLinkHandoff.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/DeepLinkUrl.h"

namespace engine {

namespace {

bool MakeAddress(const std::filesystem::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // sun_path is a small fixed array that must also hold the terminating zero, so a path of
    // exactly its size is already too long. The copy below takes that zero along.
    if (text.empty() || text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// The folder exists (made 0700 if it did not), is a real folder, not a link, owned by this user
// and closed to everyone else.
bool PrivateFolder(const std::filesystem::path& folder) {
    // mkdir makes only the last folder, so its parent must exist. EEXIST is no failure here; the
    // checks below decide whether what is there will do.
    FAIL_IF_V(mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST, false, Warning,
              "Deep links: cannot make the folder " + Log::Quote(folder.string()) + ": " + std::strerror(errno));
    struct stat st {};
    // lstat looks at a link itself, where stat would follow it. Any group or other permission bit
    // fails the mask: a folder of mode 0750 leaves 050.
    FAIL_IF_V(
        lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0,
        false, Warning,
        "Deep links: " + Log::Quote(folder.string()) +
            " is not a private folder of this user; links from other launches are not taken");
    return true;
}

// A blocking connection, for the listener's check whether another game listens.
int Connect(const std::filesystem::path& socket) {
    sockaddr_un address;
    if (!MakeAddress(socket, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // On success the caller owns the descriptor and has to close it; -1 means that nothing could
    // be reached.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

using SteadyClock = std::chrono::steady_clock;

int MillisecondsLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    // Clamped to 0 because poll takes a negative timeout as "wait forever", which would turn a
    // missed deadline into a hang.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, SteadyClock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is worked out anew on each round, so signals cannot stretch the wait. An
        // error or a hang-up on the socket also counts as ready; the caller's next send or recv
        // then reports it.
        const int n = poll(&p, 1, MillisecondsLeft(deadline));
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

// The longest message: its kind and a link at the cap, or a folder's path.
constexpr std::size_t kMaxMessageBytes = kMaxDeepLinkBytes + 16;

HandOff Send(const std::filesystem::path& socket, const std::string& message) {
    sockaddr_un address;
    if (socket.empty() || !MakeAddress(socket, address)) return HandOff::NoGame;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return HandOff::NoGame;
    // One deadline covers connecting, sending and waiting for the answer together.
    const SteadyClock::time_point deadline = SteadyClock::now() + DeepLinkHandoff::kSendDeadline;
    // Every return after the socket is made goes through here, so the descriptor is closed exactly
    // once.
    auto done = [fd](HandOff result) {
        close(fd);
        return result;
    };
    // A full queue of peers answers EAGAIN: the game serves them within their deadlines.
    while (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        // Any other error, such as no socket file or nobody listening on it, means there is no
        // game to hand over to.
        if (errno != EAGAIN) return done(HandOff::NoGame);
        if (SteadyClock::now() >= deadline) return done(HandOff::NoAnswer);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL turns a connection closed by the game into an error; a SIGPIPE would by
        // default end this process. send may take only part of the message, so `sent` marks where
        // to go on.
        const ssize_t n = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, deadline)) return done(HandOff::NoAnswer);
        } else {
            return done(HandOff::NoAnswer);
        }
    }
    // The end of writing is what marks the message as whole. Without it Serve would keep waiting
    // for more and drop the message at the peer's deadline.
    shutdown(fd, SHUT_WR);
    for (;;) {
        char answer = 0;
        const ssize_t n = recv(fd, &answer, 1, 0);
        if (n == 1)
            return done(answer == 'k' ? HandOff::Taken : answer == 'n' ? HandOff::OtherGame : HandOff::NoAnswer);
        if (n == 0) return done(HandOff::Refused);  // closed without a word: it dropped the message
        if (errno == EINTR) continue;
        if (errno != EAGAIN || !WaitFor(fd, POLLIN, deadline)) return done(HandOff::NoAnswer);
    }
}

// Both the listener's data folder and the one in a "raise" message go through here, so two
// spellings of a folder, or a path through a link, compare equal. When the file system cannot
// resolve the path, only its text is tidied.
std::filesystem::path SameFolderForm(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path form = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder.lexically_normal() : form;
}

}  // namespace

std::filesystem::path DeepLinkHandoff::DefaultSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    FAIL_IF_V(!runtime || runtime[0] != '/', {}, Info,
              "Deep links: no XDG_RUNTIME_DIR, so links of later launches are not handed over");
    return std::filesystem::path(runtime) / "curlshot" / "deep-link.sock";
}

HandOff DeepLinkHandoff::SendToRunningGame(const std::filesystem::path& socket, const std::string& url) {
    // The game would drop it unread; the launch says so instead of waiting for it.
    if (url.size() > kMaxDeepLinkBytes) {
        // A bare connection tells whether a game is there at all. It is closed without sending,
        // which the listener's Take sees as an empty message and ignores.
        const int probe = socket.empty() ? -1 : Connect(socket);
        if (probe < 0) return HandOff::NoGame;
        close(probe);
        return HandOff::Refused;
    }
    return Send(socket, "link\n" + url);
}

HandOff DeepLinkHandoff::AskToComeForward(const std::filesystem::path& socket,
                                          const std::filesystem::path& dataFolder) {
    const std::string folder = dataFolder.string();
    // Keeps the message within the listener's limit: "raise\n" adds 6 bytes to at most 4096, and
    // the listener reads up to 4112.
    if (folder.size() > kMaxDeepLinkBytes) return HandOff::Refused;
    return Send(socket, "raise\n" + folder);
}

bool DeepLinkHandoff::Listen(Engine& engine, const std::filesystem::path& socket,
                             std::function<void(const std::string&)> onLink, std::function<void()> onComeForward,
                             const std::filesystem::path& dataFolder) {
    if (Listening() || socket.empty()) return false;
    // Checked before anything at the socket path is touched, since the steps below may remove a
    // file there.
    if (!PrivateFolder(socket.parent_path())) return false;
    sockaddr_un address;
    FAIL_IF_V(!MakeAddress(socket, address), false, Warning,
              "Deep links: the socket path " + Log::Quote(socket.string()) + " is too long");
    // A socket left behind by a game that crashed is removed; a live one means another game
    // takes the links.
    struct stat st {};
    if (lstat(socket.c_str(), &st) == 0) {
        // The order matters: a socket that answers belongs to a live game, and only one that does
        // not is unlinked. bind would fail on a path that still exists.
        if (const int other = Connect(socket); other >= 0) {
            close(other);
            Log::Info("Deep links: another game already takes the links of later launches");
            return false;
        }
        FAIL_IF_V(!S_ISSOCK(st.st_mode), false, Warning,
                  "Deep links: " + Log::Quote(socket.string()) + " is not a socket; left alone");
        unlink(socket.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The chain stops at the first failure, so the pipe, made last, never needs closing in this
    // branch.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, kMaxPeers) != 0 ||
        pipe2(wake_, O_CLOEXEC) != 0) {
        Log::Warning("Deep links: cannot listen at " + Log::Quote(socket.string()) + ": " + std::strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    chmod(socket.c_str(), 0600);
    engine_ = &engine;
    path_ = socket;
    // An empty folder stays empty, and Take then answers 'n' to every "raise".
    dataFolder_ = dataFolder.empty() ? std::filesystem::path() : SameFolderForm(dataFolder);
    onLink_ = std::move(onLink);
    onComeForward_ = std::move(onComeForward);
    listenFd_ = fd;
    // Started last, because Serve reads the fields set above as soon as it runs.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

DeepLinkHandoff::~DeepLinkHandoff() { Stop(); }

void DeepLinkHandoff::Stop() {
    // Makes a second call harmless, as when the destructor follows an explicit Stop.
    if (!Listening()) return;
    // Wakes a poll that may be waiting without a timeout. The byte's value is not looked at; any
    // event on the pipe ends the loop.
    const char stop = 's';
    (void)!write(wake_[1], &stop, 1);
    // Joined before the descriptors are closed, because Serve uses them until it returns.
    if (thread_.joinable()) thread_.join();
    close(listenFd_);
    close(wake_[0]);
    close(wake_[1]);
    listenFd_ = wake_[0] = wake_[1] = -1;
    unlink(path_.c_str());
}

// One connection being read. An fd of -1 marks it as finished until the sweep in Serve removes it,
// and the deadline is fixed when it is accepted, so arriving bytes do not extend it.
struct DeepLinkHandoff::Peer {
    int fd = -1;
    std::string bytes;
    SteadyClock::time_point deadline;
};

// Nothing here waits on a peer: every socket is non-blocking, and a peer that has not sent its
// whole message by its deadline is dropped, so one that trickles a byte a second holds nobody up.
void DeepLinkHandoff::Serve() {
    Engine& engine = *engine_;
    std::vector<Peer> peers;
    std::vector<pollfd> fds;
    for (;;) {
        // Rebuilt on each pass with a fixed layout: the wake pipe in slot 0, the listener in slot
        // 1 and peer i in slot i + 2.
        fds.clear();
        fds.push_back({wake_[0], POLLIN, 0});
        const bool room = static_cast<int>(peers.size()) < kMaxPeers;
        // poll skips a negative descriptor, so with a full list the waiting connections stay
        // queued without waking the loop over and over.
        fds.push_back({room ? listenFd_ : -1, POLLIN, 0});
        int timeout = -1;
        for (const Peer& p : peers) {
            fds.push_back({p.fd, POLLIN, 0});
            const int left = MillisecondsLeft(p.deadline);
            // Sleeps until the nearest deadline: with 400 and 150 ms left it waits 150. With no
            // peers the timeout stays -1, which waits for an event alone.
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents) break;
        // What the peers sent, before the new ones join the list.
        for (std::size_t i = 0; i < peers.size(); ++i) {
            Peer& p = peers[i];
            if (!fds[i + 2].revents) continue;
            char buffer[1024];
            for (;;) {
                const ssize_t n = recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) {
                    p.bytes.append(buffer, static_cast<std::size_t>(n));
                    // Within the limit, reading goes on until the socket is empty; beyond it,
                    // control falls to the close below and no answer is sent.
                    if (p.bytes.size() <= kMaxMessageBytes) continue;
                    engine.Post([] {
                        Log::Warning("Deep links: a link of more than " + std::to_string(kMaxDeepLinkBytes) +
                                     " bytes from a later launch was dropped");
                    });
                } else if (n == 0) {
                    // recv gives 0 once the sender has shut its writing half, so the message is
                    // whole. When Take returns 0 the connection closes without a byte, which Send
                    // reports as Refused.
                    if (const char answer = Take(p.bytes)) (void)!send(p.fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                } else if (errno == EINTR) {
                    continue;
                } else if (errno == EAGAIN) {
                    // Nothing more for now: the peer stays open and keeps its bytes for the next
                    // pass.
                    break;
                }
                close(p.fd);
                p.fd = -1;
                break;
            }
        }
        const SteadyClock::time_point now = SteadyClock::now();
        for (Peer& p : peers) {
            if (p.fd < 0 || now < p.deadline) continue;
            engine.Post([] {
                Log::Warning("Deep links: a later launch did not finish sending its message within a second; dropped");
            });
            close(p.fd);
            p.fd = -1;
        }
        // Finished peers are removed only here, after the read loop, because erasing earlier would
        // shift the peers against their slots in `fds`.
        std::erase_if(peers, [](const Peer& p) { return p.fd < 0; });
        if (!room || !(fds[1].revents & POLLIN)) continue;
        while (static_cast<int>(peers.size()) < kMaxPeers) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) break;
            ucred peer{};
            socklen_t length = sizeof peer;
            // The kernel supplies the peer's user id, so it does not depend on anything the peer
            // writes.
            if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) {
                engine.Post([] { Log::Warning("Deep links: a message from another user was refused"); });
                close(fd);
                continue;
            }
            peers.push_back({fd, {}, SteadyClock::now() + kPeerDeadline});
        }
    }
    for (const Peer& p : peers) close(p.fd);
}

char DeepLinkHandoff::Take(const std::string& message) {
    // Another game's check whether this one listens: it sends nothing.
    if (message.empty()) return 0;
    Engine& engine = *engine_;
    const std::size_t end = message.find('\n');
    const std::string kind = message.substr(0, end);
    // Only the first line feed splits the message, so a folder name that contains one stays whole.
    // Without any line feed, neither kind below matches.
    std::string text = end == std::string::npos ? std::string() : message.substr(end + 1);
    if (kind == "link" && end != std::string::npos) {
        // The read limit alone is looser than the link's cap: after "link\n" it would let 4107
        // bytes through, so the text is measured again.
        if (text.size() > kMaxDeepLinkBytes) {
            engine.Post([] {
                Log::Warning("Deep links: a link of more than " + std::to_string(kMaxDeepLinkBytes) +
                             " bytes from a later launch was dropped");
            });
            return 0;
        }
        // The handler and the link are moved or copied into the posted call, which therefore needs
        // nothing from this object when it runs.
        engine.Post([handler = onLink_, url = std::move(text)] {
            if (handler) handler(url);
        });
        // Called after the post, so that a loop woken by it finds the call already queued.
        if (wakeOnTake_) wakeOnTake_();
        return 'k';
    }
    if (kind == "raise" && end != std::string::npos) {
        // Only the game on the same data folder: a launch on another folder is a game of its own.
        if (!onComeForward_ || dataFolder_.empty() || SameFolderForm(text) != dataFolder_) return 'n';
        engine.Post([handler = onComeForward_] { handler(); });
        if (wakeOnTake_) wakeOnTake_();
        return 'k';
    }
    engine.Post([] { Log::Warning("Deep links: a message of an unknown kind from a later launch was dropped"); });
    return 0;
}

}  // namespace engine
