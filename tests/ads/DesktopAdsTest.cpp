// The desktop's ad service: its settings, loads with their delay, fill and failures, and the
// events of a house ad on a card, all delivered on the main loop.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/DesktopAds.h"
#include "tests/harness/Harness.h"

namespace {

using namespace engine;

// The settings tests feed text or a file together with an environment lookup built from a plain
// list, then compare the result and the warnings logged. The service tests install a recording
// presenter, build a service over the fixture's engine and load an ad. They must run frames before
// reading an answer, because loads and card closes arrive with the main loop. The presenter keeps
// the close callback, so a test decides when and how a card ends, and the ad's handlers write each
// event to a list whose order is checked.
DesktopAdSettings::Environment Env(std::vector<std::pair<std::string, std::string>> values) {
    // The list is captured by copy because the returned lookup outlives this parameter; a captured
    // reference would dangle.
    return [values](const char* name) -> std::optional<std::string> {
        for (const auto& [k, v] : values)
            if (k == name) return v;
        // A name missing from the list reads as unset, which is not the same as a variable set to
        // an empty string.
        return std::nullopt;
    };
}

// Each layer overrides the one below only with a value it can accept: with 3 in the file and 0 in
// the environment, videoSeconds stays 3 and the warning says so.
TEST(DesktopAdSettingsTest, FileThenEnvironmentAndAnOutOfRangeValueKeepsTheOneBelow) {
    struct Case {
        const char* name;
        const char* json;
        std::vector<std::pair<std::string, std::string>> env;
        // Expected values once both layers are applied; 1, 0.5 and 5 are the built-in ones and
        // appear wherever neither layer gives a usable value.
        float fill, delay, video;
        std::vector<AdFormat> failLoad, failShow;
        const char* logged;  // a fragment of the warning, or ""
    };
    // Zero is a valid fill rate but not a valid video length: the third row takes 0 over the
    // file's 0.25, while the fifth refuses 0 seconds.
    const Case cases[] = {
        {"built in", "", {}, 1.0f, 0.5f, 5.0f, {}, {}, ""},
        {"the file", R"({"fillRate": 0.25, "loadDelaySeconds": 2, "videoSeconds": 8, "failLoad": ["banner"],
          "failShow": ["rewarded", "appOpen"]})",
         {}, 0.25f, 2.0f, 8.0f, {AdFormat::Banner}, {AdFormat::Rewarded, AdFormat::AppOpen}, ""},
        {"the environment wins", R"({"fillRate": 0.25, "failShow": ["rewarded"]})",
         {{"CURLSHOT_ADS_FILL_RATE", "0"}, {"CURLSHOT_ADS_VIDEO_SECONDS", "2"},
          {"CURLSHOT_ADS_FAIL_SHOW", "interstitial, rewardedInterstitial"}},
         0.0f, 0.5f, 2.0f, {}, {AdFormat::Interstitial, AdFormat::RewardedInterstitial}, ""},
        {"out of range in the file", R"({"fillRate": 1.5})", {}, 1.0f, 0.5f, 5.0f, {}, {}, "outside 0 to 1"},
        {"out of range in the environment keeps the file's", R"({"videoSeconds": 3})",
         {{"CURLSHOT_ADS_VIDEO_SECONDS", "0"}}, 1.0f, 0.5f, 3.0f, {}, {}, "keeping 3"},
        {"not a number", R"({"loadDelaySeconds": "soon"})", {{"CURLSHOT_ADS_FILL_RATE", "half"}}, 1.0f, 0.5f, 5.0f,
         {}, {}, "is not a number"},
        {"an unknown format is named, the others count", R"({"failLoad": ["rewarded", "popup"]})", {}, 1.0f, 0.5f,
         5.0f, {AdFormat::Rewarded}, {}, "names no ad format: 'popup'"},
        {"not JSON", "{fillRate", {}, 1.0f, 0.5f, 5.0f, {}, {}, "is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each row keeps an earlier row's warning from satisfying a later one.
        LogCapture log;
        const DesktopAdSettings s = DesktopAdSettings::FromText(c.json, Env(c.env), "ads.json");
        EXPECT_FLOAT_EQ(s.fillRate, c.fill);
        EXPECT_FLOAT_EQ(s.loadDelaySeconds, c.delay);
        EXPECT_FLOAT_EQ(s.videoSeconds, c.video);
        // Vector equality is ordered, so the formats must come out in the order the text names
        // them.
        EXPECT_EQ(s.failLoad, c.failLoad);
        EXPECT_EQ(s.failShow, c.failShow);
        // An empty fragment demands a silent log, so a stray warning fails the rows with good
        // input too.
        if (*c.logged)
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.logged));
        else
            EXPECT_TRUE(log.Lines().empty());
    }
}

// Changing one of these defaults in the code or in the file alone fails here. The log is checked
// as well, because an empty file would give the same numbers, only with a warning.
TEST(DesktopAdSettingsTest, TheShippedFileHoldsTheBuiltInValues) {
    LogCapture log;
    const DesktopAdSettings s = DesktopAdSettings::Load(DesktopAdSettings::DefaultFile(), Env({}));
    EXPECT_FLOAT_EQ(s.fillRate, 1.0f);
    EXPECT_FLOAT_EQ(s.loadDelaySeconds, 0.5f);
    EXPECT_FLOAT_EQ(s.videoSeconds, 5.0f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(DesktopAdSettingsTest, AnEmptyFileWarnsAndKeepsTheBuiltInValues) {
    // The process id keeps test processes running at the same time from sharing one file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("curlshot-ads-" + std::to_string(getpid()) + ".json");
    // The unnamed stream is closed at the end of this statement, leaving a file of zero length on
    // disk before Load reads it.
    std::ofstream{file};
    LogCapture log;
    const DesktopAdSettings s = DesktopAdSettings::Load(file, Env({}));
    std::filesystem::remove(file);
    EXPECT_FLOAT_EQ(s.fillRate, 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is empty; using the built-in values"));
}

// A presenter that shows nothing and lets the test close the card.
class TestPresenter : public AdPresenter {
public:
    bool accept = true;
    std::vector<AdCardRequest> cards;
    // Close callback of the last accepted card, called with true for watched to the end. It is
    // empty until a card has been accepted, and calling it then would throw.
    std::function<void(bool)> closed;
    // Every visibility the service asks for, in order and with repeats, so a test can count
    // redundant calls.
    std::vector<bool> banner;
    bool ShowCard(const AdCardRequest& r, std::function<void(bool)> c) override {
        // A refused card leaves no trace: neither the list nor the stored callback changes.
        if (!accept) return false;
        cards.push_back(r);
        closed = std::move(c);
        return true;
    }
    void SetBanner(bool visible) override { banner.push_back(visible); }
};

class DesktopAdsTest : public harness::EngineTest {
protected:
    DesktopAdsTest() {
        presenter = std::make_shared<TestPresenter>();
        // The presenter is set on the class, not on one service, so it must be in place before a
        // test shows anything.
        DesktopAdService::SetPresenter(presenter);
    }

    // Loads answer at the next queue pass unless a test wants a delay.
    static DesktopAdSettings Instant() {
        DesktopAdSettings s;
        s.loadDelaySeconds = 0.0f;
        return s;
    }
    // The default argument is evaluated at each call without an object, which is why Instant has
    // to be static.
    std::shared_ptr<DesktopAdService> Service(const DesktopAdSettings& s = Instant()) {
        return std::make_shared<DesktopAdService>(s, &engine);
    }
    // Loads one full-screen ad; the answer once it came.
    struct Result {
        // Tells a load still waiting from one that failed, since the ad is null in both cases.
        bool done = false;
        std::shared_ptr<Ad> ad;
        std::string error;
    };
    std::shared_ptr<Result> Load(DesktopAdService& s, AdFormat f) {
        // The answer comes after this method has returned, so the callback shares ownership of the
        // result instead of pointing at a local.
        auto r = std::make_shared<Result>();
        s.Load(f, "unit", [r](std::shared_ptr<Ad> ad, const AdError* e) {
            r->done = true;
            r->ad = std::move(ad);
            if (e) r->error = e->message;
        });
        return r;
    }
    // Records an ad's events in order.
    static void Listen(Ad& ad, std::vector<std::string>& seen) {
        // The handlers hold the list by reference, so it must live until the ad's last event has
        // been delivered.
        ad.onOpened = [&seen] { seen.push_back("opened"); };
        ad.onImpression = [&seen] { seen.push_back("impression"); };
        ad.onPaid = [&seen](const AdValue& v) { seen.push_back("paid " + v.currencyCode); };
        ad.onClosed = [&seen] { seen.push_back("closed"); };
        ad.onFailedToShow = [&seen](const AdError& e) { seen.push_back("failed: " + e.message); };
    }

    std::shared_ptr<TestPresenter> presenter;
};

TEST_F(DesktopAdsTest, ALoadAnswersOnTheMainLoopAfterItsDelayFilledOrNot) {
    DesktopAdSettings settings = Instant();
    settings.loadDelaySeconds = 1.0f;
    auto service = Service(settings);
    auto r = Load(*service, AdFormat::Interstitial);
    EXPECT_FALSE(r->done) << "never inside the call";
    // At 60 frames a second this is 0.5 s, short of the 1 s delay; the 40 frames after it bring
    // the total to about 1.17 s.
    Frames(30);
    EXPECT_FALSE(r->done);
    Frames(40);
    ASSERT_TRUE(r->done);
    ASSERT_NE(r->ad, nullptr);
    EXPECT_TRUE(service->CanShow(r->ad));

    struct Case {
        const char* name;
        float fill;
        std::vector<AdFormat> failLoad;
        const char* error;
    };
    // The second row keeps the fill rate at 1, so only the failLoad entry can explain its failure.
    const Case cases[] = {{"no fill", 0.0f, {}, "No fill"},
                          {"set to fail", 1.0f, {AdFormat::Rewarded}, "fail every rewarded load"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopAdSettings s = Instant();
        s.fillRate = c.fill;
        s.failLoad = c.failLoad;
        auto failing = Service(s);
        auto f = Load(*failing, AdFormat::Rewarded);
        Frames(2);
        ASSERT_TRUE(f->done);
        EXPECT_EQ(f->ad, nullptr);
        EXPECT_NE(f->error.find(c.error), std::string::npos) << f->error;
    }
}

// Both passes use one service, so the second also shows that a closed card makes room for the
// next.
TEST_F(DesktopAdsTest, ARewardedCardWatchedToTheEndEarnsBeforeItClosesAndClosedEarlyEarnsNothing) {
    DesktopAdSettings settings = Instant();
    settings.videoSeconds = 3.0f;
    auto service = Service(settings);
    for (bool toTheEnd : {true, false}) {
        SCOPED_TRACE(toTheEnd ? "to the end" : "closed early");
        auto r = Load(*service, AdFormat::Rewarded);
        Frames(2);
        ASSERT_NE(r->ad, nullptr);
        std::vector<std::string> seen;
        Listen(*r->ad, seen);
        service->Show(r->ad, [&seen](const AdReward&) { seen.push_back("earned"); });
        ASSERT_FALSE(presenter->cards.empty());
        // The list still holds the first pass's card in the second pass, hence the last entry.
        EXPECT_FLOAT_EQ(presenter->cards.back().seconds, 3.0f);
        // The ad is spent as soon as it is shown, not when its card closes.
        EXPECT_FALSE(service->CanShow(r->ad)) << "good for one showing";
        Frames(1);
        presenter->closed(toTheEnd);
        // Only opened, impression and paid are in so far; the reward and the close wait for the
        // next frame.
        EXPECT_EQ(seen.size(), 3u) << "the close reaches the ad on the main loop";
        Frames(1);
        const std::vector<std::string> expected =
            toTheEnd ? std::vector<std::string>{"opened", "impression", "paid USD", "earned", "closed"}
                     : std::vector<std::string>{"opened", "impression", "paid USD", "closed"};
        EXPECT_EQ(seen, expected);
        EXPECT_FALSE(service->CardOnScreen());
    }
}

TEST_F(DesktopAdsTest, AShowThatCannotHappenIsAFailureToShow) {
    struct Case {
        const char* name;
        bool accept;
        std::vector<AdFormat> failShow;
        const char* message;
    };
    const Case cases[] = {{"no presenter takes the card", false, {}, "no presenter"},
                          {"set to fail", true, {AdFormat::AppOpen}, "fail every appOpen show"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter is shared by the rows, so each one has to set this again.
        presenter->accept = c.accept;
        DesktopAdSettings s = Instant();
        s.failShow = c.failShow;
        auto service = Service(s);
        auto r = Load(*service, AdFormat::AppOpen);
        Frames(2);
        ASSERT_NE(r->ad, nullptr);
        std::vector<std::string> seen;
        Listen(*r->ad, seen);
        service->Show(r->ad);
        Frames(1);
        // The failure is the only event: an ad that could not be shown reports neither an opening
        // nor an impression.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].find(c.message), std::string::npos) << seen[0];
        // Shown once, even by a failure: a second show fails as well.
        service->Show(r->ad);
        Frames(1);
        EXPECT_EQ(seen.size(), 2u);
    }
}

TEST_F(DesktopAdsTest, TheBannerStripShowsWhenLoadedFollowsItsViewAndGoesWithIt) {
    auto service = Service();
    auto banner = service->CreateBanner("unit", AdPosition::Bottom);
    int loaded = 0;
    banner->onLoaded = [&] { ++loaded; };
    // The wish to be visible is remembered while the banner is unloaded and carried out when the
    // load completes.
    service->SetBannerVisible(banner, true);
    EXPECT_TRUE(presenter->banner.empty()) << "nothing before it has loaded";
    service->LoadBanner(banner);
    Frames(2);
    EXPECT_EQ(loaded, 1);
    service->SetBannerVisible(banner, false);
    service->Destroy(banner);
    // True comes from the load, the first false from hiding and the second from Destroy, which
    // hides the strip even when it is already hidden.
    EXPECT_EQ(presenter->banner, (std::vector<bool>{true, false, false}));
    // A destroyed banner no longer reaches the presenter, so the count stays at three.
    service->SetBannerVisible(banner, true);
    EXPECT_EQ(presenter->banner.size(), 3u);
}

}  // namespace
