#pragma once
// The one long-lived component that talks to the advertising service: the banner, interstitials,
// rewarded videos, rewarded interstitials and app-open ads. Its central job is the rewarded video:
// five places offer a reward for watching one (EAdsZone); when the video ends it decides whether
// the reward was earned and routes it to the screen that offered it, or shows the present
// screen's video-failed notice.
//
// The main menu creates it from its template when none exists; it keeps itself alive across
// scene loads ("AdsManager" in the persistent scene), so one serves the whole run.
//
// Offering a video: set the screen's "video asked for" flag if it doubles, then call
// AdsManager::Offer(zone). Offer works with no manager yet (a stadium started on its own): the
// video-failed notice shows and the zone's flag is cleared, as for any video that cannot play.
//
// Reward routing for screens of other features. Revive and FreeCoins are routed here directly.
// DoubleDaily (the daily reward panel), DoubleWin (the match-end panel) and DoubleDUV (the
// tournament platform's match-end panel) are routed through a hook their components fill (the
// match-end panel when it is made, the others when they start):
//
//     void DailyQuests::OnStart() {
//         AdsManager::SetRouteTarget(EAdsZone::DoubleDaily, *this,
//             {[this] { GetDoubleRewrad(); },
//              [this] { if (!m_DoubleGranted) m_IsDouble = false; }});
//     }
//     void DailyQuests::OnDestroy() { AdsManager::ClearRouteTarget(EAdsZone::DoubleDaily, *this); }
//
// `grant` runs when a video for the zone has earned its reward; `clearFlag` runs when a video
// for the zone earned nothing (not available, closed early, failed to show) and must clear the
// screen's double flag unless that screen's reward was already granted. The owner is held by a
// weak handle, so a route whose scene is gone reads as absent and is skipped even without the
// ClearRouteTarget. A claim should multiply only once `grant` ran, never on the flag alone:
// the flag means "video asked for", not "video watched". Without a `clearFlag`, a failed
// DoubleDUV video clears GameLogic.m_IsDouble (that panel's flag) unless the match-end panel's
// own double reward was granted (the DoubleWin route's `clearFlag` decides that).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/services/Ads.h"
#include "engine/services/DateTime.h"
#include "game/util/EAdsZone.h"

namespace game {

const char* EAdsZoneName(EAdsZone zone);

class AdsManager : public engine::Component {
public:
    struct RewardRoute {
        std::function<void()> grant;
        std::function<void()> clearFlag;
    };

    static inline engine::Handle<AdsManager> instance;

    EAdsZone m_Zone = EAdsZone::Count;
    bool m_CanGetReawrd = false;
    // The service's ad unit for each format, from the build settings.
    std::string m_AppOpenId;
    std::string m_BannerId;
    std::string m_InterstitialId;
    std::string m_RewardedId;
    std::string m_RewardedInterstitialId;
    std::shared_ptr<engine::Ad> m_BannerView;
    std::shared_ptr<engine::Ad> m_Interstitial;
    std::shared_ptr<engine::Ad> m_RewardedAd;
    std::shared_ptr<engine::Ad> m_RewardedInterstitialAd;
    std::shared_ptr<engine::Ad> m_AppOpenAd;
    bool isShowingAppOpenAd = false;
    bool isShowingBanner = false;
    static constexpr engine::TimeSpan APPOPEN_TIMEOUT = engine::TimeSpan::FromHours(4);
    // Unset (the earliest moment) until an app-open ad has loaded.
    engine::DateTime m_AppOpenAdExpireTime = engine::DateTime::MinValue();

    AdsManager();

    void OnStart() override;

    // --- what other parts call ---
    // Shows a rewarded video for the zone, or the video-failed notice at once.
    void ShowRewardVideo(EAdsZone zone);
    // ShowRewardVideo on the live manager; with none, the failure at once (notice, flag cleared).
    static void Offer(EAdsZone zone);
    static void SetRouteTarget(EAdsZone zone, engine::Component& owner, RewardRoute route);
    static void ClearRouteTarget(EAdsZone zone, const engine::Component& owner);

    void ShowInterstitial();
    void ShowRewardedInterstitialAd();
    void ShowAppOpenAdIfAvailable();
    void RequestAppOpenAd();
    void DestroyAppOpenAd();
    void ShowBanner(bool enable);
    void RequestRewardedVideo();
    bool IsAppOpenAdAvailable() const;

    // --- the service's events ---
    void HandleInitCompleteAction();
    void HandleOnBannerLoaded();
    void HandleOnBannerFailedToLoad(const engine::AdError& error);
    void OnInterstitialClosed();
    void HandleRewardedAdClosed();
    void HandleRewardedAdFailed(const engine::AdError& error);
    void RewardedVideoEarned(const engine::AdReward& reward);
    void HandleUserEarnedReward(const engine::AdReward& reward);
    void RewardedInterstitialEarned(const engine::AdReward& reward);
    void HandleAppOpenAdDidDismissFullScreenContent();
    void HandleAppOpenAdFailedToPresentFullScreenContent(const engine::AdError& error);
    void HandleAppOpenAdDidPresentFullScreenContent();
    void HandleAppOpenAdDidRecordImpression();
    void HandleAppOpenAdPaidEvent(const engine::AdValue& value);

    // A rewarded video was shown and its end has not been evaluated yet.
    bool VideoInProgress() const { return m_VideoInProgress; }
    bool RewardedLoading() const { return m_RewardedLoading; }
    engine::AdService* Service() const { return m_Service.get(); }

    const engine::OperationTable& Operations() const override;

private:
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardedInterstitial();
    void RewardedVideoAdClosedEvent();
    void AfterRewardVideoWatch();
    engine::Routine HandleRewardedVideoRoutine();
    // The service's queue of actions run during the next frame update.
    void NextFrame(std::function<void()> action);
    // No reward for the zone: the present screen's failure notice, and the zone's flag cleared.
    static void VideoFailed(EAdsZone zone);

    std::shared_ptr<engine::AdService> m_Service;
    bool m_RewardedLoading = false;
    bool m_VideoInProgress = false;
    bool m_Initialised = false;
};

}  // namespace game
