#pragma once
// The desktop's advertising service: house ads, no network. Loads take `loadDelaySeconds` of
// real time and come back filled with the chance `fillRate` (a load that is not filled fails
// with "No fill"); the formats listed in `failLoad` / `failShow` always fail that step, so a
// test or a scenario run can make every path of the game's ad flows happen.
//
// The engine draws no game art, so the ads themselves are drawn by a presenter that the game's
// scene layer installs: the rewarded video as a card with a short animation, a countdown of
// `videoSeconds` and a close button (closing early earns nothing; reaching the end earns and
// then closes), interstitials and app-open ads as modal cards, the banner as a strip at the
// bottom of the screen. Without a presenter every show fails to show, and banners load without
// being drawn.
//
// Settings: data/ads.json, then the environment, which wins. A value out of its range keeps the
// one below it, with a log line.
//   fillRate           CURLSHOT_ADS_FILL_RATE       0 ... 1            (1)
//   loadDelaySeconds   CURLSHOT_ADS_LOAD_DELAY      0 ... 60 seconds   (0.5)
//   videoSeconds       CURLSHOT_ADS_VIDEO_SECONDS   1 ... 120 seconds  (5)
//   failLoad           CURLSHOT_ADS_FAIL_LOAD       format names, a list in the file and
//   failShow           CURLSHOT_ADS_FAIL_SHOW       comma-separated in the environment (none)
//   seed               CURLSHOT_ADS_SEED            0 ... 2^31-1       (1): the fill's draws, so
//                                                   a run with a fill rate between 0 and 1 repeats
// Format names: banner, interstitial, rewarded, rewardedInterstitial, appOpen.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Ads.h"

namespace engine {

struct DesktopAdSettings {
    float fillRate = 1.0f;
    float loadDelaySeconds = 0.5f;
    float videoSeconds = 5.0f;
    std::vector<AdFormat> failLoad;
    std::vector<AdFormat> failShow;
    int seed = 1;

    bool FailsLoad(AdFormat f) const;
    bool FailsShow(AdFormat f) const;

    using Environment = std::function<std::optional<std::string>(const char* name)>;
    static Environment ProcessEnvironment();
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    // The file (missing: a debug line, values stay built in), then the environment.
    static DesktopAdSettings Load(const std::filesystem::path& file, const Environment& env = ProcessEnvironment());
    static DesktopAdSettings FromText(std::string_view json, const Environment& env, std::string_view origin);
    // data/ads.json of the game's data folder.
    static std::filesystem::path DefaultFile();
};

// What a card is asked to show.
struct AdCardRequest {
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    // The rewarded formats' countdown; 0 for the others (they close when the player closes them).
    float seconds = 0.0f;
};

// Draws the desktop's house ads; installed by the game's scene layer.
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    // Puts a modal card on the screen. `closed(watchedToEnd)` is called once, on the main loop,
    // when the card goes: true when a countdown ran to its end. False (nothing shown, `closed`
    // never called) when the card cannot be shown.
    virtual bool ShowCard(const AdCardRequest& request, std::function<void(bool watchedToEnd)> closed) = 0;
    // The banner strip at the bottom of the screen.
    virtual void SetBanner(bool visible) = 0;
};

class DesktopAdService : public AdService {
public:
    explicit DesktopAdService(DesktopAdSettings settings = DesktopAdSettings::Load(DesktopAdSettings::DefaultFile()),
                              Engine* engine = nullptr);
    ~DesktopAdService() override;
    DesktopAdService(const DesktopAdService&) = delete;
    DesktopAdService& operator=(const DesktopAdService&) = delete;

    // One presenter for the running engine (its scene layer's); null removes it.
    static void SetPresenter(std::shared_ptr<AdPresenter> presenter);
    static std::shared_ptr<AdPresenter> Presenter();

    const DesktopAdSettings& Settings() const { return settings_; }

    void Configure(const AdServiceOptions& options) override { options_ = options; }
    void Initialize(std::function<void()> complete) override;
    std::shared_ptr<Ad> CreateBanner(const std::string& unitId, AdPosition position) override;
    void LoadBanner(const std::shared_ptr<Ad>& banner) override;
    void SetBannerVisible(const std::shared_ptr<Ad>& banner, bool visible) override;
    void Load(AdFormat format, const std::string& unitId, AdLoadCallback done) override;
    bool CanShow(const std::shared_ptr<Ad>& ad) const override;
    void Show(const std::shared_ptr<Ad>& ad, std::function<void(const AdReward&)> earned = {}) override;
    void Destroy(const std::shared_ptr<Ad>& ad) override;

    bool CardOnScreen() const { return onScreen_ != nullptr; }

private:
    struct Timer {
        double due;  // real seconds of the engine's clock
        std::function<void()> fn;
    };
    // Runs `fn` on the main loop once `delay` real seconds have passed.
    void After(double delay, std::function<void()> fn);
    void Pump();
    double Now() const;
    // The load's outcome: empty when filled, else the error message.
    std::optional<std::string> LoadFailure(AdFormat format);
    void Deliver(const std::shared_ptr<Ad>& ad, std::function<void(Ad&)> event);
    void CardClosed(const std::shared_ptr<Ad>& ad, bool watchedToEnd);

    DesktopAdSettings settings_;
    AdServiceOptions options_;
    Engine* engine_;
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
    std::mt19937 fill_;
    std::vector<Timer> timers_;
    bool pumping_ = false;
    std::shared_ptr<Ad> onScreen_;
    std::function<void(const AdReward&)> earned_;
    std::shared_ptr<Ad> banner_;  // the banner the strip belongs to
    bool bannerLoaded_ = false;
};

}  // namespace engine
