/*
 * Launches a program from an argument list and gives its process id to a detached thread that
 * collects its exit. The caller learns only whether the start worked, not how the program ended.
 */
#include "engine/services/Spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace engine {

bool SpawnDetached(const std::vector<std::string>& argv, std::string& error, bool newSession) {
    if (argv.empty() || argv[0].empty()) {
        error = "no program named";
        return false;
    }
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    // These pointers reach into the strings of args, which must stay unchanged until posix_spawnp
    // returns. It expects the list to end in a null pointer.
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (newSession) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, pointers[0], nullptr, &attr, pointers.data(), environ);
    posix_spawnattr_destroy(&attr);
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

}  // namespace engine
