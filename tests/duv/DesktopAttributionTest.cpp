// A tournament link reaches the game through the desktop attribution service: a link that comes
// before the service has started waits for it (only the latest few), later ones go straight to
// the started service on the main loop, and the links are their own engine's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/Attribution.h"
#include "tests/harness/Harness.h"

namespace {

using namespace engine;

class DesktopAttributionTest : public harness::EngineTest {
protected:
    std::shared_ptr<DesktopAttributionService> Start() {
        auto service = std::make_shared<DesktopAttributionService>();
        service->OnDeepLinkReceived([this](AttributionService&, const DeepLinkResult& r) { values.push_back(r.deepLinkValue); });
        service->StartSDK();
        return service;
    }
    static std::string Link(int n) { return "curlshot://play?deep_link_value=" + std::to_string(n) + "_abc"; }

    std::vector<std::string> values;
};

TEST_F(DesktopAttributionTest, EarlyLinksWaitForTheServiceAndOnlyTheLatestEightAreKept) {
    for (int n = 1; n <= 10; ++n) DesktopAttributionService::Deliver(Link(n));
    EXPECT_EQ(DesktopAttributionService::Waiting(), 8u);
    auto service = Start();
    EXPECT_EQ(DesktopAttributionService::Waiting(), 0u);
    EXPECT_TRUE(values.empty()) << "raised on the main loop, never inside the start";
    Frames(1);
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values.front(), "3_abc");
    EXPECT_EQ(values.back(), "10_abc");
    // Once started, a link is raised at the next queue pass.
    DesktopAttributionService::Deliver(Link(11));
    EXPECT_EQ(DesktopAttributionService::Waiting(), 0u);
    Frames(1);
    EXPECT_EQ(values.back(), "11_abc");
}

TEST_F(DesktopAttributionTest, ALinkWaitingOnOneEngineIsNotAnothersAndGoesWithIt) {
    {
        Engine other;
        DesktopAttributionService::Deliver(Link(1));
        EXPECT_EQ(DesktopAttributionService::Waiting(), 1u);
    }
    EXPECT_EQ(DesktopAttributionService::Waiting(), 0u);
    auto service = Start();
    Frames(1);
    EXPECT_TRUE(values.empty());
}

}  // namespace
