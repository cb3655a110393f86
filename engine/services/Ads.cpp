/*
 * Names the ad formats, picks the ad service to use and implements a scripted one whose answers
 * are set beforehand. Loads and shows update the scripted state at once, but the callbacks go
 * through PostAdEvent to the engine's queue, so none runs inside the call that caused it. Events
 * of a particular ad pass through Deliver, which drops them once the ad is destroyed. A
 * full-screen ad is loaded, shown, and then driven by Earn, Impression, Paid, Close or FailShow.
 */
#include "engine/services/Ads.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/DesktopAds.h"

namespace engine {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewardedInterstitial";
        case AdFormat::AppOpen: return "appOpen";
    }
    return "unknown";
}

// Matches the exact spelling of AdFormatName, case included: "banner" is found, "Banner" is not.
std::optional<AdFormat> AdFormatFromName(std::string_view name) {
    for (AdFormat f : kAdFormats)
        if (name == AdFormatName(f)) return f;
    return std::nullopt;
}

Ad::Ad(AdFormat format, std::string unitId) : format_(format), unitId_(std::move(unitId)) {}

AdService::~AdService() = default;

// A service provided by the current engine wins; with no engine, or none provided, the desktop one
// is made.
std::shared_ptr<AdService> AdService::Create() {
    if (const Engine* engine = Engine::CurrentOrNull())
        if (std::shared_ptr<AdService> provided = engine->MakeProvided<AdService>()) return provided;
    return std::make_shared<DesktopAdService>();
}

// A null `engine` means the current one. The pointer may have been kept since the service was
// made, so it is checked for life before use; when the check fails, `fn` never runs.
void PostAdEvent(Engine* engine, const std::shared_ptr<LifeToken>& life, std::function<void()> fn) {
    if (!engine) engine = Engine::CurrentOrNull();
    FAIL_IF(!engine || !Engine::IsAlive(engine), Warning, "Ads: an ad event came with no engine running; dropped");
    engine->Post(life, std::move(fn));
}

// --- the scripted service ----------------------------------------------------------------------

ScriptedAdService::ScriptedAdService(Engine* engine) : engine_(engine ? engine : Engine::CurrentOrNull()) {}

ScriptedAdService::Answer ScriptedAdService::AnswerFor(AdFormat format) const {
    return answers_[static_cast<int>(format)];
}

// The flag is set at once, while `complete` comes later from the queue; it may be empty.
void ScriptedAdService::Initialize(std::function<void()> complete) {
    initialised = true;
    PostAdEvent(engine_, life_, [complete = std::move(complete)] {
        if (complete) complete();
    });
}

std::shared_ptr<Ad> ScriptedAdService::CreateBanner(const std::string& unitId, AdPosition) {
    return std::make_shared<Ad>(AdFormat::Banner, unitId);
}

// The request is recorded whatever the answer. On success the banner counts as visible straight
// away, before its onLoaded has run.
void ScriptedAdService::LoadBanner(const std::shared_ptr<Ad>& banner) {
    if (!banner) return;
    loads.push_back({AdFormat::Banner, banner->UnitId()});
    const Answer answer = AnswerFor(AdFormat::Banner);
    if (answer == Answer::Hold) {
        held_.push_back({AdFormat::Banner, banner->UnitId(), {}, banner});
        return;
    }
    const bool loaded = answer == Answer::Ad;
    if (loaded) bannerVisible_ = true;
    const std::string message = answer == Answer::Error ? errorMessage : "no fill";
    Deliver(banner, [loaded, message](Ad& ad) {
        if (loaded) {
            if (ad.onLoaded) ad.onLoaded();
        } else if (ad.onFailedToLoad) {
            ad.onFailedToLoad(AdError{message});
        }
    });
}

void ScriptedAdService::SetBannerVisible(const std::shared_ptr<Ad>& banner, bool visible) {
    if (banner && !banner->IsDestroyed()) bannerVisible_ = visible;
}

// The callback gets an ad and no error on success, no ad and an error for Answer::Error, and two
// nulls when there was simply no ad to give. A held request keeps its callback until ReleaseHeld.
void ScriptedAdService::Load(AdFormat format, const std::string& unitId, AdLoadCallback done) {
    loads.push_back({format, unitId});
    const Answer answer = AnswerFor(format);
    if (answer == Answer::Hold) {
        held_.push_back({format, unitId, std::move(done), nullptr});
        return;
    }
    if (answer == Answer::Ad) {
        AnswerLoad(format, unitId, done, true);
        return;
    }
    const bool error = answer == Answer::Error;
    PostAdEvent(engine_, life_, [done, error, message = errorMessage] {
        const AdError e{message};
        if (done) done(nullptr, error ? &e : nullptr);
    });
}

// Exactly one of the two arguments is non-null. The error lives on the stack of the queued
// function, so a callback must copy it to keep it beyond the call.
void ScriptedAdService::AnswerLoad(AdFormat format, const std::string& unitId, const AdLoadCallback& done, bool withAd) {
    auto ad = withAd ? std::make_shared<Ad>(format, unitId) : nullptr;
    PostAdEvent(engine_, life_, [done, ad, message = errorMessage] {
        const AdError e{message};
        if (done) done(ad, ad ? nullptr : &e);
    });
}

// Answers the held requests in the order they came, all the same way; a refusal carries
// errorMessage. A set `banner` tells a banner request from one with a callback.
void ScriptedAdService::ReleaseHeld(bool withAd) {
    std::vector<Held> held = std::move(held_);
    held_.clear();
    for (Held& h : held) {
        if (h.banner) {
            if (withAd) bannerVisible_ = true;
            Deliver(h.banner, [withAd, message = errorMessage](Ad& ad) {
                if (withAd && ad.onLoaded) ad.onLoaded();
                if (!withAd && ad.onFailedToLoad) ad.onFailedToLoad(AdError{message});
            });
        } else {
            AnswerLoad(h.format, h.unitId, h.done, withAd);
        }
    }
}

// One ad is on screen at a time, and each can be shown once: the shown mark outlasts Close, so
// another show needs a newly loaded ad.
bool ScriptedAdService::CanShow(const std::shared_ptr<Ad>& ad) const {
    return canShow && ad && !ad->IsDestroyed() && !ad->WasShown() && ad->Format() != AdFormat::Banner && !onScreen_;
}

// Counts every call, even a null or refused one. A refused show leaves the earlier reward callback
// in place.
void ScriptedAdService::Show(const std::shared_ptr<Ad>& ad, std::function<void(const AdReward&)> earned) {
    ++shows;
    if (!ad) return;
    if (!CanShow(ad)) {
        Deliver(ad, [](Ad& a) {
            if (a.onFailedToShow) a.onFailedToShow(AdError{"the ad cannot be shown now"});
        });
        return;
    }
    // Marked before onOpened is queued, so a second Show right after this one is already refused.
    ad->MarkShown();
    onScreen_ = ad;
    earned_ = std::move(earned);
    Deliver(ad, [](Ad& a) {
        if (a.onOpened) a.onOpened();
    });
}

// Events still queued for the ad are dropped when their turn comes. Destroying the ad on screen
// frees the screen without an onClosed.
void ScriptedAdService::Destroy(const std::shared_ptr<Ad>& ad) {
    if (!ad) return;
    ad->MarkDestroyed();
    if (ad->Format() == AdFormat::Banner) bannerVisible_ = false;
    if (onScreen_ == ad) onScreen_.reset();
}

// The last shown ad's reward callback, on screen or not: a platform service may report the
// reward after the close.
void ScriptedAdService::Earn(AdReward reward) {
    // The callback is copied, not taken, so a second Earn calls it again; the next accepted Show
    // replaces it.
    auto earned = earned_;
    if (!earned) return;
    PostAdEvent(engine_, life_, [earned, reward] {
        if (earned) earned(reward);
    });
}

void ScriptedAdService::Close() {
    // The screen is freed before onClosed is queued, so its handler can show the next ad. With
    // nothing on screen, Deliver ignores the null.
    std::shared_ptr<Ad> ad = std::exchange(onScreen_, nullptr);
    Deliver(ad, [](Ad& a) {
        if (a.onClosed) a.onClosed();
    });
}

// The ad leaves the screen but keeps its shown mark, so it cannot be tried again.
void ScriptedAdService::FailShow(std::string message) {
    std::shared_ptr<Ad> ad = std::exchange(onScreen_, nullptr);
    Deliver(ad, [message](Ad& a) {
        if (a.onFailedToShow) a.onFailedToShow(AdError{message});
    });
}

// Leaves the ad on screen, so it can be repeated; does nothing when there is none.
void ScriptedAdService::Impression() {
    Deliver(onScreen_, [](Ad& a) {
        if (a.onImpression) a.onImpression();
    });
}

void ScriptedAdService::Paid(AdValue value) {
    Deliver(onScreen_, [value](Ad& a) {
        if (a.onPaid) a.onPaid(value);
    });
}

// The queued function shares ownership of the ad, keeping it alive until then. Destruction is
// checked when the event runs, not when it is queued, and the handlers are looked up then too, so
// one set after the call is still reached.
void ScriptedAdService::Deliver(const std::shared_ptr<Ad>& ad, std::function<void(Ad&)> event) {
    if (!ad) return;
    PostAdEvent(engine_, life_, [ad, event = std::move(event)] {
        if (!ad->IsDestroyed()) event(*ad);
    });
}

}  // namespace engine
