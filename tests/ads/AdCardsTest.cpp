// The desktop's house ads as the player meets them: the banner under the menu, the rewarded
// video's card over everything with its countdown and close button, and the other cards.
#include "engine/services/DesktopAds.h"
#include "engine/ui/Overlay.h"
#include "tests/ads/AdsFixture.h"

namespace adstest {
namespace {

// Short, so that the whole countdown runs through in about 120 frames, at the 60 per second the
// tests count with.
constexpr float kVideoSeconds = 2.0f;

// Runs the menu against the desktop service, whose cards are real objects in the overlay, so the
// tests find and click them by path. The base's scripted service is not in use here, so its list
// stays empty and the base's Ads(), which takes the last entry, must not be called.
class AdCardsTest : public AdsTest {
protected:
    AdCardsTest() {
        // The base constructor has already registered its scripted service, so this later
        // registration must be the one in force when the menu makes its manager. With no load
        // delay a video is ready by the time OpenMenu returns.
        engine.ProvideFactory<AdService>([this] {
            DesktopAdSettings s;
            s.loadDelaySeconds = 0.0f;
            s.videoSeconds = kVideoSeconds;
            return std::make_shared<DesktopAdService>(s, &engine);
        });
    }
    static GameObject* Card() { return GameObject::Find("Overlay/AdVideo"); }
    // Gives a placeholder when there is no countdown text, so a comparison fails with a readable
    // value instead of reading through null.
    static std::string Countdown() {
        GameObject* t = GameObject::Find("Overlay/AdVideo/Card/Countdown/Text");
        return t ? t->GetComponent<Text>()->text : "<none>";
    }
    // The coins panel open and its video asked for.
    void OfferFreeCoins() {
        // An ASSERT in a helper leaves just the helper: the calling test goes on even if the card
        // did not open.
        ASSERT_TRUE(ui.ClickPath("Canvas/Btn_Coins"));
        Frames(30);
        ASSERT_TRUE(ui.ClickPath("Canvas/CoinsPanel/ShopPanel/Card/Btn_FreeCoins"));
        ASSERT_NE(Card(), nullptr);
    }
};

TEST_F(AdCardsTest, TheBannerRunsAlongTheBottomUnderTheMenusBottomRow) {
    OpenMenu();
    const auto strip = ui.ScreenRectOf("Overlay/AdBanner/Strip");
    ASSERT_TRUE(strip);
    EXPECT_FLOAT_EQ(strip->y, 0.0f);
    EXPECT_FLOAT_EQ(strip->width, 540.0f);
    EXPECT_FALSE(Overlay::ModalOpen());
    for (const char* button : {"Btn_Shop", "Btn_DailyGift", "Btn_Achievements", "PanelLeaderboard/Btn_Leaderboards",
                               "Btn_Rate"}) {
        SCOPED_TRACE(button);
        const auto rect = ui.ScreenRectOf(std::string("Canvas/Menu/BottomBar/") + button);
        ASSERT_TRUE(rect);
        // Heights count up from the bottom edge, so the button's lower edge must be at or above
        // the strip's top. The click then shows that nothing else covers the button.
        EXPECT_GE(rect->y, strip->y + strip->height);
        EXPECT_TRUE(ui.ClickPath(std::string("Canvas/Menu/BottomBar/") + button));
        Frames(30);
        if (std::string(button) == "Btn_DailyGift") {
            // The gifts panel takes the menu's place; its close button brings the menu back.
            EXPECT_TRUE(ui.ClickPath("Canvas/DailyQuests/PanelDailyGifts/Btn_Close"));
            Frames(30);
        }
        if (std::string(button) == "Btn_Shop") {
            // So does the shop.
            EXPECT_TRUE(ui.ClickPath("Canvas/Shop/ShopMenu/Btn_Close"));
            Frames(30);
        }
        // The awards and ranks buttons open their screens over the menu: closed for the next.
        for (const char* close : {"Overlay/AchievementsScreen/Box/Btn_Close", "Overlay/LeaderboardsScreen/Box/Btn_Close"})
            if (ui.ScreenRectOf(close)) {
                EXPECT_TRUE(ui.ClickPath(close));
            }
        Frames(1);
    }
}

TEST_F(AdCardsTest, AVideoWatchedToTheEndOfItsCountdownPaysTheCoinsAndClosesItself) {
    MenuController& menu = OpenMenu();
    OfferFreeCoins();
    EXPECT_TRUE(Overlay::ModalOpen());
    EXPECT_EQ(Countdown(), "Reward in 2 s");
    EXPECT_FALSE(ui.ClickPath("Canvas/CoinsPanel/ShopPanel/Card/Btn_Close")) << "the card covers the panel";
    // The video's 2 s are 120 frames. Half of them plus 2 makes 62, just past the first second, so
    // the text has dropped from 2 to 1 and nothing is paid yet.
    Frames(static_cast<int>(kVideoSeconds * 60) / 2 + 2);
    EXPECT_EQ(Countdown(), "Reward in 1 s");
    EXPECT_EQ(InventoryController::m_ObsCoins, 0);
    // Another 64 frames make 126 in all: past the 120 of the video, with a few left for the reward
    // to travel to the coins.
    Frames(static_cast<int>(kVideoSeconds * 60) / 2 + 4);
    EXPECT_EQ(Card(), nullptr);
    EXPECT_FALSE(Overlay::ModalOpen());
    EXPECT_EQ(InventoryController::m_ObsCoins, 15);
    EXPECT_EQ(menu.m_CoinsTxt->text, "15");
    EXPECT_FALSE(MenuFailed());
    EXPECT_FALSE(MenuLoading());
}

TEST_F(AdCardsTest, AVideoClosedEarlyPaysNothingAndSaysSo) {
    OpenMenu();
    OfferFreeCoins();
    Frames(20);
    ASSERT_TRUE(ui.ClickPath("Overlay/AdVideo/Card/Btn_Close"));
    EXPECT_EQ(Card(), nullptr) << "gone at once";
    // The card goes with the click itself, but the manager hears of the close on later frames, and
    // the failure notice waits for that.
    Frames(4);
    EXPECT_EQ(InventoryController::m_ObsCoins, 0);
    EXPECT_TRUE(MenuFailed());
    // A new video was asked for: the next offer plays.
    ASSERT_TRUE(ui.ClickPath("Canvas/PanelVideoFailed/Box/Btn_OK"));
    ASSERT_TRUE(ui.ClickPath("Canvas/CoinsPanel/ShopPanel/Card/Btn_FreeCoins"));
    EXPECT_NE(Card(), nullptr);
}

TEST_F(AdCardsTest, TheBackKeyClosesAVideoEarlyAndGoesNoFurther) {
    OpenMenu();
    OfferFreeCoins();
    Frames(20);
    // The menu below also listens for this key and would quit on it, so the card has to use it up.
    Script().KeyOnFrame(0, Key::Escape);
    Frames(2);
    EXPECT_EQ(Card(), nullptr);
    EXPECT_FALSE(engine.QuitRequested()) << "the menu under the card did not quit";
    Frames(4);
    EXPECT_EQ(InventoryController::m_ObsCoins, 0);
    EXPECT_TRUE(MenuFailed());
}

TEST_F(AdCardsTest, InterstitialAndAppOpenCardsAreModalAndCloseByTheirButton) {
    OpenMenu();
    AdsManager& m = *AdsManager::instance;
    // The first call finds nothing loaded and just asks for an ad; the second, two frames later,
    // shows it.
    m.ShowInterstitial();
    Frames(2);
    m.ShowInterstitial();
    ASSERT_NE(GameObject::Find("Overlay/AdInterstitial"), nullptr);
    EXPECT_TRUE(Overlay::ModalOpen());
    EXPECT_EQ(GameObject::Find("Overlay/AdInterstitial/Card/Countdown"), nullptr);
    ASSERT_TRUE(ui.ClickPath("Overlay/AdInterstitial/Card/Btn_Close"));
    EXPECT_FALSE(Overlay::ModalOpen());

    m.RequestAppOpenAd();
    Frames(2);
    m.ShowAppOpenAdIfAvailable();
    ASSERT_NE(GameObject::Find("Overlay/AdAppOpen"), nullptr);
    EXPECT_FALSE(GameObject::Find("Overlay/AdBanner")) << "the banner makes way";
    ASSERT_TRUE(ui.ClickPath("Overlay/AdAppOpen/Card/Btn_Close"));
    // The banner returns once the close has reached the manager, not in the same frame as the
    // click.
    Frames(3);
    EXPECT_TRUE(GameObject::Find("Overlay/AdBanner"));
    EXPECT_FALSE(m.isShowingAppOpenAd);
}

}  // namespace
}  // namespace adstest
