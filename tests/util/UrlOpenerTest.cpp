// Only web addresses leave the game; anything else is refused with a log line.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/services/UrlOpener.h"

namespace {

using namespace engine;

// The scheme has to stand at the very start: the last row is a valid address apart from its
// leading space and is still refused.
TEST(UrlOpenerTest, OnlyWebAddressesAreHandedOn) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {{"https://store.example.invalid/apps/curlshot", true},
                 {"http://example.org", true},
                 {"", false},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"/usr/bin/xterm", false},
                 {" https://example.org", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UrlOpener::IsWebAddress(c.url), c.web);
    }
    // The desktop opener refuses before reaching the system handler.
    LogCapture log;
    SdlUrlOpener desktop;
    // A false return alone could also come from a failed launch, so the warning text is checked as
    // well to show which step refused.
    EXPECT_FALSE(desktop.Open("file:///etc/passwd"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a web address"));
}

TEST(UrlOpenerTest, TheRecorderStandsInAndTheDesktopOneComesBack) {
    auto recorder = std::make_shared<RecordingUrlOpener>();
    UrlOpener::SetCurrent(recorder);
    EXPECT_TRUE(UrlOpener::Current().Open("https://example.org/a"));
    ASSERT_EQ(recorder->opened.size(), 1u);
    EXPECT_EQ(recorder->opened[0], "https://example.org/a");
    // The current opener is shared by the whole program. Passing null brings the desktop one back,
    // and without it later tests would still use this recorder.
    UrlOpener::SetCurrent(nullptr);
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing.
    EXPECT_NE(dynamic_cast<SdlUrlOpener*>(&UrlOpener::Current()), nullptr);
}

}  // namespace
