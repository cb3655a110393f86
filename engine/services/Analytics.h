#pragma once
// The analytics service. The game checks its dependencies once (asynchronously; the answer
// comes on a worker thread) and, when they are available, takes the default app handle and
// sends events through it. The desktop stand-in appends one JSON line per event to
// analytics.jsonl in the data folder.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

// An app handle of the analytics service.
class AnalyticsApp {
public:
    virtual ~AnalyticsApp() = default;
    virtual void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value) = 0;
};

// Writes events as JSON lines: {"time":"2026-12-23 01:37:14","event":"...","params":{...}}.
class FileAnalyticsApp : public AnalyticsApp {
public:
    explicit FileAnalyticsApp(std::filesystem::path file);
    void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value) override;
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
    std::mutex mutex_;
    bool reportedFailure_ = false;
};

class Analytics {
public:
    using CheckDone = std::function<void(DependencyStatus)>;
    // Starts the dependency check; done runs on a worker thread when it completes. The stand-in
    // needs a writable data folder.
    static void CheckAndFixDependenciesAsync(CheckDone done);
    // Waits for checks in flight (the app, before it exits; tests).
    static void WaitForPendingChecks();
    // The default app handle: the file stand-in in the data folder, unless a test put another.
    static std::shared_ptr<AnalyticsApp> DefaultInstance();
    static void SetDefaultInstance(std::shared_ptr<AnalyticsApp> app);
    static constexpr const char* kFileName = "analytics.jsonl";
};

}  // namespace engine
