#include "engine/services/AppLinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {

std::shared_ptr<AppLinkOpener>& Slot() {
    static std::shared_ptr<AppLinkOpener> current;
    return current;
}

bool Refused(std::string_view url, std::string_view scheme) {
    if (AppLinkOpener::IsAllowed(url, scheme)) return false;
    Log::Warning("AppLinkOpener: an address that is not a well-formed " + std::string(scheme) +
                 ":// address was not opened (" + std::to_string(url.size()) + " bytes)");
    return true;
}

}  // namespace

AppLinkOpener& AppLinkOpener::Current() {
    std::shared_ptr<AppLinkOpener>& slot = Slot();
    if (!slot) slot = std::make_shared<XdgAppLinkOpener>();
    return *slot;
}

void AppLinkOpener::SetCurrent(std::shared_ptr<AppLinkOpener> opener) {
    Slot() = std::move(opener);
}

bool AppLinkOpener::IsAllowed(std::string_view url, std::string_view scheme) {
    if (scheme.empty() || url.size() > 4096) return false;
    if (url.size() <= scheme.size() + 3 || url.substr(0, scheme.size()) != scheme ||
        url.substr(scheme.size(), 3) != "://")
        return false;
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) return false;
    }
    return true;
}

bool XdgAppLinkOpener::Open(const std::string& url) {
    if (Refused(url, scheme_)) return false;
    // An argument list: the address is one argument, whatever it holds; it begins with the
    // scheme, so it cannot pass for an option either.
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (error != 0) {
        Log::Warning(std::string("AppLinkOpener: could not start xdg-open for the ") + scheme_ +
                     ":// address: " + std::strerror(error));
        return false;
    }
    Log::Info("AppLinkOpener: handed a " + scheme_ + ":// address to xdg-open");
    // Reaped aside, so the game never waits on the handler and leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool RecordingAppLinkOpener::Open(const std::string& url) {
    if (Refused(url, scheme_)) return false;
    opened.push_back(url);
    return true;
}

}  // namespace engine
