// The harness's guard: which error lines of a test count as expected.
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/Harness.h"

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

TEST(ErrorLogGuard, AnErrorLineIsExpectedOnlyOnceDeclaredOrFoundByACheck) {
    LogCapture log;
    Log::Warning("guard: a warning is never counted");
    Log::Error("guard: declared");
    Log::Error("guard: checked");
    Log::Error("guard: counted");
    std::thread([] { Log::Error("guard: from a worker"); }).join();
    EXPECT_EQ(harness::UnexpectedErrorLines(),
              (Lines{"guard: declared", "guard: checked", "guard: counted", "guard: from a worker"}));

    harness::ExpectErrorLog("declared");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "checked"));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "worker")) << "a check at another level finds nothing";
    EXPECT_EQ(harness::UnexpectedErrorLines(), (Lines{"guard: counted", "guard: from a worker"}));

    EXPECT_EQ(log.Count("guard: counted"), 1);
    EXPECT_TRUE(log.Contains("from a worker"));
    EXPECT_TRUE(harness::UnexpectedErrorLines().empty());

    // A check finds the lines written so far; the same text written again is new.
    Log::Error("guard: checked");
    EXPECT_EQ(harness::UnexpectedErrorLines(), (Lines{"guard: checked"}));
    EXPECT_EQ(log.Count("guard: checked"), 2);
    EXPECT_TRUE(harness::UnexpectedErrorLines().empty());
}

}  // namespace
