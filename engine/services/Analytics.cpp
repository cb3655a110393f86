#include "engine/services/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/DateTime.h"
#include "engine/storage/DataFolder.h"

namespace engine {

namespace fs = std::filesystem;

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

FileAnalyticsApp::FileAnalyticsApp(fs::path file) : file_(std::move(file)) {}

void FileAnalyticsApp::LogEvent(std::string_view name, std::string_view parameterName, std::string_view value) {
    // The ordered variant keeps insertion order, so a line reads time, event, params; the plain
    // json type would sort the keys.
    nlohmann::ordered_json line;
    line["time"] = DateTime::Now().ToIsoString();
    line["event"] = std::string(name);
    line["params"] = nlohmann::ordered_json::object();
    line["params"][std::string(parameterName)] = std::string(value);
    // Texts that are not UTF-8 are written with replacement characters, never dropped.
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    // O_APPEND: one write per line, so lines from two processes never interleave.
    int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Saved before close, which may overwrite errno.
    const int err = errno;
    if (fd >= 0) ::close(fd);
    // One report per handle: the flag is not reset, so a lasting failure does not fill the log
    // with a line per event.
    if (!ok && !reportedFailure_) {
        reportedFailure_ = true;
        Log::Error("Analytics: cannot write " + file_.string() + ": " + std::strerror(err));
    }
}

namespace {

struct Shared {
    std::mutex mutex;
    std::shared_ptr<AnalyticsApp> app;
    std::vector<std::thread> checks;
    // Destroying a joinable std::thread ends the program, so threads nobody waited for are joined
    // here, while the mutex and the handle still exist for their callbacks.
    ~Shared() {
        for (auto& t : checks)
            if (t.joinable()) t.join();
    }
};

Shared& State() {
    static Shared state;
    return state;
}

}  // namespace

void Analytics::CheckAndFixDependenciesAsync(CheckDone done) {
    // The folder is resolved here, on the main thread; the worker only touches the file.
    const fs::path file = DataFolder::Path() / kFileName;
    auto& state = State();
    std::unique_lock lock(state.mutex);
    // The default handle is made here too, so a worker asking for it finds it ready.
    if (!state.app) state.app = std::make_shared<FileAnalyticsApp>(file);
    auto check = [file, done = std::move(done)] {
        DependencyStatus status = DependencyStatus::Available;
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            status = errno == EACCES || errno == EROFS ? DependencyStatus::UnavailablePermission
                                                       : DependencyStatus::UnavailableMissing;
        else
            ::close(fd);
        if (done) done(status);
    };
#if defined(__EMSCRIPTEN__)
    // A page has no worker threads (they would need headers no plain page is served with): the
    // check, one file open, completes here (unlocked: its answer asks for the handle).
    lock.unlock();
    check();
#else
    state.checks.emplace_back(std::move(check));
#endif
}

void Analytics::WaitForPendingChecks() {
    std::vector<std::thread> checks;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        checks.swap(state.checks);
    }
    // Joined with the mutex released: a callback may call DefaultInstance, which takes it, and
    // waiting while holding it would deadlock. A callback must not call this itself, as a thread
    // cannot join itself.
    for (auto& t : checks)
        if (t.joinable()) t.join();
}

std::shared_ptr<AnalyticsApp> Analytics::DefaultInstance() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.app) state.app = std::make_shared<FileAnalyticsApp>(DataFolder::Path() / kFileName);
    return state.app;
}

// Setting null makes the next lookup or check build the file handle again.
void Analytics::SetDefaultInstance(std::shared_ptr<AnalyticsApp> app) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.app = std::move(app);
}

}  // namespace engine
