#include "tests/harness/ErrorLog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace harness {
namespace {

// Records the error lines written between a test's start and its end (fixture set-up and
// tear-down included) and fails the test at its end for each one nobody expected.
class ErrorLogGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        {
            std::lock_guard lock(mutex_);
            lines_.clear();
            expected_.clear();
        }
        // Lines may come from a worker thread; sinks run under the log's own lock.
        sink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
            if (level < engine::LogLevel::Error) return;
            std::lock_guard lock(mutex_);
            lines_.push_back({std::string(text), false});
        });
        engine::LogCapture::SetCheckObserver([this](const engine::LogCapture::Line& line) {
            if (line.level < engine::LogLevel::Error) return;
            std::lock_guard lock(mutex_);
            for (auto& l : lines_)
                if (l.text == line.text) l.checked = true;
        });
    }

    // End events run in reverse order of the listeners, so this comes before the result
    // printer and the failures below count for the test that is ending.
    void OnTestEnd(const ::testing::TestInfo&) override {
        engine::Log::RemoveSink(sink_);
        sink_ = 0;
        engine::LogCapture::SetCheckObserver(nullptr);
        const std::vector<std::string> unexpected = Unexpected();
        {
            std::lock_guard lock(mutex_);
            lines_.clear();
            expected_.clear();
        }
        for (const std::string& text : unexpected)
            ADD_FAILURE() << "The test wrote an error log line it did not expect:\n  [error] " << text
                          << "\nIf the error is the point of the test, check for it (log.Contains(LogLevel::Error, ...)) "
                             "or declare it with harness::ExpectErrorLog(...).";
    }

    void Expect(std::string fragment) {
        std::lock_guard lock(mutex_);
        expected_.push_back(std::move(fragment));
    }

    std::vector<std::string> Unexpected() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (auto& l : lines_) {
            if (l.checked) continue;
            bool declared = false;
            for (auto& fragment : expected_)
                if (l.text.find(fragment) != std::string::npos) declared = true;
            if (!declared) out.push_back(l.text);
        }
        return out;
    }

private:
    struct Line {
        std::string text;
        bool checked;
    };
    std::mutex mutex_;
    std::vector<Line> lines_;
    std::vector<std::string> expected_;
    int sink_ = 0;
};

// gtest owns the listeners it is given; this one lives until the program ends.
ErrorLogGuard* const g_guard = [] {
    auto* guard = new ErrorLogGuard;
    ::testing::UnitTest::GetInstance()->listeners().Append(guard);
    return guard;
}();

}  // namespace

void ExpectErrorLog(std::string fragment) { g_guard->Expect(std::move(fragment)); }

std::vector<std::string> UnexpectedErrorLines() { return g_guard->Unexpected(); }

}  // namespace harness
