/*
 * Plays the part of an ad platform on the desktop, with loads, failures, shows and rewards driven
 * by settings. The settings start from built-in values, then take the JSON file and last the
 * environment; a number that cannot be used leaves the earlier one in place. A load is a timer
 * that ends in a callback, and the timers are run by a pump that posts itself to the engine while
 * any remain. One full-screen ad is up at a time: Show records it in onScreen_, and CardClosed
 * releases it when the presenter reports the close. Posted calls carry the life_ token, which the
 * destructor switches off.
 */
#include "engine/services/DesktopAds.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameData.h"
#include "engine/core/Log.h"
#include "engine/core/TextFile.h"

namespace engine {

using Json = nlohmann::json;

namespace {

std::string Shown(double v) {
    char text[32];
    // %g keeps six significant digits, so a large seed appears rounded in the log: 2147483647
    // shows as 2.14748e+09.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A number within [lo, hi] into `out`; anything else keeps `out`, with a line naming `what`.
template <class T>
void Take(double value, T& out, double lo, double hi, const std::string& what) {
    // The finite check is needed for NaN, which compares false with both bounds and would
    // otherwise pass as in range.
    FAIL_IF(!std::isfinite(value) || value < lo || value > hi, Warning,
            "Ads settings: " + what + " is " + Shown(value) + ", outside " + Shown(lo) + " to " + Shown(hi) +
                "; keeping " + Shown(static_cast<double>(out)));
    // Whole-number settings refuse a fraction where the cast would silently cut it, so 3.5 does
    // not become 3. The range check comes first, and the bounds passed in keep the cast within the
    // type.
    if constexpr (std::is_integral_v<T>) {
        FAIL_IF(std::floor(value) != value, Warning,
                "Ads settings: " + what + " is not a whole number; keeping " + Shown(static_cast<double>(out)));
    }
    out = static_cast<T>(value);
}

template <class T>
void FromFile(const Json& root, const char* key, T& out, double lo, double hi) {
    auto it = root.find(key);
    if (it == root.end()) return;
    // The value is dumped with invalid UTF-8 replaced, because the default handler would throw
    // while the warning is being put together.
    FAIL_IF(!it->is_number(), Warning,
            std::string("Ads settings: '") + key + "' in the file is not a number (" +
                Log::Quote(it->dump(-1, ' ', false, Json::error_handler_t::replace)) + "); keeping " +
                Shown(static_cast<double>(out)));
    Take(it->get<double>(), out, lo, hi, std::string("'") + key + "' in the file");
}

template <class T>
void FromEnvironment(const DesktopAdSettings::Environment& env, const char* name, T& out, double lo, double hi) {
    if (!env) return;
    const std::optional<std::string> text = env(name);
    if (!text) return;
    // strtod sets errno only on failure, so an ERANGE left by an earlier call would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    // Rejects text without a number at its start, text with something after it, such as "5s", and
    // values beyond a double's range.
    FAIL_IF(end == text->c_str() || *end != '\0' || errno == ERANGE, Warning,
            std::string("Ads settings: ") + name + " is not a number (" + Log::Quote(*text) + "); keeping " +
                Shown(static_cast<double>(out)));
    Take(value, out, lo, hi, name);
}

// A list of format names; an unknown name is named and skipped, the others still count.
std::vector<AdFormat> Formats(const std::vector<std::string>& names, const std::string& where) {
    std::vector<AdFormat> out;
    for (const std::string& n : names) {
        // Empty names are skipped without a warning. A list made only of them, such as "," in the
        // environment, gives an empty result and so clears the list from the file.
        if (n.empty()) continue;
        if (auto f = AdFormatFromName(n)) {
            // A format named twice is kept once, at its first place.
            if (std::find(out.begin(), out.end(), *f) == out.end()) out.push_back(*f);
        } else {
            Log::Warning("Ads settings: " + where + " names no ad format: " + Log::Quote(n) +
                         " (banner, interstitial, rewarded, rewardedInterstitial, appOpen)");
        }
    }
    return out;
}

void FormatsFromFile(const Json& root, const char* key, std::vector<AdFormat>& out) {
    auto it = root.find(key);
    if (it == root.end()) return;
    std::vector<std::string> names;
    bool good = it->is_array();
    for (const Json& n : good ? *it : Json::array()) {
        // One entry that is not a string rejects the whole list, whereas a string that names no
        // format costs only itself.
        if (!n.is_string()) {
            good = false;
            break;
        }
        names.push_back(n.get<std::string>());
    }
    FAIL_IF(!good, Warning,
            std::string("Ads settings: '") + key + "' in the file is not a list of format names; keeping none");
    out = Formats(names, std::string("'") + key + "' in the file");
}

void FormatsFromEnvironment(const DesktopAdSettings::Environment& env, const char* name, std::vector<AdFormat>& out) {
    if (!env) return;
    const std::optional<std::string> text = env(name);
    if (!text) return;
    std::vector<std::string> names;
    std::size_t start = 0;
    // The comparison includes the end, so that the part after the last comma is also taken. For
    // "banner, rewarded" the parts start at 0 and 7; the last one sets `start` to 17, past the
    // size of 16, and the loop ends.
    while (start <= text->size()) {
        std::size_t comma = text->find(',', start);
        if (comma == std::string::npos) comma = text->size();
        std::string part = text->substr(start, comma - start);
        // For a part of blanks only, find_first_not_of gives npos and everything is erased. The
        // next line then gets npos + 1, which is 0, and erases nothing more.
        part.erase(0, part.find_first_not_of(" \t"));
        part.erase(part.find_last_not_of(" \t") + 1);
        names.push_back(part);
        start = comma + 1;
    }
    out = Formats(names, name);
}

}  // namespace

bool DesktopAdSettings::FailsLoad(AdFormat f) const {
    return std::find(failLoad.begin(), failLoad.end(), f) != failLoad.end();
}
bool DesktopAdSettings::FailsShow(AdFormat f) const {
    return std::find(failShow.begin(), failShow.end(), f) != failShow.end();
}

DesktopAdSettings::Environment DesktopAdSettings::ProcessEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset, so it leaves the file's value alone.
        if (!value || !*value) return std::nullopt;
        return std::string(value);
    };
}

std::filesystem::path DesktopAdSettings::DefaultFile() {
    return GameData::File("ads.json");
}

DesktopAdSettings DesktopAdSettings::FromText(std::string_view text, const Environment& env, std::string_view origin) {
    DesktopAdSettings s;
    Json root = Json::object();
    // Empty text means there is no file to read and is passed over quietly; Load has already
    // logged the reason.
    if (!text.empty()) {
        try {
            root = Json::parse(text);
        } catch (const Json::parse_error& e) {
            Log::Warning("Ads settings: " + Log::Quote(origin) + " is not valid JSON (at " + TextPosition(text, e.byte) +
                         "); using the built-in values");
            root = Json::object();
        }
        // Valid JSON may still be a list or a bare number. An empty object takes its place, so the
        // lookups below find no keys.
        if (!root.is_object()) {
            Log::Warning("Ads settings: " + Log::Quote(origin) + " does not hold a JSON object; using the built-in values");
            root = Json::object();
        }
    }
    FromFile(root, "fillRate", s.fillRate, 0.0, 1.0);
    FromFile(root, "loadDelaySeconds", s.loadDelaySeconds, 0.0, 60.0);
    FromFile(root, "videoSeconds", s.videoSeconds, 1.0, 120.0);
    FromFile(root, "seed", s.seed, 0.0, 2147483647.0);
    FormatsFromFile(root, "failLoad", s.failLoad);
    FormatsFromFile(root, "failShow", s.failShow);
    // Read after the file, so the environment wins, but only with a usable value: with 0.5 in the
    // file and CURLSHOT_ADS_FILL_RATE=2, the rate stays 0.5.
    FromEnvironment(env, "CURLSHOT_ADS_FILL_RATE", s.fillRate, 0.0, 1.0);
    FromEnvironment(env, "CURLSHOT_ADS_LOAD_DELAY", s.loadDelaySeconds, 0.0, 60.0);
    FromEnvironment(env, "CURLSHOT_ADS_VIDEO_SECONDS", s.videoSeconds, 1.0, 120.0);
    FromEnvironment(env, "CURLSHOT_ADS_SEED", s.seed, 0.0, 2147483647.0);
    FormatsFromEnvironment(env, "CURLSHOT_ADS_FAIL_LOAD", s.failLoad);
    FormatsFromEnvironment(env, "CURLSHOT_ADS_FAIL_SHOW", s.failShow);
    return s;
}

DesktopAdSettings DesktopAdSettings::Load(const std::filesystem::path& file, const Environment& env) {
    std::string text, error;
    if (file.empty()) {
        Log::Debug("Ads settings: no data folder; using the built-in values and the environment");
    } else if (!ReadTextFile(file, kMaxFileBytes, text, error)) {
        Log::Warning("Ads settings: cannot read " + Log::Quote(file.string()) + " (" + error +
                     "); using the built-in values and the environment");
        // Whatever a failed read may have left must not be parsed as settings.
        text.clear();
    } else if (text.empty()) {
        // An empty file is most likely one cut short: said, as for the other tuning files.
        Log::Warning("Ads settings: " + Log::Quote(file.string()) +
                     " is empty; using the built-in values and the environment");
    }
    return FromText(text, env, file.string());
}

// --- the service ------------------------------------------------------------------------------

DesktopAdService::DesktopAdService(DesktopAdSettings settings, Engine* engine)
    : settings_(std::move(settings)),
      engine_(engine ? engine : Engine::CurrentOrNull()),
      fill_(static_cast<std::mt19937::result_type>(settings_.seed)) {}

DesktopAdService::~DesktopAdService() {
    // Callbacks handed out earlier may outlive the service. They hold the token and look at this
    // flag before they touch `this`.
    life_->alive = false;
}

void DesktopAdService::SetPresenter(std::shared_ptr<AdPresenter> presenter) {
    Engine::Current().Provide<AdPresenter>(std::move(presenter));
}

std::shared_ptr<AdPresenter> DesktopAdService::Presenter() {
    // Looked up on each use and not kept, so a presenter provided later is picked up; callers
    // check for null.
    return Engine::Current().Shared<AdPresenter>();
}

double DesktopAdService::Now() const {
    return Engine::IsAlive(engine_) ? engine_->GetClock().realtime : 0.0;
}

void DesktopAdService::After(double delay, std::function<void()> fn) {
    // Due times are absolute on the engine's realtime clock. Even a delay of 0 goes through the
    // pump, so the function does not run inside the caller's own call.
    timers_.push_back({Now() + delay, std::move(fn)});
    // One pump serves all timers. Posting another for each new timer would run several chains side
    // by side.
    if (pumping_) return;
    pumping_ = true;
    PostAdEvent(engine_, life_, [this] { Pump(); });
}

// Once a frame while anything waits: a posted call that posts again runs at the next frame's
// pass, so the pump never spins inside one frame.
void DesktopAdService::Pump() {
    const double now = Now();
    std::vector<Timer> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->due <= now) {
            // Due timers are moved out before any of them runs, because a callback may start
            // another load, and its push_back into timers_ would invalidate the iterators here.
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    for (Timer& t : due) t.fn();
    // pumping_ stays true while the callbacks run, so an After called from one only adds its
    // timer. This check then sees it and keeps the pump going.
    if (timers_.empty()) {
        pumping_ = false;
        return;
    }
    PostAdEvent(engine_, life_, [this] { Pump(); });
}

std::optional<std::string> DesktopAdService::LoadFailure(AdFormat format) {
    // A format set to fail is decided before the draw, so it does not use up a random number.
    if (settings_.FailsLoad(format)) return std::string("Load failed (the ads settings fail every ") +
                                             AdFormatName(format) + " load)";
    // The draws come from the generator seeded by the settings, so the same seed and order of
    // loads repeat the same outcomes. At a rate of 0.25 a draw of 0.2 fills and one of 0.3 does
    // not.
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    // A fill rate of 1 fills every time and 0 never, whatever the draw.
    if (settings_.fillRate < 1.0f && !(draw(fill_) < settings_.fillRate)) return std::string("No fill");
    return std::nullopt;
}

void DesktopAdService::Initialize(std::function<void()> complete) {
    PostAdEvent(engine_, life_, [complete = std::move(complete)] {
        if (complete) complete();
    });
}

std::shared_ptr<Ad> DesktopAdService::CreateBanner(const std::string& unitId, AdPosition position) {
    if (position != AdPosition::Bottom) Log::Warning("Ads: the desktop draws banners at the bottom only");
    return std::make_shared<Ad>(AdFormat::Banner, unitId);
}

void DesktopAdService::LoadBanner(const std::shared_ptr<Ad>& banner) {
    if (!banner) return;
    // Held weakly, so a pending load does not keep alive a banner that the caller has let go.
    std::weak_ptr<Ad> weak = banner;
    After(settings_.loadDelaySeconds, [this, weak] {
        std::shared_ptr<Ad> ad = weak.lock();
        if (!ad || ad->IsDestroyed()) return;
        if (auto failure = LoadFailure(AdFormat::Banner)) {
            if (ad->onFailedToLoad) ad->onFailedToLoad(AdError{*failure});
            return;
        }
        // A new banner takes the strip from the one before.
        banner_ = ad;
        // Set before onLoaded is called, so that a handler may call SetBannerVisible at once and
        // not be turned away.
        bannerLoaded_ = true;
        if (auto presenter = Presenter()) presenter->SetBanner(true);
        if (ad->onLoaded) ad->onLoaded();
    });
}

void DesktopAdService::SetBannerVisible(const std::shared_ptr<Ad>& banner, bool visible) {
    // Only the banner that holds the strip may change it; one that was replaced cannot hide its
    // successor.
    if (!banner || banner != banner_ || banner->IsDestroyed() || !bannerLoaded_) return;
    if (auto presenter = Presenter()) presenter->SetBanner(visible);
}

void DesktopAdService::Load(AdFormat format, const std::string& unitId, AdLoadCallback done) {
    FAIL_IF(format == AdFormat::Banner, Warning, "Ads: a banner is loaded through its view (CreateBanner, LoadBanner)");
    After(settings_.loadDelaySeconds, [this, format, unitId, done = std::move(done)] {
        if (!done) return;
        if (auto failure = LoadFailure(format)) {
            // Exactly one of the two arguments is non-null. The error is a local, so the callback
            // must copy what it wants to keep beyond the call.
            const AdError error{*failure};
            done(nullptr, &error);
            return;
        }
        done(std::make_shared<Ad>(format, unitId), nullptr);
    });
}

bool DesktopAdService::CanShow(const std::shared_ptr<Ad>& ad) const {
    // An ad can be shown once, and not while another card is up.
    return ad && ad->Format() != AdFormat::Banner && !ad->IsDestroyed() && !ad->WasShown() && !onScreen_;
}

void DesktopAdService::Deliver(const std::shared_ptr<Ad>& ad, std::function<void(Ad&)> event) {
    // The event holds a share of the ad, and destruction is checked when it runs, not when it is
    // posted. An ad destroyed in between therefore hears nothing more.
    PostAdEvent(engine_, life_, [ad, event = std::move(event)] {
        if (ad && !ad->IsDestroyed()) event(*ad);
    });
}

void DesktopAdService::Show(const std::shared_ptr<Ad>& ad, std::function<void(const AdReward&)> earned) {
    if (!ad) return;
    // `ad` is captured by reference, so this helper may be used only within Show; the posted event
    // takes its own copy through Deliver.
    auto fail = [this, &ad](std::string message) {
        Deliver(ad, [message = std::move(message)](Ad& a) {
            if (a.onFailedToShow) a.onFailedToShow(AdError{message});
        });
    };
    if (!CanShow(ad)) {
        fail(ad->WasShown() ? "The ad has already been shown" : "The ad cannot be shown now");
        return;
    }
    if (settings_.FailsShow(ad->Format())) {
        // A failure forced by the settings uses the ad up, so a second try reports that it was
        // already shown. The failure for want of a presenter, further down, leaves the ad unmarked
        // and it can be tried again.
        ad->MarkShown();
        fail(std::string("Show failed (the ads settings fail every ") + AdFormatName(ad->Format()) + " show)");
        return;
    }
    std::shared_ptr<AdPresenter> presenter = Presenter();
    const bool rewarded = ad->Format() == AdFormat::Rewarded || ad->Format() == AdFormat::RewardedInterstitial;
    AdCardRequest request{ad->Format(), ad->UnitId(), rewarded ? settings_.videoSeconds : 0.0f};
    std::weak_ptr<LifeToken> life = life_;
    // The presenter may keep this callback longer than the service lives, so the token is checked
    // before CardClosed is reached through `this`.
    auto closed = [this, life, ad](bool watchedToEnd) {
        if (auto alive = life.lock(); alive && alive->alive) CardClosed(ad, watchedToEnd);
    };
    if (!presenter || !presenter->ShowCard(request, closed)) {
        fail("No house ad can be drawn here (no presenter)");
        return;
    }
    ad->MarkShown();
    // Set only once ShowCard has accepted the card. The presenter therefore has to call `closed`
    // after ShowCard returns, when CardClosed can match the ad against onScreen_.
    onScreen_ = ad;
    earned_ = std::move(earned);
    Deliver(ad, [](Ad& a) {
        if (a.onOpened) a.onOpened();
        if (a.onImpression) a.onImpression();
        // A house ad earns nothing.
        if (a.onPaid) a.onPaid(AdValue{"USD", 0});
    });
}

void DesktopAdService::CardClosed(const std::shared_ptr<Ad>& ad, bool watchedToEnd) {
    // Ignores a repeated close, or one for an ad that is not on screen, so the reward cannot be
    // paid twice.
    if (onScreen_ != ad) return;
    // Released before the events are posted, so a handler of onClosed can show the next ad
    // straight away.
    onScreen_.reset();
    auto earned = std::exchange(earned_, nullptr);
    const bool rewarded = ad->Format() == AdFormat::Rewarded || ad->Format() == AdFormat::RewardedInterstitial;
    // The reward comes before the close, as a platform service reports them.
    if (rewarded && watchedToEnd && earned && !ad->IsDestroyed())
        PostAdEvent(engine_, life_, [earned] { earned(AdReward{"coins", 1.0}); });
    Deliver(ad, [](Ad& a) {
        if (a.onClosed) a.onClosed();
    });
}

void DesktopAdService::Destroy(const std::shared_ptr<Ad>& ad) {
    if (!ad) return;
    // Silences events still on their way to this ad. If its card is up, onScreen_ stays set until
    // the presenter reports the close, and other ads cannot be shown before that.
    ad->MarkDestroyed();
    // A banner that was already replaced leaves the strip to the one that holds it now.
    if (ad == banner_) {
        if (auto presenter = Presenter(); presenter && bannerLoaded_) presenter->SetBanner(false);
        banner_.reset();
        bannerLoaded_ = false;
    }
}

}  // namespace engine
