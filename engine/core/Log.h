#pragma once
// The debug log: one line per message, with a level. Lines go to stderr and to any
// capture sinks (tests, the scenario report). Secrets never go through here.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view text);
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // A value from outside (a file, the environment, a script) made safe for one log line: in
    // single quotes, control characters escaped (\n, \x1b, ...) so it can neither start a line
    // of its own nor drive the terminal, and cut after kMaxQuoted bytes with "...(N more)".
    static constexpr std::size_t kMaxQuoted = 200;
    static std::string Quote(std::string_view value);

    // Lines below this level are not printed to stderr (sinks still see every line).
    static void SetConsoleLevel(LogLevel level);
    static LogLevel ConsoleLevel();
    static void SetConsoleEnabled(bool enabled);

    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// One line the first time, silence after: for a check that fails again every frame or every
// call, where one line says it all. Reset() lets the next failure speak again (once the cause
// has gone away, say).
class LogOnce {
public:
    // Writes the line unless this one has already; true when it wrote.
    bool Write(LogLevel level, std::string_view text) {
        if (said_) return false;
        said_ = true;
        Log::Write(level, text);
        return true;
    }
    bool Warning(std::string_view text) { return Write(LogLevel::Warning, text); }
    bool Error(std::string_view text) { return Write(LogLevel::Error, text); }
    void Reset() { said_ = false; }
    bool Said() const { return said_; }

private:
    bool said_ = false;
};

// Collects log lines while it lives; for tests and reports.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    // Told of every line a Contains or Count check finds. The test harness counts an error line
    // that a test checked for as one the test expected.
    using CheckObserver = std::function<void(const Line&)>;
    static void SetCheckObserver(CheckObserver observer);

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int id_ = 0;
};

}  // namespace engine

// The one form for "check, log, leave": when the condition holds, the line goes to the log at
// the named level (Debug, Info, Warning, Error) and the function returns (with the value, for
// the _V form). The text is only made when the check fails.
//     FAIL_IF(!clip, Warning, "AudioSource '" + name + "' has no clip");
//     FAIL_IF_V(w <= 0, false, Error, "The screen's width must be positive");
#define FAIL_IF(condition, level, text) \
    do {                                \
        if (condition) {                \
            ::engine::Log::level(text); \
            return;                     \
        }                               \
    } while (false)
#define FAIL_IF_V(condition, value, level, text) \
    do {                                         \
        if (condition) {                         \
            ::engine::Log::level(text);          \
            return value;                        \
        }                                        \
    } while (false)
