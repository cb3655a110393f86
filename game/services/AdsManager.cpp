/*
 * Loads and shows the ads, and turns a watched rewarded video into a call on the screen that
 * offered it. An offer stores its zone in m_Zone and sets m_VideoInProgress; the earned callback
 * only sets m_CanGetReawrd, and the close or show failure starts a routine that reads these fields
 * and either routes the reward or reports a failure. Screens with their own hooks are found in a
 * table shared by the whole program, apart from any manager. Service callbacks hold weak handles,
 * and much of their work is posted to the next frame.
 */
#include "game/services/AdsManager.h"

#include <array>
#include <string>

#include "game/match/GameLogic.h"
#include "game/services/CoinsMenuController.h"
#include "game/ui/GameplayMenuController.h"
#include "game/ui/MenuController.h"
#include "game/util/BuildSettings.h"
#include "game/util/Global.h"
#include "game/util/Names.h"

namespace game {

using namespace engine;

namespace {

// One entry of the hook table. A default entry has no owner, so LiveRoute treats it as no hook at
// all.
struct Route {
    Handle<Component> owner;
    AdsManager::RewardRoute route;
};

// The hooks of the zones whose screens belong to other features, by zone. Each owner is a weak
// handle: a route outlives nothing it points at.
std::array<Route, static_cast<int>(EAdsZone::Count)>& Routes() {
    // Built on first use and not tied to a manager, so a screen can set its hook before any
    // AdsManager exists, and the static Offer can still reach that hook to clear a flag.
    static std::array<Route, static_cast<int>(EAdsZone::Count)> routes;
    return routes;
}

// Besides choosing the zones with hooks, this check keeps Count out of the table: the array has
// Count entries, so that index would be one past the end.
bool Hookable(EAdsZone zone) {
    return zone == EAdsZone::DoubleDaily || zone == EAdsZone::DoubleDUV || zone == EAdsZone::DoubleWin;
}

// The result points into the table, so use it at once and do not store it: a later SetRouteTarget
// or ClearRouteTarget changes the entry behind it. An owner already marked for destruction counts
// as gone.
const Route* LiveRoute(EAdsZone zone) {
    if (!Hookable(zone)) return nullptr;
    const Route& r = Routes()[static_cast<int>(zone)];
    Component* owner = r.owner.Get();
    return owner && !owner->IsDestroyPending() ? &r : nullptr;
}

void SetShown(const Handle<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}

MenuController* Menu() {
    return MenuController::instance.Get();
}
GameplayMenuController* Hud() {
    return GameplayMenuController::instance.Get();
}

// The loading notice goes on the HUD when it is present, else on the menu.
void ShowLoadingNotice() {
    if (GameplayMenuController* hud = Hud())
        SetShown(hud->m_PanelVideoLoading, true);
    else if (MenuController* menu = Menu())
        SetShown(menu->m_PanelVideoLoading, true);
}

// The failure notice goes on the menu when it is present, else on the HUD.
void ShowFailedNotice() {
    if (MenuController* menu = Menu()) {
        SetShown(menu->m_PanelVideoLoading, false);
        SetShown(menu->m_PanelVideoFailed, true);
    } else if (GameplayMenuController* hud = Hud()) {
        SetShown(hud->m_PanelVideoLoading, false);
        SetShown(hud->m_PanelVideoFailed, true);
    }
}

// Clears the failure notice as well as the loading one, since a notice from an earlier failed
// offer may still be showing when a later video pays out.
void HideNotices() {
    if (GameplayMenuController* hud = Hud()) {
        SetShown(hud->m_PanelVideoLoading, false);
        SetShown(hud->m_PanelVideoFailed, false);
    } else if (MenuController* menu = Menu()) {
        SetShown(menu->m_PanelVideoLoading, false);
        SetShown(menu->m_PanelVideoFailed, false);
    }
}

// The match's double flag, unless the match-end panel's double reward was already granted (the
// panel's own clearFlag knows): a failed video of another zone must not take back a reward that
// was earned.
void ClearMatchDoubleFlag() {
    GameLogic* logic = GameLogic::instance.Get();
    // The flag belongs to the match, so without a match there is nothing to clear.
    if (!logic) return;
    if (const Route* r = LiveRoute(EAdsZone::DoubleWin); r && r->route.clearFlag) {
        r->route.clearFlag();
        return;
    }
    // Reached when no live match-end panel with a clearFlag can tell whether its reward was
    // granted, so the flag is cleared unconditionally.
    logic->m_IsDouble = false;
}

// A video for `zone` earned nothing: only that zone's flag is cleared.
void ClearZoneFlag(EAdsZone zone) {
    switch (zone) {
        case EAdsZone::DoubleWin:
            ClearMatchDoubleFlag();
            return;
        case EAdsZone::DoubleDaily:
        case EAdsZone::DoubleDUV:
            // The panel's own clearFlag comes first. Without one, only DoubleDUV has a fallback,
            // because its flag is in GameLogic; for DoubleDaily nothing is changed.
            if (const Route* r = LiveRoute(zone); r && r->route.clearFlag)
                r->route.clearFlag();
            else if (zone == EAdsZone::DoubleDUV)
                ClearMatchDoubleFlag();
            return;
        case EAdsZone::Revive:
        case EAdsZone::FreeCoins:
        case EAdsZone::Count:
            return;
    }
}

void Skipped(EAdsZone zone, const char* why) {
    Log::Info(std::string("AdsManager: the ") + EAdsZoneName(zone) + " reward is not routed: " + why);
}

// Finds the receiver at the moment of payout, not at the time of the offer, because the screen may
// have gone while the video played. If the receiver is missing, the reward is only logged and not
// kept for later.
void RouteReward(EAdsZone zone) {
    switch (zone) {
        case EAdsZone::DoubleDaily:
        case EAdsZone::DoubleDUV:
            if (const Route* r = LiveRoute(zone); r && r->route.grant)
                r->route.grant();
            else
                Skipped(zone, "its panel is not loaded");
            return;
        case EAdsZone::Revive: {
            GameLogic* logic = GameLogic::instance.Get();
            if (!logic) return Skipped(zone, "no match is loaded");
            // Reviving a match that is no longer over would tear down the level in play.
            if (!Global::m_GameOver) return Skipped(zone, "the match is not over");
            logic->Revive();
            return;
        }
        case EAdsZone::FreeCoins:
            if (CoinsMenuController* coins = CoinsMenuController::m_Instance.Get())
                coins->UpdateCoins();
            else
                Skipped(zone, "the coins panel is not loaded");
            return;
        case EAdsZone::DoubleWin:
            if (const Route* r = LiveRoute(zone); r && r->route.grant)
                r->route.grant();
            else
                Skipped(zone, "the match-end panel is not loaded");
            return;
        case EAdsZone::Count:
            return;
    }
}

}  // namespace

const char* EAdsZoneName(EAdsZone zone) {
    switch (zone) {
        case EAdsZone::DoubleDaily: return "DoubleDaily";
        case EAdsZone::Revive: return "Revive";
        case EAdsZone::FreeCoins: return "FreeCoins";
        case EAdsZone::DoubleWin: return "DoubleWin";
        case EAdsZone::DoubleDUV: return "DoubleDUV";
        case EAdsZone::Count: return "Count";
    }
    // Reached only by a value outside the enumeration. Returning text and not a null pointer
    // matters because callers build std::string messages from the result.
    return "Unknown";
}

AdsManager::AdsManager() {
    // The ids are copied at construction, so they are in place before OnStart can lead to the
    // first request.
    const BuildSettings& settings = BuildSettings::Current();
    m_AppOpenId = settings.adAppOpenId;
    m_BannerId = settings.adBannerId;
    m_InterstitialId = settings.adInterstitialId;
    m_RewardedId = settings.adRewardedId;
    m_RewardedInterstitialId = settings.adRewardedInterstitialId;
}

// --- set-up --------------------------------------------------------------------------------------

void AdsManager::OnStart() {
    // Set before the service has finished initialising, so an offer made in between reaches this
    // manager, finds no loaded ad and takes the failure path.
    instance = this;
    GameObject& self = GetGameObject();
    self.name = "AdsManager";
    if (!self.Parent())
        GameObject::DontDestroyOnLoad(self);
    else
        Log::Warning("AdsManager: its object has a parent, so it does not outlive the scene");
    m_Service = AdService::Create();
    m_Service->Configure(AdServiceOptions{true, true});
    Handle<AdsManager> me(this);
    m_Service->Initialize([me] {
        if (AdsManager* m = me.Get()) m->HandleInitCompleteAction();
    });
}

// Callers pass lambdas that capture a bare this. That holds only because the action is posted with
// this manager as its owner; posting it elsewhere would need a weak handle.
void AdsManager::NextFrame(std::function<void()> action) {
    // The main loop's queue runs it at the next frame and drops it if this manager is gone.
    MainThread::Post(*this, std::move(action));
}

void AdsManager::HandleInitCompleteAction() {
    Log::Info("Initialization complete.");
    m_Initialised = true;
    // Only the banner and the rewarded video are loaded up front. The first ShowInterstitial or
    // ShowRewardedInterstitialAd call finds nothing and starts a load, and an app-open ad waits
    // for RequestAppOpenAd.
    NextFrame([this] {
        RequestBanner();
        RequestRewardedVideo();
    });
}

// --- routes ----------------------------------------------------------------------------------------

void AdsManager::SetRouteTarget(EAdsZone zone, Component& owner, RewardRoute route) {
    FAIL_IF(!Hookable(zone), Warning,
            std::string("AdsManager: the ") + EAdsZoneName(zone) +
                " reward is routed by the manager itself; the hook of '" + owner.GetGameObject().name +
                "' is not taken");
    // Owner and callbacks are replaced together, so the latest screen to register for a zone wins.
    Routes()[static_cast<int>(zone)] = {Handle<Component>(&owner), std::move(route)};
}

void AdsManager::ClearRouteTarget(EAdsZone zone, const Component& owner) {
    if (!Hookable(zone)) return;
    Route& r = Routes()[static_cast<int>(zone)];
    // Only the current owner can remove the hook. If a new panel registers before the old one is
    // destroyed, the addresses differ and the new panel's hook stays.
    if (r.owner.RawPointer() == &owner) r = {};
}

// --- banner ----------------------------------------------------------------------------------------

void AdsManager::RequestBanner() {
    if (!m_Service) return;
    // The previous banner is destroyed first, so a repeated request does not leave two banners at
    // the bottom of the screen.
    if (m_BannerView) m_Service->Destroy(m_BannerView);
    m_BannerView = m_Service->CreateBanner(m_BannerId, AdPosition::Bottom);
    if (!m_BannerView) return;
    Handle<AdsManager> me(this);
    // Both callbacks are attached before LoadBanner, so a result that arrives during that call is
    // not missed.
    m_BannerView->onLoaded = [me] {
        if (AdsManager* m = me.Get()) m->HandleOnBannerLoaded();
    };
    m_BannerView->onFailedToLoad = [me](const AdError& e) {
        if (AdsManager* m = me.Get()) m->HandleOnBannerFailedToLoad(e);
    };
    m_Service->LoadBanner(m_BannerView);
}

void AdsManager::HandleOnBannerLoaded() {
    Log::Info("HandleOnBannerLoaded event received");
    // Means that a banner has loaded, not that it is visible: ShowBanner(false) leaves it true, so
    // a later ShowBanner(true) still works.
    isShowingBanner = true;
    if (m_Service && m_BannerView) m_Service->SetBannerVisible(m_BannerView, true);
}

void AdsManager::HandleOnBannerFailedToLoad(const AdError& error) {
    Log::Info("HandleOnBannerFailedToLoad event received with message: " + error.message);
    isShowingBanner = false;
}

void AdsManager::ShowBanner(bool enable) {
    if (!isShowingBanner || !m_BannerView || !m_Service) return;
    m_Service->SetBannerVisible(m_BannerView, enable);
}

// --- interstitial ------------------------------------------------------------------------------------

void AdsManager::RequestInterstitial() {
    if (!m_Service) return;
    // The old ad is dropped before the load starts, so while the new one is on its way
    // ShowInterstitial finds nothing to show.
    if (m_Interstitial) {
        m_Service->Destroy(m_Interstitial);
        m_Interstitial.reset();
    }
    Handle<AdsManager> me(this);
    m_Service->Load(AdFormat::Interstitial, m_InterstitialId, [me](std::shared_ptr<Ad> ad, const AdError* error) {
        AdsManager* m = me.Get();
        if (!m) return;
        // After either kind of failure m_Interstitial stays empty and no retry is started here;
        // the next ShowInterstitial call asks again.
        FAIL_IF(error, Info, "Interstitial ad failed to load with error: " + error->message);
        FAIL_IF(!ad, Info, "Interstitial ad failed to load.");
        Log::Info("Interstitial ad loaded.");
        m->m_Interstitial = ad;
        ad->onClosed = [me] {
            if (AdsManager* m2 = me.Get()) m2->OnInterstitialClosed();
        };
    });
}

void AdsManager::OnInterstitialClosed() {
    RequestInterstitial();
}

void AdsManager::ShowInterstitial() {
    // The pending zone belongs to the video whose end is still to be evaluated.
    FAIL_IF(m_VideoInProgress, Info, "AdsManager: a rewarded video is in progress; no interstitial now");
    // Count means that no zone is waiting for a reward, which RewardedVideoAdClosedEvent takes as
    // nothing to evaluate.
    m_Zone = EAdsZone::Count;
    if (m_Service && m_Interstitial && m_Service->CanShow(m_Interstitial)) {
        m_Service->Show(m_Interstitial);
        return;
    }
    // Nothing is shown for this call; the load serves a later one.
    RequestInterstitial();
}

// --- rewarded video ----------------------------------------------------------------------------------

void AdsManager::RequestRewardedVideo() {
    if (!m_Service) return;
    // Set before Load, because a callback that ran inside Load would clear it first, and setting
    // it afterwards would leave it stuck at true.
    m_RewardedLoading = true;
    Handle<AdsManager> me(this);
    m_Service->Load(AdFormat::Rewarded, m_RewardedId, [me](std::shared_ptr<Ad> ad, const AdError* error) {
        AdsManager* m = me.Get();
        if (!m) return;
        // Cleared before the failure exits below. Otherwise one failed load would look like a load
        // still on its way, and ShowRewardVideo would not ask again.
        m->m_RewardedLoading = false;
        FAIL_IF(error, Info, "Rewarded ad failed to load with error: " + error->message);
        FAIL_IF(!ad, Info, "Rewarded ad failed to load.");
        Log::Info("Rewarded ad loaded.");
        m->m_RewardedAd = ad;
        ad->onFailedToShow = [me](const AdError& e) {
            if (AdsManager* m2 = me.Get()) m2->HandleRewardedAdFailed(e);
        };
        ad->onClosed = [me] {
            if (AdsManager* m2 = me.Get()) m2->HandleRewardedAdClosed();
        };
    });
}

void AdsManager::ShowRewardVideo(EAdsZone zone) {
    FAIL_IF(zone == EAdsZone::Count, Warning, "AdsManager: ShowRewardVideo needs a zone; Count offers nothing");
    // A second offer while a video plays (or waits for its evaluation) would run the failure
    // path over the video on screen. Its own flag, if it set one, is cleared so it can be
    // offered again; the pending zone's flag is left alone.
    if (m_VideoInProgress) {
        Log::Info(std::string("AdsManager: a rewarded video for ") + EAdsZoneName(m_Zone) +
                  " is in progress; the offer for " + EAdsZoneName(zone) + " is ignored");
        // A repeated offer for the zone already playing keeps its flag, since the video on screen
        // can still earn that reward.
        if (zone != m_Zone) ClearZoneFlag(zone);
        return;
    }
    ShowLoadingNotice();
    m_Zone = zone;
    if (m_Service && m_RewardedAd && m_Service->CanShow(m_RewardedAd)) {
        // Set before Show, because HandleUserEarnedReward refuses a reward while this is false.
        // The earned mark is reset as well, so each video starts as not earned.
        m_VideoInProgress = true;
        m_CanGetReawrd = false;
        Handle<AdsManager> me(this);
        m_Service->Show(m_RewardedAd, [me](const AdReward& reward) {
            if (AdsManager* m = me.Get()) m->RewardedVideoEarned(reward);
        });
        return;
    }
    // With no video to wait for, the failure is handled inside this call: m_VideoInProgress stays
    // false and no evaluation routine runs.
    VideoFailed(zone);
    // One failed load must not mean no video for the rest of the run: with nothing loaded or on
    // its way, this offer asks for the next. Before the service is ready, its first request is
    // still to come.
    if (m_Initialised && !m_RewardedLoading) RequestRewardedVideo();
}

void AdsManager::Offer(EAdsZone zone) {
    // A manager about to be destroyed counts as missing, since it may not live to evaluate the
    // video.
    if (AdsManager* m = instance.Get(); m && !m->IsDestroyPending()) {
        m->ShowRewardVideo(zone);
        return;
    }
    Log::Info(std::string("AdsManager: no advertising controller is running; no video for ") + EAdsZoneName(zone));
    VideoFailed(zone);
}

void AdsManager::VideoFailed(EAdsZone zone) {
    ShowFailedNotice();
    ClearZoneFlag(zone);
}

void AdsManager::RewardedVideoEarned(const AdReward& reward) {
    Log::Info("Rewarded Video Earned");
    HandleUserEarnedReward(reward);
}

void AdsManager::HandleUserEarnedReward(const AdReward&) {
    Log::Info("HandleUserEarnedReward");
    // A reward that turns up after its video was evaluated would otherwise pay out on the next
    // video, closed early or not.
    FAIL_IF(!m_VideoInProgress, Warning, "AdsManager: a reward came with no rewarded video in progress; ignored");
    // Only notes that the reward was earned. The payout waits for the close, so the screen is not
    // changed while the video still covers it.
    m_CanGetReawrd = true;
}

void AdsManager::HandleRewardedAdClosed() {
    Log::Info("HandleRewardedAdClosed");
    // Neither reads the result nor pays here: the reward callback may still follow the close, so
    // the decision is left to the routine.
    NextFrame([this] { StartRoutine(ops::HandleRewardedVideoRoutine); });
}

void AdsManager::HandleRewardedAdFailed(const AdError& error) {
    Log::Info("Rewarded ad failed to show: " + error.message);
    // A video that could not be shown earns nothing; with the mark cleared, the shared routine
    // takes the failure path.
    m_CanGetReawrd = false;
    NextFrame([this] { StartRoutine(ops::HandleRewardedVideoRoutine); });
}

// The evaluation waits for the end of the frame, so a reward reported after the close but
// within the same frame is still seen.
Routine AdsManager::HandleRewardedVideoRoutine() {
    co_await WaitForEndOfFrame{};
    // The next load starts before the result is handled, so m_VideoInProgress still blocks offers
    // at this point. It is requested after failures too, which keeps a video coming for the next
    // offer.
    RequestRewardedVideo();
    RewardedVideoAdClosedEvent();
}

void AdsManager::RewardedVideoAdClosedEvent() {
    m_VideoInProgress = false;
    // No zone is waiting, so there is no reward to route and no flag to clear.
    if (m_Zone == EAdsZone::Count) return;
    if (m_CanGetReawrd)
        AfterRewardVideoWatch();
    else
        VideoFailed(m_Zone);
    // Cleared after use, so an earned mark cannot carry over to another evaluation.
    m_CanGetReawrd = false;
}

// For an earned FreeCoins video, m_Zone is FreeCoins on entry, UpdateCoins runs, the notices are
// hidden and m_Zone returns to Count. The reset comes last because RouteReward reads m_Zone.
void AdsManager::AfterRewardVideoWatch() {
    RouteReward(m_Zone);
    HideNotices();
    m_Zone = EAdsZone::Count;
}

// --- rewarded interstitial ---------------------------------------------------------------------------

void AdsManager::RequestRewardedInterstitial() {
    if (!m_Service) return;
    Handle<AdsManager> me(this);
    m_Service->Load(AdFormat::RewardedInterstitial, m_RewardedInterstitialId,
                    [me](std::shared_ptr<Ad> ad, const AdError* error) {
                        AdsManager* m = me.Get();
                        if (!m) return;
                        FAIL_IF(error, Info, "Rewarded intersitial ad failed to load with error: " + error->message);
                        FAIL_IF(!ad, Info, "Rewarded intersitial ad failed to load.");
                        Log::Info("Rewarded interstitial ad loaded.");
                        m->m_RewardedInterstitialAd = ad;
                    });
}

void AdsManager::ShowRewardedInterstitialAd() {
    if (m_Service && m_RewardedInterstitialAd && m_Service->CanShow(m_RewardedInterstitialAd)) {
        Handle<AdsManager> me(this);
        m_Service->Show(m_RewardedInterstitialAd, [me](const AdReward& reward) {
            if (AdsManager* m = me.Get()) m->RewardedInterstitialEarned(reward);
        });
        return;
    }
    // Nothing else ever asks for one, so a button that shows it asks for the next.
    RequestRewardedInterstitial();
}

void AdsManager::RewardedInterstitialEarned(const AdReward&) {}

// --- app-open ad -------------------------------------------------------------------------------------

void AdsManager::DestroyAppOpenAd() {
    if (!m_AppOpenAd) return;
    // The service is told first, while the ad is still held. Without a service the reference is
    // dropped all the same.
    if (m_Service) m_Service->Destroy(m_AppOpenAd);
    m_AppOpenAd.reset();
}

void AdsManager::RequestAppOpenAd() {
    if (!m_Service) return;
    if (m_AppOpenAd) DestroyAppOpenAd();
    Handle<AdsManager> me(this);
    m_Service->Load(AdFormat::AppOpen, m_AppOpenId, [me](std::shared_ptr<Ad> ad, const AdError* error) {
        AdsManager* m = me.Get();
        if (!m) return;
        FAIL_IF(error, Info, "App open ad failed to load with error: " + error->message);
        FAIL_IF(!ad, Info, "App open ad failed to load.");
        Log::Info("App open ad loaded.");
        m->m_AppOpenAd = ad;
        // The lifetime counts from the moment of loading, not of the request: an ad loaded at
        // 10:00 can be shown until just before 14:00.
        m->m_AppOpenAdExpireTime = DateTime::Now() + APPOPEN_TIMEOUT;
        ad->onClosed = [me] {
            if (AdsManager* m2 = me.Get()) m2->HandleAppOpenAdDidDismissFullScreenContent();
        };
        ad->onFailedToShow = [me](const AdError& e) {
            if (AdsManager* m2 = me.Get()) m2->HandleAppOpenAdFailedToPresentFullScreenContent(e);
        };
        ad->onOpened = [me] {
            if (AdsManager* m2 = me.Get()) m2->HandleAppOpenAdDidPresentFullScreenContent();
        };
        ad->onImpression = [me] {
            if (AdsManager* m2 = me.Get()) m2->HandleAppOpenAdDidRecordImpression();
        };
        ad->onPaid = [me](const AdValue& v) {
            if (AdsManager* m2 = me.Get()) m2->HandleAppOpenAdPaidEvent(v);
        };
    });
}

bool AdsManager::IsAppOpenAdAvailable() const {
    return m_AppOpenAd && m_Service && m_Service->CanShow(m_AppOpenAd) && DateTime::Now() < m_AppOpenAdExpireTime;
}

void AdsManager::ShowAppOpenAdIfAvailable() {
    // IsAppOpenAdAvailable has already checked the service and the ad, which is why both are used
    // below without another test.
    FAIL_IF(!IsAppOpenAdAvailable() || isShowingAppOpenAd, Info, "APP OPEN AD NOT READY");
    // The banner is hidden while the full-screen ad is up. The dismiss and show-failure handlers
    // bring it back, so a new way for the ad to end must do so too.
    if (isShowingBanner && m_BannerView) m_Service->SetBannerVisible(m_BannerView, false);
    m_Service->Show(m_AppOpenAd);
}

void AdsManager::HandleAppOpenAdDidPresentFullScreenContent() {
    Log::Info("Displayed app open ad");
    NextFrame([this] { isShowingAppOpenAd = true; });
}

void AdsManager::HandleAppOpenAdDidDismissFullScreenContent() {
    Log::Info("Closed app open ad");
    NextFrame([this] {
        // Restored only if a banner has loaded; isShowingBanner was left unchanged while the
        // banner was hidden, so it still tells.
        if (isShowingBanner && m_BannerView && m_Service) m_Service->SetBannerVisible(m_BannerView, true);
        isShowingAppOpenAd = false;
        RequestAppOpenAd();
    });
}

void AdsManager::HandleAppOpenAdFailedToPresentFullScreenContent(const AdError& error) {
    Log::Info("Failed to present the ad (reason: " + error.message + ")");
    NextFrame([this] {
        // ShowAppOpenAdIfAvailable hid the banner before trying to show the ad, so a failed
        // attempt has to undo that as well. The failed ad is then replaced by a fresh request.
        if (isShowingBanner && m_BannerView && m_Service) m_Service->SetBannerVisible(m_BannerView, true);
        RequestAppOpenAd();
    });
}

void AdsManager::HandleAppOpenAdDidRecordImpression() {
    Log::Info("Recorded ad impression");
}

void AdsManager::HandleAppOpenAdPaidEvent(const AdValue& value) {
    Log::Info("Received paid event. (currency: " + value.currencyCode + ", value: " + std::to_string(value.value));
}

// The table is built once and shared by all instances. The close and failure handlers start the
// evaluation with the same ops constant that is entered here, so the entry and those calls must
// change together.
const OperationTable& AdsManager::Operations() const {
    static const OperationTable table = OperationTable::For<AdsManager>()
                                            .Add("ShowInterstitial", &AdsManager::ShowInterstitial)
                                            .Add("ShowRewardedInterstitialAd", &AdsManager::ShowRewardedInterstitialAd)
                                            .Add("ShowAppOpenAdIfAvailable", &AdsManager::ShowAppOpenAdIfAvailable)
                                            .Add("RequestAppOpenAd", &AdsManager::RequestAppOpenAd)
                                            .Add("DestroyAppOpenAd", &AdsManager::DestroyAppOpenAd)
                                            .Add("ShowBanner", &AdsManager::ShowBanner)
                                            .AddRoutine(ops::HandleRewardedVideoRoutine, &AdsManager::HandleRewardedVideoRoutine);
    return table;
}

}  // namespace game
