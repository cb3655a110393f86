// The advertising controller: its start-up, the rewarded video's routing to every zone, the
// failure paths and their notices, and the other formats.
#include "engine/services/DateTime.h"
#include "tests/ads/AdsFixture.h"

namespace adstest {
namespace {

// The ways an offered video can end. Earned is the one that pays; the other three must all lead to
// the failure notice.
enum class Outcome { FailedToLoad, ClosedEarly, FailedToShow, Earned };
const char* Name(Outcome o) {
    switch (o) {
        case Outcome::FailedToLoad: return "failed to load";
        case Outcome::ClosedEarly: return "closed early";
        case Outcome::FailedToShow: return "failed to show";
        case Outcome::Earned: return "earned";
    }
    // Reached just for a value outside the enum. The switch has no default, so a compiler can warn
    // when a new outcome gets no name.
    return "?";
}
// Earned last: a routed revive or double reward changes the screen for the cases after it.
constexpr Outcome kOutcomes[] = {Outcome::FailedToLoad, Outcome::ClosedEarly, Outcome::FailedToShow, Outcome::Earned};

// Counts the requests made, whatever came of them: a failed load and one still held back count
// too. Each comparison adds 0 or 1.
int RewardedLoads(const ScriptedAdService& s) {
    int n = 0;
    for (const auto& l : s.loads) n += l.format == AdFormat::Rewarded;
    return n;
}

// Plays each zone against each outcome. Every case gets a new manager and service, while the
// scene, the coins and the fake offers carry over, so the order of the cases matters.
class RoutingTest : public AdsTest {
protected:
    // One video for `zone` with the outcome: a fresh manager whose service answers so, the offer,
    // what the service then reports, and the frames that carry it to the evaluation.
    void Play(EAdsZone zone, Outcome outcome) {
        // The factory calls this while making the service, before the manager's first load, so the
        // error answer is in place in time. The outcome is captured by value because the function
        // stays stored after Play returns.
        setup = [outcome](ScriptedAdService& s) {
            if (outcome == Outcome::FailedToLoad) s.SetAnswer(AdFormat::Rewarded, ScriptedAdService::Answer::Error);
        };
        // In the menu the first case finds the manager the scene made, later ones that of the case
        // before. It is destroyed and given a frame to go, so that the new one can become the
        // instance.
        if (AdsManager* old = AdsManager::instance.Get()) GameObject::Destroy(&old->GetGameObject());
        Frames(1);
        AdsManager& m = StartManager();
        AdsManager::Offer(zone);
        switch (outcome) {
            // Nothing to report: the load failed earlier, so the offer itself finds no video to
            // show.
            case Outcome::FailedToLoad: break;
            case Outcome::ClosedEarly: Ads().Close(); break;
            case Outcome::FailedToShow: Ads().FailShow("broken"); break;
            case Outcome::Earned:
                Ads().Earn();
                Ads().Close();
                break;
        }
        Settle();
        // A routed reward resets the zone to Count; a failure leaves it as it was. The flags below
        // must be down either way, or this video's result could leak into the next.
        EXPECT_EQ(m.m_Zone, outcome == Outcome::Earned ? EAdsZone::Count : zone);
        EXPECT_FALSE(m.m_CanGetReawrd);
        EXPECT_FALSE(m.VideoInProgress());
    }
};

TEST_F(RoutingTest, MenuZonesRouteOnlyAnEarnedRewardAndOtherwiseShowTheFailureAndClearTheirFlag) {
    OpenMenu();
    // The offer registers its route in OnStart, so it needs the frame below before a reward can
    // reach it.
    FakeOffer& daily = GameObject::Create("DailyQuests").AddComponent<FakeOffer>();
    Frames(1);
    for (EAdsZone zone : {EAdsZone::DoubleDaily, EAdsZone::FreeCoins}) {
        for (Outcome outcome : kOutcomes) {
            SCOPED_TRACE(std::string(game::EAdsZoneName(zone)) + ", " + Name(outcome));
            const bool earned = outcome == Outcome::Earned;
            daily.m_IsDouble = zone == EAdsZone::DoubleDaily;
            // The counts are taken before each video because earlier cases have already added to
            // them; the checks look at the difference.
            const int grants = daily.grants, coins = InventoryController::m_ObsCoins;
            Play(zone, outcome);
            // The condition adds 0 or 1: one more grant for an earned daily double, none for any
            // other case.
            EXPECT_EQ(daily.grants, grants + (earned && zone == EAdsZone::DoubleDaily));
            EXPECT_EQ(InventoryController::m_ObsCoins, coins + (earned && zone == EAdsZone::FreeCoins ? 15 : 0));
            if (zone == EAdsZone::DoubleDaily) {
                EXPECT_EQ(daily.m_IsDouble, earned);
            }
            EXPECT_EQ(MenuFailed(), !earned);
            EXPECT_FALSE(MenuLoading());
            // The notice stays up until it is closed. Left open, it would make the next case's
            // check see an old failure.
            MenuController::instance->m_PanelVideoFailed->SetActive(false);
        }
    }
    // Of the eight videos just one, the earned free coins, pays: 0 + 15.
    EXPECT_EQ(MenuController::instance->m_CoinsTxt->text, "15");
}

TEST_F(RoutingTest, StadiumZonesRouteOnlyAnEarnedRewardAndShowTheFailureOverTheMatchEndPanel) {
    GameOverController& over = EndMatch(40);
    FakeOffer& duv = GameObject::Create("GameOverControllerDUV").AddComponent<FakeOffer>();
    // Set before the frame that runs OnStart, which registers the route for the zone held at that
    // moment; otherwise it would be the default DoubleDaily.
    duv.zone = EAdsZone::DoubleDUV;
    Frames(1);
    // The HUD is hidden at the match end; its notices are still seen.
    EXPECT_FALSE(Shown(Hud()->gameplayMenu));
    // Revive comes last because earning it ends the match-over state that the other zones need.
    for (EAdsZone zone : {EAdsZone::DoubleDUV, EAdsZone::DoubleWin, EAdsZone::Revive}) {
        for (Outcome outcome : kOutcomes) {
            SCOPED_TRACE(std::string(game::EAdsZoneName(zone)) + ", " + Name(outcome));
            const bool earned = outcome == Outcome::Earned;
            duv.m_IsDouble = zone == EAdsZone::DoubleDUV;
            Logic()->m_IsDouble = zone == EAdsZone::DoubleWin;
            const int grants = duv.grants;
            Play(zone, outcome);
            EXPECT_EQ(duv.grants, grants + (earned && zone == EAdsZone::DoubleDUV));
            // The grant follows the outcome for DoubleWin alone. It is still false during
            // DoubleDUV, which runs before, and still true during Revive, because DoubleWin's last
            // outcome was the earned one and a failed revive must not take it back.
            EXPECT_EQ(over.m_IsDoubleGranted, zone == EAdsZone::DoubleWin ? earned : zone == EAdsZone::Revive);
            if (zone == EAdsZone::DoubleDUV) {
                EXPECT_EQ(duv.m_IsDouble, earned);
            }
            if (zone == EAdsZone::DoubleWin) {
                EXPECT_EQ(Logic()->m_IsDouble, earned);
            }
            // The match stays over in every case but the very last, the earned revive.
            EXPECT_EQ(Global::m_GameOver, !(earned && zone == EAdsZone::Revive));
            EXPECT_EQ(HudFailed(), !earned);
            EXPECT_FALSE(HudLoading());
            Hud()->m_PanelVideoFailed->SetActive(false);
        }
    }
    // The score of 40 tripled by the earned double reward.
    EXPECT_EQ(Amount(over), "120");
}

class AdsManagerTest : public AdsTest {};

TEST_F(AdsManagerTest, TheMenuMakesOneManagerThatOutlivesItsSceneAndAsksForTheBannerThenAVideo) {
    OpenMenu();
    AdsManager* m = AdsManager::instance.Get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetGameObject().name, "AdsManager");
    ASSERT_EQ(services.size(), 1u);
    EXPECT_TRUE(Ads().options.raiseEventsOnMainThread);
    EXPECT_TRUE(log.Contains("Initialization complete."));
    // At least two, since just the order of the first two requests matters here: the banner, then
    // the video.
    ASSERT_GE(Ads().loads.size(), 2u);
    EXPECT_EQ(Ads().loads[0].format, AdFormat::Banner);
    EXPECT_EQ(Ads().loads[1].format, AdFormat::Rewarded);
    EXPECT_TRUE(m->isShowingBanner);
    EXPECT_TRUE(Ads().BannerVisible());
    EXPECT_NE(m->m_RewardedAd, nullptr);

    // To a match and back: the same one, and no second.
    StartMatch(GameType::Tournament);
    EXPECT_EQ(AdsManager::instance.Get(), m);
    OpenMenu();
    EXPECT_EQ(AdsManager::instance.Get(), m);
    // A second manager would have asked the factory for a service of its own, so one service also
    // shows that none was made and thrown away.
    EXPECT_EQ(services.size(), 1u);
    EXPECT_EQ(GameObject::FindObjectsOfType<AdsManager>().size(), 1u);
}

TEST_F(AdsManagerTest, ARewardReportedAfterTheCloseInTheSameFrameIsRoutedButOneAfterTheEvaluationIsNot) {
    GameOverController& over = EndMatch(40);
    StartManager();
    Logic()->m_IsDouble = true;
    AdsManager::Offer(EAdsZone::DoubleWin);
    // Close before reward, with no frame between. The manager judges the video later, during
    // Settle, when both reports are in, so the order of the two does not matter.
    Ads().Close();
    Ads().Earn();
    Settle();
    EXPECT_TRUE(over.m_IsDoubleGranted);
    EXPECT_EQ(Amount(over), "120");

    // A late reward belongs to no video: it must not pay the next one, closed early.
    over.m_IsDoubleGranted = false;
    // This one comes after the video has been judged. If it were remembered, the next video,
    // closed without a reward, would wrongly pay.
    Ads().Earn();
    Settle();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no rewarded video in progress"));
    AdsManager::Offer(EAdsZone::DoubleWin);
    ASSERT_NE(Ads().OnScreen(), nullptr);
    Ads().Close();
    Settle();
    EXPECT_FALSE(over.m_IsDoubleGranted);
    EXPECT_TRUE(HudFailed());
}

TEST_F(AdsManagerTest, TheClaimTriplesOnlyAGrantedRewardNotAVideoStillOnScreen) {
    EndMatch(40);
    StartManager();
    ASSERT_TRUE(ui.ClickPath("Canvas/GameOver/GameOverMenu/RewardPanel/Body/Btn_Double"));
    Frames(1);
    ASSERT_NE(Ads().OnScreen(), nullptr);
    // Two flags are at work: m_IsDouble says that the double was asked for, m_IsDoubleGranted that
    // it was earned. The claim has to go by the second, so it pays 40 and not 120.
    EXPECT_TRUE(Logic()->m_IsDouble) << "the video was asked for";
    // This service draws nothing over the panel, so the claim can be pressed while it plays.
    ASSERT_TRUE(ui.ClickPath("Canvas/GameOver/GameOverMenu/RewardPanel/Body/Btn_Claim"));
    EXPECT_EQ(InventoryController::m_ObsCoins, 40);
    EXPECT_EQ(Logic()->Score, 40);
}

TEST_F(AdsManagerTest, AFailedVideoOfAnotherZoneLeavesAnEarnedDoubleRewardInPlace) {
    GameOverController& over = EndMatch(40);
    StartManager();
    Logic()->m_IsDouble = true;
    AdsManager::Offer(EAdsZone::DoubleWin);
    Ads().Earn();
    Ads().Close();
    Settle();
    ASSERT_TRUE(over.m_IsDoubleGranted);
    // The revive fails after the double was earned. A failure may clear the flag of its own zone,
    // so m_IsDouble must survive and the claim pays 40 times 3.
    AdsManager::Offer(EAdsZone::Revive);
    Ads().FailShow("broken");
    Settle();
    EXPECT_TRUE(HudFailed());
    EXPECT_TRUE(Logic()->m_IsDouble);
    over.ClaimReward();
    EXPECT_EQ(InventoryController::m_ObsCoins, 120);
}

TEST_F(AdsManagerTest, AFailedFreeCoinsVideoLeavesTheDailyDoubleFlagAlone) {
    OpenMenu();
    FakeOffer& daily = GameObject::Create("DailyQuests").AddComponent<FakeOffer>();
    Frames(1);
    daily.m_IsDouble = true;
    AdsManager::Offer(EAdsZone::DoubleDaily);
    Ads().Earn();
    Ads().Close();
    Settle();
    // The daily double is already earned when the free coins video closes early. The failure
    // notice shows, but the daily offer keeps its flag and its single grant.
    AdsManager::Offer(EAdsZone::FreeCoins);
    Ads().Close();
    Settle();
    EXPECT_TRUE(MenuFailed());
    EXPECT_TRUE(daily.m_IsDouble);
    EXPECT_EQ(daily.grants, 1);
}

TEST_F(AdsManagerTest, ASecondOfferWhileAVideoPlaysIsIgnoredAndTheFirstStillPays) {
    GameOverController& over = EndMatch(40);
    AdsManager& m = StartManager();
    Logic()->m_IsDouble = true;
    AdsManager::Offer(EAdsZone::DoubleWin);
    // The first video is still on screen, so this call must change nothing: no second show, no new
    // zone, no failure notice and no cleared flag. Had the zone changed, the reward below would
    // revive the player instead of doubling the win.
    AdsManager::Offer(EAdsZone::Revive);
    EXPECT_EQ(Ads().shows, 1);
    EXPECT_EQ(m.m_Zone, EAdsZone::DoubleWin);
    EXPECT_FALSE(HudFailed());
    EXPECT_TRUE(Logic()->m_IsDouble);
    Ads().Earn();
    Ads().Close();
    Settle();
    EXPECT_TRUE(over.m_IsDoubleGranted);
    EXPECT_TRUE(Global::m_GameOver) << "the ignored revive offer is not paid";
}

TEST_F(AdsManagerTest, WithoutAStartedManagerAnOfferIsAVideoThatCouldNotPlay) {
    GameOverController& over = EndMatch(40);
    // The stadium has no manager of its own and none was started. The offer must still answer with
    // the failure notice and take the double flag back, or the panel would wait for a video that
    // never comes.
    ASSERT_TRUE(ui.ClickPath("Canvas/GameOver/GameOverMenu/RewardPanel/Body/Btn_Double"));
    Frames(1);
    EXPECT_TRUE(HudFailed());
    EXPECT_FALSE(Logic()->m_IsDouble);
    Hud()->m_PanelVideoFailed->SetActive(false);
    // Made but not started yet: the same.
    GameObject::Create("Ads").AddComponent<AdsManager>();
    over.ShowVideo();
    EXPECT_TRUE(HudFailed());
    EXPECT_TRUE(Global::m_GameOver);
    // The request was taken back both times, so the claim pays the plain 40.
    over.ClaimReward();
    EXPECT_EQ(InventoryController::m_ObsCoins, 40);
}

TEST_F(AdsManagerTest, AReviveRewardAfterTheMatchLeftItsEndKeepsTheLevelInPlay) {
    EndMatch(40);
    StartManager();
    AdsManager::Offer(EAdsZone::Revive);
    Global::m_GameOver = false;  // the match went on meanwhile
    // Kept from before the reward. The comparison notices a level replaced by another, and the
    // check that the handle is still live notices one that was destroyed.
    const Handle<GameObject> level = Logic()->level;
    Ads().Earn();
    Ads().Close();
    Settle();
    EXPECT_EQ(Logic()->level, level);
    EXPECT_TRUE(level);
    EXPECT_TRUE(log.Contains("the match is not over"));
}

TEST_F(AdsManagerTest, AFailedFirstLoadIsRetriedOnTheNextOfferButALoadInProgressIsNot) {
    // Set before OpenMenu, because the manager asks for its first video while the menu starts.
    setup = [](ScriptedAdService& s) { s.SetAnswer(AdFormat::Rewarded, ScriptedAdService::Answer::Error); };
    OpenMenu();
    AdsManager& m = *AdsManager::instance;
    EXPECT_TRUE(log.Contains("Rewarded ad failed to load with error: scripted failure"));
    EXPECT_EQ(RewardedLoads(Ads()), 1);
    // From here a request stays unanswered until ReleaseHeld, which keeps the load in progress for
    // as long as the test needs.
    Ads().SetAnswer(AdFormat::Rewarded, ScriptedAdService::Answer::Hold);
    m.ShowRewardVideo(EAdsZone::FreeCoins);
    // The offer that triggers the new load does not wait for it: the player sees the failure
    // notice, not the loading one. Requests go from 1 to 2 here and stay at 2 on the next offer.
    EXPECT_TRUE(MenuFailed());
    EXPECT_FALSE(MenuLoading());
    EXPECT_EQ(RewardedLoads(Ads()), 2) << "nothing loaded or loading: ask again";
    m.ShowRewardVideo(EAdsZone::FreeCoins);
    EXPECT_EQ(RewardedLoads(Ads()), 2) << "one is on its way";
    Ads().ReleaseHeld();
    Settle();
    // The held load has succeeded and reached the manager, so the same offer now plays.
    m.ShowRewardVideo(EAdsZone::FreeCoins);
    EXPECT_NE(Ads().OnScreen(), nullptr);
    EXPECT_TRUE(MenuLoading());
}

TEST_F(AdsManagerTest, TheMenuNoticesCloseAndTheUpdateNoticeOpensTheStore) {
    MenuController& menu = OpenMenu();
    menu.m_PanelVideoFailed->SetActive(true);
    ASSERT_TRUE(ui.ClickPath("Canvas/PanelVideoFailed/Box/Btn_OK"));
    EXPECT_FALSE(Shown(menu.m_PanelVideoFailed));
    Global::m_StoreLink = "https://example.org/curlshot";
    menu.m_ForceUpdate->SetActive(true);
    ASSERT_TRUE(ui.ClickPath("Canvas/ForceUpdate/Box/Btn_Update"));
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(opener->opened[0], "https://example.org/curlshot");
    // The link is global and would outlast this test, so it is emptied for the tests after it.
    Global::m_StoreLink.clear();
}

TEST_F(AdsManagerTest, TheCoinsPanelOpensOverTheMenuAndPaysFifteenForAWatchedVideo) {
    MenuController& menu = OpenMenu();
    game::CoinsMenuController* coins = game::CoinsMenuController::m_Instance.Get();
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->m_BtnShopFreeCoins->text, "Get 15");
    ASSERT_TRUE(ui.ClickPath("Canvas/Btn_Coins"));
    Frames(30);
    EXPECT_TRUE(Shown(coins->m_ShopPanel));
    EXPECT_FALSE(Shown(coins->m_ShopLoading));
    // The panel takes the place of the menu and of the button that opened it; both come back when
    // it closes.
    EXPECT_FALSE(Shown(menu.m_Menu));
    EXPECT_FALSE(Shown(menu.m_CoinsButton));

    ASSERT_TRUE(ui.ClickPath("Canvas/CoinsPanel/ShopPanel/Card/Btn_FreeCoins"));
    Ads().Earn();
    Ads().Close();
    Settle();
    EXPECT_EQ(InventoryController::m_ObsCoins, 15);
    EXPECT_EQ(menu.m_CoinsTxt->text, "15");

    // None for a count of 0.
    coins->m_FreeCoinCount = 0;
    coins->ShowVideoFreeCoins();
    Ads().Earn();
    Ads().Close();
    Settle();
    EXPECT_EQ(InventoryController::m_ObsCoins, 15);

    ASSERT_TRUE(ui.ClickPath("Canvas/CoinsPanel/ShopPanel/Card/Btn_Close"));
    Frames(30);
    EXPECT_FALSE(Shown(coins->m_ShopPanel));
    EXPECT_TRUE(Shown(menu.m_Menu));
    EXPECT_TRUE(Shown(menu.m_CoinsButton));
}

TEST_F(AdsManagerTest, AnAppOpenAdExpiresAfterFourHoursAndIsNotShownTwice) {
    // Put in place before the menu opens, so that the load time and the later age check read the
    // same clock.
    ScopedWallClock clock(DateTime::FromParts(2026, 12, 24, 9, 0, 0));
    OpenMenu();
    AdsManager& m = *AdsManager::instance;
    m.RequestAppOpenAd();
    Settle();
    EXPECT_TRUE(m.IsAppOpenAdAvailable());
    // From 9:00 to exactly 13:00. The ad already counts as expired at four hours, not just after
    // them.
    clock.Advance(TimeSpan::FromHours(4));
    EXPECT_FALSE(m.IsAppOpenAdAvailable());
    m.ShowAppOpenAdIfAvailable();
    EXPECT_TRUE(log.Contains("APP OPEN AD NOT READY"));
    EXPECT_EQ(Ads().OnScreen(), nullptr);

    // The expired ad is not shown, so a new one is loaded at the advanced time and is fresh again.
    m.RequestAppOpenAd();
    Settle();
    ASSERT_TRUE(m.isShowingBanner);
    m.ShowAppOpenAdIfAvailable();
    EXPECT_NE(Ads().OnScreen(), nullptr);
    EXPECT_FALSE(Ads().BannerVisible()) << "the banner makes way";
    // The banner hides within the call, while the flag for the ad on screen follows when its event
    // reaches the manager.
    Settle();
    EXPECT_TRUE(m.isShowingAppOpenAd);
    // The expired ad logged the same message earlier. Without clearing, the check below would pass
    // on that old line.
    log.Clear();
    m.ShowAppOpenAdIfAvailable();
    EXPECT_TRUE(log.Contains("APP OPEN AD NOT READY"));
    const std::size_t loads = Ads().loads.size();
    Ads().Close();
    Settle();
    EXPECT_TRUE(Ads().BannerVisible());
    EXPECT_FALSE(m.isShowingAppOpenAd);
    // Closing asks for exactly one more ad, and it is of the app open kind, so the next one is on
    // its way without a new request.
    ASSERT_EQ(Ads().loads.size(), loads + 1);
    EXPECT_EQ(Ads().loads.back().format, AdFormat::AppOpen);
}

TEST_F(AdsManagerTest, AnAppOpenAdThatFailsToShowBringsTheBannerBackAndLoadsAgain) {
    OpenMenu();
    AdsManager& m = *AdsManager::instance;
    m.RequestAppOpenAd();
    Settle();
    m.ShowAppOpenAdIfAvailable();
    // The three reports are queued in one frame and handled during Settle. The failure has to put
    // the banner back and load again just as a normal close does.
    Ads().Impression();
    Ads().Paid({"EUR", 1200});
    Ads().FailShow("covered");
    Settle();
    EXPECT_TRUE(log.Contains("Failed to present the ad (reason: covered)"));
    EXPECT_TRUE(log.Contains("Recorded ad impression"));
    EXPECT_TRUE(log.Contains("Received paid event. (currency: EUR, value: 1200"));
    EXPECT_TRUE(Ads().BannerVisible());
    EXPECT_EQ(Ads().loads.back().format, AdFormat::AppOpen);
}

TEST_F(AdsManagerTest, TheBannerShowsOnlyOnceLoadedAndAFailedOneStaysAway) {
    setup = [](ScriptedAdService& s) { s.SetAnswer(AdFormat::Banner, ScriptedAdService::Answer::Hold); };
    OpenMenu();
    AdsManager& m = *AdsManager::instance;
    // The banner's load is held, so there is nothing to show yet, and the flag must not claim
    // otherwise.
    m.ShowBanner(true);
    EXPECT_FALSE(Ads().BannerVisible());
    EXPECT_FALSE(m.isShowingBanner);
    // Answers the held request with a failure. Asking for the banner again after that still shows
    // nothing.
    Ads().ReleaseHeld(false);
    Settle();
    EXPECT_TRUE(log.Contains("HandleOnBannerFailedToLoad event received with message: scripted failure"));
    m.ShowBanner(true);
    EXPECT_FALSE(Ads().BannerVisible());
}

TEST_F(AdsManagerTest, AnInterstitialIsLoadedOnDemandAndAgainAfterItCloses) {
    OpenMenu();
    AdsManager& m = *AdsManager::instance;
    auto interstitials = [&] {
        int n = 0;
        for (const auto& l : Ads().loads) n += l.format == AdFormat::Interstitial;
        return n;
    };
    // Nothing is loaded yet, so this call starts a load and shows nothing; the ad appears on the
    // next call, once the load is in.
    m.ShowInterstitial();
    EXPECT_EQ(interstitials(), 1);
    EXPECT_EQ(Ads().OnScreen(), nullptr);
    Settle();
    EXPECT_TRUE(log.Contains("Interstitial ad loaded."));
    m.ShowInterstitial();
    EXPECT_NE(Ads().OnScreen(), nullptr);
    Ads().Close();
    Settle();
    // The first request came from the call above, the second from the close, which gets the next
    // ad ready.
    EXPECT_EQ(interstitials(), 2);
}

TEST_F(AdsManagerTest, ARouteOfAFeatureThatIsGoneIsSkippedAndOnlyItsZonesTakeHooks) {
    OpenMenu();
    {
        // The braces keep the reference from being used after its object is destroyed. OnDestroy
        // withdraws the route, so the zone has no target when the reward comes.
        FakeOffer& daily = GameObject::Create("DailyQuests").AddComponent<FakeOffer>();
        Frames(1);
        GameObject::Destroy(&daily.GetGameObject());
        Frames(1);
    }
    AdsManager::Offer(EAdsZone::DoubleDaily);
    Ads().Earn();
    Ads().Close();
    Settle();
    EXPECT_TRUE(log.Contains("the DoubleDaily reward is not routed"));
    // The video itself went well, so a reward with nowhere to go is logged and skipped without
    // telling the player that the video failed.
    EXPECT_FALSE(MenuFailed());
    FakeOffer& wrong = GameObject::Create("Other").AddComponent<FakeOffer>();
    // The manager handles Revive itself, so the hooks that OnStart offers for it are met with a
    // warning.
    wrong.zone = EAdsZone::Revive;
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "routed by the manager itself"));
}

}  // namespace
}  // namespace adstest
