/*
 * Starts helper programs from an argument list through posix_spawnp, which searches PATH.
 * SpawnDetached returns once the helper has started and leaves the waiting to a thread, while
 * RunForOutput blocks its caller, collecting output through a pipe until it ends or a deadline
 * passes. Both return false with a reason in `error`.
 */
#include "engine/services/Spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace engine {

bool SpawnDetached(const std::vector<std::string>& argv, std::string& error, bool newSession, bool discardOutput) {
    if (argv.empty() || argv[0].empty()) {
        error = "no program named";
        return false;
    }
    // posix_spawnp takes writable char pointers, so the arguments are copied. The pointers lead
    // into `args`, which must not change or go away before the call.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (newSession) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (discardOutput) {
        // File actions run in the child, so the game's own output stays where it is.
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, pointers[0], &files, &attr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns the error number itself and does not report through errno.
    if (rc != 0) {
        error = std::strerror(rc);
        return false;
    }
    // Reaped aside, so the game never waits on the helper and leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool RunForOutput(const std::vector<std::string>& argv, std::string& out, std::string& error, int timeoutMs) {
    out.clear();
    if (argv.empty() || argv[0].empty()) {
        error = "no program named";
        return false;
    }
    int pipeFds[2];
    // O_CLOEXEC closes both pipe ends in the helper; the copy made by dup2 as descriptor 1 does
    // not carry the flag and stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, pointers[0], &files, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // The parent's write end must go, or read would never see the end of the output.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        error = std::strerror(rc);
        return false;
    }
    constexpr std::size_t kMaxOutput = 64 * 1024;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    for (;;) {
        // Worked out anew each round, so interruptions and small pieces of output cannot stretch
        // the total wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output past the limit is still read but dropped, so a full pipe does not stall the
        // helper. With 65000 bytes held and 4096 read, 536 are added to reach 65536.
        if (out.size() < kMaxOutput)
            out.append(buffer, static_cast<std::size_t>(std::min<ssize_t>(n, kMaxOutput - out.size())));
    }
    close(pipeFds[0]);
    // Killed before waitpid, which would otherwise wait for a helper that is still running.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        error = "it did not finish within " + std::to_string(timeoutMs) + " ms";
        return false;
    }
    // The exit status has meaning only after a normal exit. `out` keeps what was read even when
    // this returns false.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = WIFEXITED(status) ? "it exited with status " + std::to_string(WEXITSTATUS(status)) : "it was killed";
        return false;
    }
    return true;
}

}  // namespace engine
