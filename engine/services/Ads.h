#pragma once
// The advertising service: loads, checks and shows five ad formats (a banner, interstitials,
// rewarded videos, rewarded interstitials, app-open ads). What an ad does afterwards (loaded,
// failed to load, opened, closed, failed to show, earned, impression, paid) reaches its owner
// through the event slots of its handle, always on the main loop (Engine::Post), never inside
// the call that caused it: a handler may start the next load or show from there.
//
// The service in use is chosen when the program starts: the installed factory's (tests put a
// ScriptedAdService there), else the desktop service (DesktopAds.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {

class Engine;

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr AdFormat kAdFormats[] = {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                                          AdFormat::RewardedInterstitial, AdFormat::AppOpen};
// "banner", "interstitial", "rewarded", "rewardedInterstitial", "appOpen": the names settings use.
const char* AdFormatName(AdFormat format);
std::optional<AdFormat> AdFormatFromName(std::string_view name);

struct AdError {
    std::string message;
};
struct AdReward {
    std::string type;
    double amount = 0.0;
};
// What an impression earned, in the currency's smallest unit.
struct AdValue {
    std::string currencyCode;
    std::int64_t value = 0;
};

enum class AdPosition { Bottom, Top };

// One ad: a banner view, or a loaded full-screen ad. Its owner fills the event slots it cares
// for; the service calls them on the main loop while the ad has not been destroyed.
class Ad {
public:
    Ad(AdFormat format, std::string unitId);

    AdFormat Format() const { return format_; }
    const std::string& UnitId() const { return unitId_; }
    // Set by the service's Destroy; a destroyed ad hears nothing more and cannot be shown.
    bool IsDestroyed() const { return destroyed_; }
    // Shown once already (a full-screen ad is good for one showing).
    bool WasShown() const { return shown_; }

    // A banner's load.
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
    // A full-screen ad on screen.
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void(const AdError&)> onFailedToShow;
    std::function<void()> onImpression;
    std::function<void(const AdValue&)> onPaid;

    // For the services.
    void MarkDestroyed() { destroyed_ = true; }
    void MarkShown() { shown_ = true; }

private:
    AdFormat format_;
    std::string unitId_;
    bool destroyed_ = false;
    bool shown_ = false;
};

// A full-screen load's answer: an ad, or an error, or neither (the service had no ad to give).
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, const AdError* error)>;

struct AdServiceOptions {
    // Events are raised on the main loop. The desktop and scripted services always do so; the
    // option is there for a platform service that would otherwise raise them on its own thread.
    bool raiseEventsOnMainThread = true;
    // Pause the application while a full-screen ad covers it; only some platforms honour it
    // (the desktop's cards pause nothing: the game is beneath a modal overlay).
    bool pauseAppWhileFullScreen = false;
};

class AdService {
public:
    virtual ~AdService();

    virtual void Configure(const AdServiceOptions& options) = 0;
    // Calls `complete` on the main loop once the service is ready for requests.
    virtual void Initialize(std::function<void()> complete) = 0;

    // A banner view across the full width of the screen at `position`; nothing shows until it
    // has loaded (onLoaded, onFailedToLoad). A loaded banner shows at once.
    virtual std::shared_ptr<Ad> CreateBanner(const std::string& unitId, AdPosition position) = 0;
    virtual void LoadBanner(const std::shared_ptr<Ad>& banner) = 0;
    virtual void SetBannerVisible(const std::shared_ptr<Ad>& banner, bool visible) = 0;

    // Loads a full-screen ad of any format but the banner; `done` runs on the main loop.
    virtual void Load(AdFormat format, const std::string& unitId, AdLoadCallback done) = 0;
    // A loaded full-screen ad that has not been shown nor destroyed, and nothing else is on screen.
    virtual bool CanShow(const std::shared_ptr<Ad>& ad) const = 0;
    // Shows it full screen. A rewarded format calls `earned` when the player has earned the
    // reward, before the close. A failure to show is the ad's onFailedToShow.
    virtual void Show(const std::shared_ptr<Ad>& ad, std::function<void(const AdReward&)> earned = {}) = 0;
    // Takes a banner off the screen or drops a loaded ad; its events stop.
    virtual void Destroy(const std::shared_ptr<Ad>& ad) = 0;

    // A new service: made by the factory the running engine was given
    // (Engine::ProvideFactory<AdService>), else the desktop one.
    static std::shared_ptr<AdService> Create();
};

// A service that answers as a test tells it. Loads answer on the next main-loop pass with what
// `answers` holds for the format (an ad by default); a shown ad stays on screen until the test
// calls Earn, Close or FailShow. Every event still goes through the main-loop queue.
class ScriptedAdService : public AdService {
public:
    enum class Answer { Ad, Error, NoAd, Hold };
    struct Request {
        AdFormat format;
        std::string unitId;
    };

    explicit ScriptedAdService(Engine* engine = nullptr);
    ~ScriptedAdService() override { life_->alive = false; }

    Answer AnswerFor(AdFormat format) const;
    void SetAnswer(AdFormat format, Answer answer) { answers_[static_cast<int>(format)] = answer; }
    std::string errorMessage = "scripted failure";
    bool canShow = true;
    bool initialised = false;
    AdServiceOptions options;
    std::vector<Request> loads;  // every load and banner load, in order
    int shows = 0;

    void Configure(const AdServiceOptions& o) override { options = o; }
    void Initialize(std::function<void()> complete) override;
    std::shared_ptr<Ad> CreateBanner(const std::string& unitId, AdPosition position) override;
    void LoadBanner(const std::shared_ptr<Ad>& banner) override;
    void SetBannerVisible(const std::shared_ptr<Ad>& banner, bool visible) override;
    void Load(AdFormat format, const std::string& unitId, AdLoadCallback done) override;
    bool CanShow(const std::shared_ptr<Ad>& ad) const override;
    void Show(const std::shared_ptr<Ad>& ad, std::function<void(const AdReward&)> earned = {}) override;
    void Destroy(const std::shared_ptr<Ad>& ad) override;

    // The ad on screen (null when none) and whether the banner is shown.
    const std::shared_ptr<Ad>& OnScreen() const { return onScreen_; }
    bool BannerVisible() const { return bannerVisible_; }
    // Answers loads held with Answer::Hold: an ad, or the error.
    void ReleaseHeld(bool withAd = true);

    // What the ad on screen does next; each event is posted to the main loop. Earn reaches the
    // last shown ad's reward callback even after its close.
    void Earn(AdReward reward = {"coins", 1.0});
    void Close();
    void FailShow(std::string message);
    void Impression();
    void Paid(AdValue value);

private:
    void Deliver(const std::shared_ptr<Ad>& ad, std::function<void(Ad&)> event);
    void AnswerLoad(AdFormat format, const std::string& unitId, const AdLoadCallback& done, bool withAd);

    Engine* engine_;
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
    Answer answers_[5] = {Answer::Ad, Answer::Ad, Answer::Ad, Answer::Ad, Answer::Ad};
    struct Held {
        AdFormat format;
        std::string unitId;
        AdLoadCallback done;
        std::shared_ptr<Ad> banner;
    };
    std::vector<Held> held_;
    std::shared_ptr<Ad> onScreen_;
    std::function<void(const AdReward&)> earned_;
    bool bannerVisible_ = false;
};

// Runs `fn` on the main loop of `engine` (the current one when null) for as long as `life`
// holds; when no engine runs, the call is dropped with a log line.
void PostAdEvent(Engine* engine, const std::shared_ptr<LifeToken>& life, std::function<void()> fn);

}  // namespace engine
