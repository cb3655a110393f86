/*
 * Sends log lines to stderr and to registered sinks, quotes outside text so it stays on one line,
 * and captures lines for checks. Everything shares one static state: Write() goes through its
 * sinks under the mutex, and a LogCapture is such a sink from its constructor to its destructor.
 * Contains() and Count() search the captured lines and report each match to the observer, if one
 * is set.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;  // the analytics check may log from its worker thread
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
};

LogState& State() {
    // Built on first use, so logging also works from the constructors of other static objects.
    static LogState state;
    return state;
}

LogCapture::CheckObserver& Observer() {
    static LogCapture::CheckObserver observer;
    return observer;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the four levels, such as one cast from a number.
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    // Held while the sinks run, so a sink must not log or add or remove sinks: the mutex is not
    // recursive. In return, a sink is no longer running once RemoveSink() has returned from
    // another thread.
    std::lock_guard lock(s.mutex);
    if (s.consoleEnabled && level >= s.consoleLevel) {
        // The precision bounds the print, as a string_view need not end in a zero byte.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
    // The console settings don't apply here; sinks get every level.
    for (auto& [id, sink] : s.sinks) sink(level, text);
}

std::string Log::Quote(std::string_view value) {
    std::size_t shown = std::min(value.size(), kMaxQuoted);
    // Never cut inside a UTF-8 sequence: back up to the start of the one the cut falls in.
    if (shown < value.size())
        while (shown > 0 && (static_cast<unsigned char>(value[shown]) & 0xC0) == 0x80) --shown;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "'";
    out.reserve(shown + 32);
    for (std::size_t i = 0; i < shown; ++i) {
        // Unsigned, as a plain char may be negative from 0x80 up and would then pass the test for
        // control characters below.
        const auto c = static_cast<unsigned char>(value[i]);
        switch (c) {
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\'':
                out += "\\'";
                continue;
            default:
                break;
        }
        // The C1 controls (U+0080 to U+009F) act as escapes on some terminals too.
        const bool c1 = c == 0xC2 && i + 1 < shown && static_cast<unsigned char>(value[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(value[i + 1]) <= 0x9F;
        // The escape byte 0x1B comes out as \x1b: high half first, then low.
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c1) {
            const auto next = static_cast<unsigned char>(value[++i]);
            out += "\\u00";
            out += kHex[next >> 4];
            out += kHex[next & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += "'";
    // Counts bytes left out, not characters, and stands after the closing quote so it can't be
    // taken for part of the value.
    if (shown < value.size()) out += "\u2026(" + std::to_string(value.size() - shown) + " more)";
    return out;
}

void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }
LogLevel Log::ConsoleLevel() { return State().consoleLevel; }
void Log::SetConsoleEnabled(bool enabled) { State().consoleEnabled = enabled; }

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // An id that is not registered removes nothing.
    std::erase_if(s.sinks, [id](const auto& p) { return p.first == id; });
}

void LogCapture::SetCheckObserver(CheckObserver observer) { Observer() = std::move(observer); }

LogCapture::LogCapture() {
    // The sink holds this object's address, so the destructor has to unregister it before lines_
    // goes away.
    id_ = Log::AddSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Goes on after the first match, so the observer hears of every line that satisfies the check.
bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    bool found = false;
    for (auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) {
            found = true;
            if (Observer()) Observer()(l);
        }
    return found;
}

int LogCapture::Count(std::string_view fragment) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) {
            ++n;
            if (Observer()) Observer()(l);
        }
    return n;
}

}  // namespace engine
