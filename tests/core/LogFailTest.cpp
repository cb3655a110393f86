// The one failure form: a failed check writes its line at its level and leaves; a passed one
// writes nothing and goes on. A once-only line speaks again only after a reset.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::LogOnce;

int Half(int n, bool& built) {
    FAIL_IF_V(n % 2 != 0, -1, Warning, (built = true, "Half: " + std::to_string(n) + " is odd"));
    return n / 2;
}

void Count(int n, int& reached) {
    FAIL_IF(n < 0, Debug, "Count: " + std::to_string(n) + " is negative");
    ++reached;
}

TEST(LogFail, AFailedCheckLogsItsLineAtItsLevelAndReturnsAPassedOneGoesOnWithoutBuildingTheText) {
    LogCapture log;
    bool built = false;
    EXPECT_EQ(Half(4, built), 2);
    EXPECT_FALSE(built);
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(Half(3, built), -1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "Half: 3 is odd");

    int reached = 0;
    Count(1, reached);
    Count(-2, reached);
    EXPECT_EQ(reached, 1);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1].level, LogLevel::Debug);
    EXPECT_EQ(log.Lines()[1].text, "Count: -2 is negative");
}

TEST(LogFail, ALineLoggedOnceStaysSilentUntilReset) {
    LogCapture log;
    LogOnce once;
    EXPECT_TRUE(once.Warning("no bus"));
    EXPECT_FALSE(once.Warning("no bus"));
    EXPECT_FALSE(once.Error("no bus, again"));
    EXPECT_EQ(log.Count("no bus"), 1);
    once.Reset();
    EXPECT_TRUE(once.Warning("no bus"));
    EXPECT_EQ(log.Count("no bus"), 2);
}

}  // namespace
