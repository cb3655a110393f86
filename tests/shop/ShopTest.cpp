// The shop in the real main menu scene: buying, equipping, the strips that snap to a product,
// the glides that replace each other, and what the next match plays.
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/services/Analytics.h"
#include "engine/services/InAppReview.h"
#include "game/actors/BallVariator.h"
#include "game/profile/EasedScrollRectMover.h"
#include "game/ui/ScrollFocusController.h"
#include "game/ui/ShopController.h"
#include "game/services/CoinsMenuController.h"
#include "game/ui/MenuController.h"
#include "game/util/TweenManager.h"
#include "tests/harness/ErrorLog.h"
#include "tests/match/MatchFixture.h"

namespace {

using namespace matchtest;
using game::InventoryController;
using game::Item;
using game::MenuController;
using game::ScrollFocusController;
using game::ShopController;
using game::ShopProdType;
using game::SoundController;

// Drives the real menu scene in two ways: clicks by path through the UI, and direct calls to the
// shop's handlers where a strip's report or a hidden button has to be stood in for. Coins and
// ownership are set straight in the live profile, so each test builds its own starting state after
// the scene is up.
class ShopTest : public MatchTest {
protected:
    ShopTest() {
        review = std::make_shared<ScriptedReviewManager>();
        // The factory hands out this one instance whenever the game asks, so the fixture and the
        // game share the same review manager.
        engine.ProvideFactory<ReviewManager>([this] { return review; });
        // The setting does not belong to this fixture's engine, so it is set here rather than
        // taken as some earlier test left it.
        scenes::SetOpenPitch(false);
        // Must come before the menu scene is loaded: an unclaimed gift would bring its offer over
        // the shop.
        StoreDailyGiftClaimedNow();
    }
    ~ShopTest() override {
        // A derived destructor runs before its base's, so pending checks finish while what the
        // base fixture set up still stands.
        Analytics::WaitForPendingChecks();
    }

    // The menu through its start routine, then the shop opened by its button.
    ShopController& OpenShop() {
        // EXPECT and not ASSERT throughout: gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(engine.LoadSceneNow(0));
        // Frames are a sixtieth of a second here, so this gives the start routine about 0.67 s;
        // the 30 after the click give the delayed opening half a second.
        Frames(40);
        EXPECT_TRUE(ui.ClickPath("Canvas/Menu/BottomBar/Btn_Shop"));
        Frames(30);
        ShopController* shop = ShopController::instance.Get();
        EXPECT_NE(shop, nullptr);
        EXPECT_TRUE(Shown(shop->m_ShopMenu));
        return *shop;
    }
    // A new process over the same data folder.
    void Relaunch() {
        // References taken from OpenShop before this belong to the old run. Open the shop again
        // and fetch the controller anew.
        harness::RestartGame();
    }
    // A null handle counts as not shown, and so does an active object under an inactive parent.
    static bool Shown(const Handle<GameObject>& o) { return o.Get() && o->ActiveInHierarchy(); }
    static bool Shown(ShopController& shop, std::size_t button) { return Shown(shop.m_ShopBtns.at(button)); }
    // Which of buy (0), equip (1) and in use (2) is shown; -1 for none, 9 for more than one.
    static int ButtonShown(ShopController& shop) {
        // The first button found gives its index and any further one turns the answer into 9: with
        // 0 and 2 both active, shown goes -1, 0, 9. A plain comparison with 0, 1 or 2 therefore
        // also proves that the other buttons are hidden.
        int shown = -1;
        for (std::size_t i = 0; i < shop.m_ShopBtns.size(); ++i)
            if (Shown(shop, i)) shown = shown < 0 ? static_cast<int>(i) : 9;
        return shown;
    }
    static std::string Price(ShopController& shop) {
        // Passing true includes inactive children, so the price can be read even while the buy
        // button is hidden.
        return shop.m_ShopBtns.at(0)->GetComponentInChildren<Text>(true)->text;
    }
    // The slot is a pointer to a SoundController member. A missing sound or source reads as not
    // playing, and a sound begun earlier may still be running, so tests that repeat an action stop
    // the source first.
    static bool Playing(game::SoundSlot slot) {
        game::SoundProperties* s = Slot(slot);
        return s && s->m_AudioSource && s->m_AudioSource->IsPlaying();
    }
    // These are references into the live profile: a write takes effect at once but reaches the
    // store only with a save. Each call goes through m_PlayerData again, so it follows the profile
    // when a scene load rebuilds it.
    static std::vector<Item>& Balls() { return InventoryController::m_PlayerData->m_Balls; }
    static std::vector<Item>& Stadiums() { return InventoryController::m_PlayerData->m_Stadiums; }
    static std::vector<Item>& Guards() { return InventoryController::m_PlayerData->m_Obstacles; }
    // The profile as stored, read back from the protected store.
    static game::PlayerData Stored() {
        // Goes by the store and not by m_PlayerData, so comparing the two shows whether a save
        // took place. The record is dereferenced unchecked, so call this only once a profile has
        // been saved.
        return *game::PlayerData::FromJson(ProtectedPrefs::GetString("PlayerData", "")).record;
    }
    // Let a strip's glide and the click delays run out.
    void Settle() { Frames(40); }
    // Sections are 0 for balls, 1 for stadiums and 2 for guards. Passing true finds the strip even
    // when its section is hidden.
    static ScrollFocusController& StripOf(ShopController& shop, int section) {
        return *shop.m_ShopViews.at(static_cast<std::size_t>(section))->GetComponentInChildren<ScrollFocusController>(true);
    }
    static Vector2 Centre(ScrollFocusController& strip) {
        return strip.GetComponent<RectTransform>()->ScreenRect().Center();
    }
    // A drag across the strip by `dx` pixels over `frames` frames, held still for `hold`
    // frames, then released.
    void Drag(ScrollFocusController& strip, float dx, int frames, int hold) {
        // Drag(strip, -300, 30, 20) presses on frame 0, moves 10 pixels a frame until frame 30,
        // repeats the end point on frames 31 to 50 and releases on 51. That makes 52 frames to
        // run, numbered 0 to 51, hence the + 2 at the end.
        const Vector2 from = Centre(strip);
        ScriptedInput& s = Script();
        s.PressOnFrame(0, from);
        for (int f = 1; f <= frames; ++f) s.MoveOnFrame(f, from + Vector2{dx * static_cast<float>(f) / frames, 0});
        // Repeating the end point lets the strip's speed die away before the release. With hold at
        // 0 the loop does nothing and the strip is let go at full speed.
        for (int f = frames + 1; f <= frames + hold; ++f) s.MoveOnFrame(f, from + Vector2{dx, 0});
        s.ReleaseOnFrame(frames + hold + 1, from + Vector2{dx, 0});
        Frames(frames + hold + 2);
    }

    std::shared_ptr<ScriptedReviewManager> review;
};

// --- buying ------------------------------------------------------------------------------------

TEST_F(ShopTest, ABallBoughtWithExactlyItsPriceGoesInUseAndTheProfileIsSaved) {
    ShopController& shop = OpenShop();
    const int price = Balls()[4].m_Price;
    // The exact price is the boundary: having just enough must count as enough.
    InventoryController::m_ObsCoins = price;
    shop.UpdateButton(ShopProdType::Ball, 4);  // what the strip reports when it rests on ball 4
    EXPECT_EQ(ButtonShown(shop), 0);
    EXPECT_EQ(Price(shop), std::to_string(price));

    ASSERT_TRUE(ui.ClickPath("Canvas/Shop/ShopMenu/Actions/Btn_Buy"));
    EXPECT_EQ(InventoryController::m_ObsCoins, 0);
    EXPECT_TRUE(Balls()[4].m_IsPurchased);
    EXPECT_TRUE(Balls()[4].m_IsEquiped);
    // The ball in use before must be released, or two would be marked as in use.
    EXPECT_FALSE(Balls()[0].m_IsEquiped);
    EXPECT_EQ(InventoryController::GetCurrentItem(ShopProdType::Ball), 4);
    EXPECT_EQ(Stored(), *InventoryController::m_PlayerData);
    // The purse the game spends from, m_ObsCoins, is separate from the record's m_Coins. The
    // comparison above would also pass if both records held the same old amount, so the stored
    // coins are checked by value.
    EXPECT_EQ(Stored().m_Coins, 0);
    EXPECT_EQ(ButtonShown(shop), 2);
    EXPECT_EQ(MenuController::instance->m_CoinsTxt->text, "0");
    EXPECT_TRUE(Playing(&SoundController::m_BuySound));
    EXPECT_TRUE(Shown(shop.m_ShopMenu));  // the shop stays open
}

TEST_F(ShopTest, TooFewCoinsChangeNothingAndTakeThePlayerFromTheShopToTheCoinsPanel) {
    ShopController& shop = OpenShop();
    const int price = Balls()[4].m_Price;
    // One coin short, the other side of the boundary.
    InventoryController::m_ObsCoins = price - 1;
    shop.UpdateButton(ShopProdType::Ball, 4);
    // A copy by value, taken after the strip's report and before the click, so any difference
    // later would come from the refused purchase.
    const game::PlayerData before = *InventoryController::m_PlayerData;
    ASSERT_TRUE(ui.ClickPath("Canvas/Shop/ShopMenu/Actions/Btn_Buy"));
    EXPECT_TRUE(Playing(&SoundController::m_ButtonClick));
    EXPECT_FALSE(Playing(&SoundController::m_BuySound));
    EXPECT_EQ(InventoryController::m_ObsCoins, price - 1);
    EXPECT_EQ(*InventoryController::m_PlayerData, before);
    // Both panel changes are due after the same click delay; the shop's closing runs first
    // (it shows the main panel again), then the coins panel takes the main panel's place.
    MenuController& menu = *MenuController::instance;
    game::CoinsMenuController* coins = game::CoinsMenuController::m_Instance.Get();
    ASSERT_NE(coins, nullptr);
    // Right after the click both changes are only scheduled, so the coins panel must still be
    // hidden.
    EXPECT_TRUE(menu.IsInvoking("CloseShop_Invoke"));
    EXPECT_TRUE(menu.IsInvoking("OpenCoinsShop_Invoke"));
    EXPECT_FALSE(Shown(coins->m_ShopPanel));
    Settle();
    EXPECT_FALSE(Shown(shop.m_ShopMenu));
    EXPECT_FALSE(Shown(shop.m_ShopLoading));
    EXPECT_TRUE(Shown(coins->m_ShopPanel));
    EXPECT_FALSE(Shown(coins->m_ShopLoading));
    EXPECT_FALSE(Shown(menu.m_Menu));
    EXPECT_FALSE(Shown(menu.m_CoinsButton));
    EXPECT_FALSE(menu.m_ShopActivated);
    EXPECT_EQ(InventoryController::m_ObsCoins, price - 1);
    // Its close button gives back the main panel, not the shop.
    ASSERT_TRUE(ui.ClickPath("Canvas/CoinsPanel/ShopPanel/Card/Btn_Close"));
    Settle();
    EXPECT_FALSE(Shown(coins->m_ShopPanel));
    EXPECT_TRUE(Shown(menu.m_Menu));
    EXPECT_FALSE(Shown(shop.m_ShopMenu));
}

TEST_F(ShopTest, AnOwnedItemIsNeverBoughtTwice) {
    ShopController& shop = OpenShop();
    Balls()[3].m_IsPurchased = true;
    InventoryController::m_ObsCoins = 5000;
    shop.UpdateButton(ShopProdType::Ball, 3);
    EXPECT_EQ(ButtonShown(shop), 1);  // equip, not buy
    // Calls the handler directly because the buy button is hidden for an owned item. The handler
    // itself has to refuse, without relying on the button's state.
    shop.PurchaseButtonClicked();
    EXPECT_EQ(InventoryController::m_ObsCoins, 5000);
    // A refused purchase must not equip the item as a side effect either.
    EXPECT_FALSE(Balls()[3].m_IsEquiped);
    EXPECT_FALSE(Playing(&SoundController::m_BuySound));
    EXPECT_FALSE(Playing(&SoundController::m_ButtonClick));
    EXPECT_TRUE(Shown(shop.m_ShopMenu));
}

TEST_F(ShopTest, ABoughtBallOutlivesTheProcess) {
    ShopController& shop = OpenShop();
    // The 40 coins left over make the check after the restart telling: zero could also come from a
    // purse that was never stored.
    InventoryController::m_ObsCoins = Balls()[7].m_Price + 40;
    shop.UpdateButton(ShopProdType::Ball, 7);
    shop.PurchaseButtonClicked();
    // The test never saves by itself, so what survives here was written by the purchase.
    Relaunch();
    OpenShop();
    EXPECT_EQ(InventoryController::m_ObsCoins, 40);
    EXPECT_TRUE(Balls()[7].m_IsPurchased);
    EXPECT_EQ(InventoryController::GetCurrentItem(ShopProdType::Ball), 7);
    // The ball strip starts on the ball in use, and the buttons say so.
    ShopController& again = *ShopController::instance;
    EXPECT_EQ(StripOf(again, 0).current, 7);
    EXPECT_EQ(again.CurrentProduct, 7);
    EXPECT_EQ(ButtonShown(again), 2);
}

// --- equipping ---------------------------------------------------------------------------------

TEST_F(ShopTest, EquipPutsAnOwnedItemInUseAndLeavesOneNotOwnedAlone) {
    struct Case {
        const char* name;
        int item;
        bool owned;
        int inUseAfter;
    } cases[] = {
        {"an owned ball", 2, true, 2},
        {"the ball in use", 0, true, 0},
        {"a ball not owned", 5, false, 0},
    };
    ShopController& shop = OpenShop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with ball 0 alone in use; otherwise the first case would leave ball 2
        // equipped for the next ones.
        for (std::size_t i = 0; i < Balls().size(); ++i) Balls()[i].m_IsEquiped = i == 0;
        Balls()[static_cast<std::size_t>(c.item)].m_IsPurchased = c.owned;
        // Brings the store level with the live list, so the comparison below also holds in the
        // refused case, whether or not equipping saves there.
        InventoryController::Save();
        // The sound of the previous case could still be running and would satisfy the check below.
        Slot(&SoundController::m_ObjectSelect)->m_AudioSource->Stop();
        shop.UpdateButton(ShopProdType::Ball, c.item);
        shop.EquipButtonClicked();
        EXPECT_EQ(InventoryController::GetCurrentItem(ShopProdType::Ball), c.inUseAfter);
        EXPECT_EQ(Stored().m_Balls, Balls());
        // The select sound plays in all three cases, the refused one included.
        EXPECT_TRUE(Playing(&SoundController::m_ObjectSelect));
        EXPECT_EQ(ButtonShown(shop), c.owned ? 2 : 0);
    }
}

TEST_F(ShopTest, AStadiumEquippedInTheShopIsTheOneTheNextMatchLoads) {
    ShopController& shop = OpenShop();
    Stadiums()[3].m_IsPurchased = true;
    // The section comes first: showing one makes it report its own strip's product, which would
    // replace the stadium 3 set on the next line.
    shop.UpdateSection(1);
    shop.UpdateButton(ShopProdType::Stadium, 3);
    EXPECT_EQ(ButtonShown(shop), 1);
    ASSERT_TRUE(ui.ClickPath("Canvas/Shop/ShopMenu/Actions/Btn_Equip"));
    EXPECT_EQ(ButtonShown(shop), 2);
    ASSERT_TRUE(ui.ClickPath("Canvas/Shop/ShopMenu/Btn_Close"));
    Settle();
    EXPECT_TRUE(Shown(MenuController::instance->m_Menu));
    ASSERT_TRUE(ui.ClickPath("Canvas/Menu/Btn_Practice"));
    ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneIndex() != 0; }, 120));
    // Scene 0 is the menu and the stadiums follow it, so stadium 3 is scene 3 + 1 = 4.
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 4);
}

// --- sections ----------------------------------------------------------------------------------

TEST_F(ShopTest, ASectionShownSpeaksForItsOwnProductSoTheBuyButtonNeverChargesForAnother) {
    ShopController& shop = OpenShop();
    // Far more than any price involved, so a purchase that does not happen cannot be put down to a
    // lack of coins.
    InventoryController::m_ObsCoins = 100000;
    shop.UpdateButton(ShopProdType::Ball, 5);  // a ball not owned: the buy button shows
    EXPECT_EQ(ButtonShown(shop), 0);
    shop.UpdateSection(1);
    EXPECT_EQ(shop.CurrentSection, 1);
    EXPECT_EQ(shop.m_TitleTxt->text, "STADIUMS");
    EXPECT_FALSE(Shown(shop.m_ShopViews[0]));
    EXPECT_TRUE(Shown(shop.m_ShopViews[1]));
    EXPECT_EQ(shop.m_ShopButtons[1]->GetTransform().LocalScale(), shop.m_BigScale);
    EXPECT_EQ(shop.m_ShopButtons[0]->GetTransform().LocalScale(), shop.m_SmallScale);
    EXPECT_EQ(shop.CurrentProductType, ShopProdType::Stadium);
    // The stadium strip rests on stadium 0, which is in use, so the button changes from buy to in
    // use although nothing was scrolled.
    EXPECT_EQ(shop.CurrentProduct, 0);
    EXPECT_EQ(ButtonShown(shop), 2);
    // Were ball 5 still the current product, this call would buy it. It must act on stadium 0
    // instead, which is owned and so costs nothing.
    shop.PurchaseButtonClicked();
    EXPECT_EQ(InventoryController::m_ObsCoins, 100000);
    EXPECT_FALSE(Balls()[5].m_IsPurchased);

    // The section already shown: only the click.
    Slot(&SoundController::m_ButtonClick)->m_AudioSource->Stop();
    // Moves off the section's starting product, so a section that was wrongly set up again would
    // show as product 0 below.
    shop.UpdateButton(ShopProdType::Stadium, 2);
    shop.UpdateSection(1);
    EXPECT_TRUE(Playing(&SoundController::m_ButtonClick));
    EXPECT_EQ(shop.CurrentProduct, 2);
    EXPECT_EQ(shop.m_TitleTxt->text, "STADIUMS");
    // Neither section is the one shown when its turn comes, so each call takes the path that
    // really switches.
    for (const auto& [section, title] : {std::pair{2, "GUARDS"}, std::pair{0, "BALLS"}}) {
        shop.UpdateSection(section);
        EXPECT_EQ(shop.m_TitleTxt->text, title);
    }
}

TEST_F(ShopTest, EveryProductShowsItsOwnLook) {
    ShopController& shop = OpenShop();
    // Asserted because the loop uses the same index for the ball's ID and its entry in the
    // material list.
    ASSERT_EQ(shop.m_BallProductsGO.size(), 40u);
    for (std::size_t i = 0; i < shop.m_BallProductsGO.size(); ++i) {
        auto* variator = shop.m_BallProductsGO[i]->GetComponentInChildren<game::BallVariator>(true);
        ASSERT_NE(variator, nullptr);
        EXPECT_EQ(variator->m_ID, static_cast<int>(i));
        // Compares the objects and not their contents: the card must use the very material from
        // the list.
        EXPECT_EQ(variator->m_MeshRenderer->SharedMaterial(), variator->m_Materials[i].get());
        // Drawn by the card, never by the world's passes.
        EXPECT_FALSE(variator->m_MeshRenderer->IsEnabled());
    }
    // One card per entry in the profile's list; a longer strip would offer products that have no
    // price.
    EXPECT_EQ(shop.m_StadiumProductsGO.size(), Stadiums().size());
    EXPECT_EQ(shop.m_ObstaclesProductsGO.size(), Guards().size());
}

// --- the strips --------------------------------------------------------------------------------

TEST_F(ShopTest, AStripReleasedSlowlySnapsToTheNearestProductAndReportsIt) {
    ShopController& shop = OpenShop();
    ScrollFocusController& strip = StripOf(shop, 0);
    ASSERT_EQ(strip.current, 0);
    // A little more than one card to the left, held still before the release.
    Drag(strip, -300, 30, 20);
    // The release was slow, so the product is chosen at once. The strip itself is still gliding
    // there, which is why its position is checked only after Settle.
    EXPECT_FALSE(strip.WaitingForSlowDown());
    EXPECT_EQ(strip.current, 1);
    EXPECT_EQ(shop.CurrentProduct, 1);
    EXPECT_EQ(ButtonShown(shop), 0);
    Settle();
    EXPECT_NEAR(strip.scrollRect->HorizontalNormalizedPosition(), strip.SnapPosition(1), 1e-4f);
    // Forty balls have 39 steps between them, so ball 1 rests at 1/39, about 0.0256 of the way.
    // The tolerance is far smaller than one step and cannot mistake one ball for the next.
    EXPECT_NEAR(strip.SnapPosition(1), 1.0f / 39.0f, 1e-4f);
    EXPECT_TRUE(strip.focusPoints[1].focused);
    EXPECT_FALSE(strip.focusPoints[0].focused);
    EXPECT_EQ(Price(shop), std::to_string(Balls()[1].m_Price));
}

TEST_F(ShopTest, AStripFlungFastWaitsUntilItSlowsBeforeItSnaps) {
    ShopController& shop = OpenShop();
    ScrollFocusController& strip = StripOf(shop, 0);
    // The same distance as in the slow drag, but at 75 pixels a frame and with no hold, so the
    // release comes at full speed.
    Drag(strip, -300, 4, 0);
    EXPECT_TRUE(strip.WaitingForSlowDown());
    EXPECT_GE(std::fabs(strip.scrollRect->Velocity().x), strip.minVelocityForSnap);
    // While it flies the buttons cannot be pressed.
    EXPECT_FALSE(shop.m_ShopBtns[0]->GetComponent<Button>()->interactable);
    // At most 600 frames, or ten seconds, so a strip that never slows fails the test instead of
    // hanging it.
    ASSERT_TRUE(RunUntil([&] { return !strip.WaitingForSlowDown(); }, 600));
    Settle();
    const int rest = strip.current;
    // The momentum must carry the strip past the one card it was dragged. The exact ball depends
    // on how the strip slows down, so only the lower bound is fixed and the rest is checked
    // against it.
    EXPECT_GT(rest, 1);
    EXPECT_EQ(shop.CurrentProduct, rest);
    EXPECT_NEAR(strip.scrollRect->HorizontalNormalizedPosition(), strip.SnapPosition(rest), 1e-4f);
    EXPECT_TRUE(shop.m_ShopBtns[0]->GetComponent<Button>()->interactable);
}

TEST_F(ShopTest, AWheelScrollEndsOnceTheWheelHasBeenStillForTheTimeOut) {
    ShopController& shop = OpenShop();
    ScrollFocusController& strip = StripOf(shop, 0);
    strip.scrollRect->ScrollWheel({0, -10});  // 300 units to the right
    // Takes away any speed the wheel gave, so only the time since the last wheel event decides
    // when the snap comes.
    strip.scrollRect->StopMovement();
    Frames(24);  // 0.4 s: still scrolling
    EXPECT_EQ(strip.current, 0);
    // Now 36 frames, or 0.6 s, have passed since the wheel turned: the time-out has to fall
    // between 0.4 and 0.6 s.
    Frames(12);
    EXPECT_EQ(strip.current, 1);
    EXPECT_EQ(shop.CurrentProduct, 1);
    Settle();
    EXPECT_NEAR(strip.scrollRect->HorizontalNormalizedPosition(), strip.SnapPosition(1), 1e-4f);
}

TEST_F(ShopTest, AGlideStartedDuringAnotherReplacesItAndOnlyTheLastOneLands) {
    ShopController& shop = OpenShop();
    ScrollFocusController& strip = StripOf(shop, 0);
    game::EasedScrollRectMover& mover = *strip.mover;
    std::vector<std::string> landed;
    mover.ScrollTo({strip.SnapPosition(10), 0}, [&] { landed.push_back("first"); });
    // Long enough to be under way and short enough not to have landed, so the second call really
    // interrupts the first.
    Frames(5);
    EXPECT_TRUE(mover.Moving());
    EXPECT_FALSE(strip.scrollRect->IsEnabled());  // no drag during a glide
    mover.ScrollTo({strip.SnapPosition(3), 0}, [&] { landed.push_back("second"); });
    Settle();
    // The replaced glide's callback must not run at all, neither when it is cut off nor when the
    // second one lands.
    EXPECT_EQ(landed, std::vector<std::string>{"second"});
    EXPECT_FALSE(mover.Moving());
    EXPECT_TRUE(strip.scrollRect->IsEnabled());
    EXPECT_NEAR(strip.scrollRect->HorizontalNormalizedPosition(), strip.SnapPosition(3), 1e-4f);
    // The replaced tween must be gone from the manager too, or it would go on moving the strip
    // against the new one.
    EXPECT_EQ(game::TweenManager::instance()->ActiveCount(), 0u);
}

// --- bad profiles and scenes -------------------------------------------------------------------

TEST_F(ShopTest, WithNoItemInUseTheShopStartsOnTheFirstAndABuyJustPutsTheNewOneInUse) {
    // The first load brings up a profile to edit. Clearing the flags and saving lets the second
    // load start from a stored profile with no ball in use.
    ASSERT_TRUE(engine.LoadSceneNow(0));
    for (Item& ball : Balls()) ball.m_IsEquiped = false;
    InventoryController::Save();
    ASSERT_TRUE(engine.LoadSceneNow(0));  // built anew over the profile with no ball in use
    Frames(40);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no ball is in use"));
    ASSERT_TRUE(ui.ClickPath("Canvas/Menu/BottomBar/Btn_Shop"));
    Frames(30);
    ShopController& shop = *ShopController::instance;
    EXPECT_EQ(shop.CurrentProduct, 0);
    EXPECT_EQ(StripOf(shop, 0).current, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "starts on the first product"));

    InventoryController::m_ObsCoins = Balls()[3].m_Price;
    shop.UpdateButton(ShopProdType::Ball, 3);
    shop.PurchaseButtonClicked();
    // There is no old ball to release here, and that must not keep the new one from being
    // equipped.
    EXPECT_TRUE(Balls()[3].m_IsEquiped);
    EXPECT_EQ(InventoryController::GetCurrentItem(ShopProdType::Ball), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no ball was in use"));
    // Clears the flags once more, since the purchase has just put ball 3 in use, to take the equip
    // path from the same state.
    for (Item& ball : Balls()) ball.m_IsEquiped = false;
    Balls()[6].m_IsPurchased = true;
    shop.UpdateButton(ShopProdType::Ball, 6);
    shop.EquipButtonClicked();
    EXPECT_EQ(InventoryController::GetCurrentItem(ShopProdType::Ball), 6);
}

TEST_F(ShopTest, AProductPastTheProfilesListShowsNoButtonsAndSellsNothing) {
    ShopController& shop = OpenShop();
    // The errors are announced before the calls that log them: one for the strip's report, one for
    // buying and one for equipping.
    harness::ExpectErrorLog("the scene's strip and the price list disagree");
    harness::ExpectErrorLog("no stadium 4 to buy");
    harness::ExpectErrorLog("no stadium 4 to equip");
    InventoryController::m_ObsCoins = 100000;
    // The valid indices are 0 to 3, so 4 is the first one past the end.
    shop.UpdateButton(ShopProdType::Stadium, 4);  // a fifth stadium on a strip of a list of four
    EXPECT_EQ(ButtonShown(shop), -1);
    shop.PurchaseButtonClicked();
    shop.EquipButtonClicked();
    EXPECT_EQ(InventoryController::m_ObsCoins, 100000);
    EXPECT_EQ(InventoryController::GetCurrentItem(ShopProdType::Stadium), 0);
    // Only the strip's report logs the mismatch; buying and equipping each log a message of their
    // own.
    EXPECT_EQ(log.Count("disagree"), 1);
}

// --- the panel ---------------------------------------------------------------------------------

TEST_F(ShopTest, TheShopTakesTheMenusPlaceAndGivesItBack) {
    ShopController& shop = OpenShop();
    MenuController& menu = *MenuController::instance;
    // The main panel and the coins button go away together and must come back together after
    // closing.
    EXPECT_FALSE(Shown(menu.m_Menu));
    EXPECT_FALSE(Shown(menu.m_CoinsButton));
    EXPECT_FALSE(Shown(shop.m_ShopLoading));
    EXPECT_EQ(shop.m_TitleTxt->text, "BALLS");
    ASSERT_TRUE(ui.ClickPath("Canvas/Shop/ShopMenu/Btn_Close"));
    Settle();
    EXPECT_FALSE(Shown(shop.m_ShopMenu));
    EXPECT_FALSE(Shown(shop.m_ShopLoading));
    EXPECT_TRUE(Shown(menu.m_Menu));
    EXPECT_TRUE(Shown(menu.m_CoinsButton));
}

}  // namespace
