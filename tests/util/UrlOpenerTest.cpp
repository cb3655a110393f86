// Only web addresses leave the game; anything else is refused with a log line.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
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

// A service lives with the engine it was provided to: another engine has its own, and the
// desktop's comes back with a fresh engine, so a test's fake never reaches the next test.
TEST(UrlOpenerTest, TheRecorderStandsInOnItsOwnEngine) {
    std::weak_ptr<RecordingUrlOpener> kept;
    {
        Engine engine;
        auto recorder = std::make_shared<RecordingUrlOpener>();
        kept = recorder;
        engine.Provide<UrlOpener>(recorder);
        recorder.reset();
        EXPECT_TRUE(UrlOpener::Current().Open("https://example.org/a"));
        ASSERT_FALSE(kept.expired());
        ASSERT_EQ(kept.lock()->opened.size(), 1u);
        EXPECT_EQ(kept.lock()->opened[0], "https://example.org/a");
        {
            Engine other;
            EXPECT_NE(dynamic_cast<SdlUrlOpener*>(&UrlOpener::Current()), nullptr);
        }
        // Back on the first engine once the other has gone.
        EXPECT_EQ(&UrlOpener::Current(), kept.lock().get());
        // Null takes it away: the desktop's is made on the next use.
        engine.Provide<UrlOpener>(nullptr);
        EXPECT_TRUE(kept.expired());
        EXPECT_NE(dynamic_cast<SdlUrlOpener*>(&UrlOpener::Current()), nullptr);
        engine.Provide<UrlOpener>(std::make_shared<RecordingUrlOpener>());
        kept = std::static_pointer_cast<RecordingUrlOpener>(engine.Shared<UrlOpener>());
    }
    EXPECT_TRUE(kept.expired());
}

}  // namespace
