// Focus navigation over the game's screens: the keys arrive as SDL key events through SDL's
// queue and the window's translation, as a player's would. For each screen: the order Tab
// walks, and what Return does on the focused element.
#include <SDL2/SDL.h>

#include <functional>

#include "engine/input/Input.h"
#include "engine/ui/FocusSystem.h"
#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/ui/ScrollFocusController.h"
#include "game/ui/ConfirmCard.h"
#include "game/ui/MenuController.h"
#include "game/ui/PauseMenuController.h"
#include "game/util/Global.h"
#include "tests/harness/NoSessionBus.h"
#include "tests/match/MatchFixture.h"
#include "tests/scenario/MenuRunFixture.h"

namespace scenariotest {
namespace {

using engine::GameObject;

class FocusTest : public MenuRunTest {
protected:
    FocusTest() { SDL_InitSubSystem(SDL_INIT_EVENTS); }
    ~FocusTest() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // A key pressed and let go through SDL's queue, one frame each way.
    void Key(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = key;
            e.key.keysym.mod = mod;
            e.key.timestamp = SDL_GetTicks();
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            SDL_Event got;
            while (SDL_PollEvent(&got)) input.HandleSdlEvent(got);
            engine.RunFrames(1, kFrame);
        }
    }
    void Shifted(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_LSHIFT;
        SDL_PushEvent(&e);
        Key(key);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        SDL_Event got;
        while (SDL_PollEvent(&got)) input.HandleSdlEvent(got);
        engine.RunFrames(1, kFrame);
    }
    std::string FocusedPath() const {
        GameObject* o = focus.Focused();
        return o ? o->GetTransform().Path() : "";
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (GameObject* o : focus.FocusOrder()) out.push_back(o->GetTransform().Path());
        return out;
    }
    void Run(float seconds) { engine.RunFrames(static_cast<int>(seconds * 60), kFrame); }

    harness::NoSessionBus noBus_;  // made before the constructor starts SDL's events
    engine::FocusSystem focus{engine};
};

void OpenMenu(engine::Engine& engine, bool giftClaimed) {
    if (giftClaimed) matchtest::StoreDailyGiftClaimedNow();
    ASSERT_TRUE(engine.LoadSceneNow(0));
    engine.RunFrames(120, kFrame);
}

// Every panel: what the keys can reach in reading order, the keys that bring the focus to an
// element, and what Return then does.
TEST_F(FocusTest, EachScreenHasItsOrderAndReturnPressesTheFocusedButton) {
    using game::GameLogic;
    using game::Global;
    struct Case {
        const char* screen;
        std::function<void()> open;
        std::vector<std::string> order;
        std::vector<SDL_Keycode> keys;  // the first only shows the ring, on the first element
        bool shiftTab;                  // the keys after the first are Shift+Tab
        std::string focused;
        std::function<bool()> returnDid;
    };
    const std::string shop = "Canvas/Shop/ShopMenu/", end = "Canvas/GameOver/GameOverMenu/";
    auto match = [&] {
        Global::m_GameType = game::GameType::Tournament;
        ASSERT_TRUE(engine.LoadSceneNow(1));
        Run(3.0f);
    };
    const Case cases[] = {
        {"daily gift", [&] { OpenMenu(engine, false); },
         {"Canvas/DailyQuests/ClaimMenu/Body/Btn_Claim", "Canvas/DailyQuests/ClaimMenu/Body/Btn_Triple"},
         {SDLK_RETURN}, false, "Canvas/DailyQuests/ClaimMenu/Body/Btn_Claim",
         [] { return game::InventoryController::m_ObsCoins > 0; }},
        {"menu", [&] { OpenMenu(engine, true); },
         {"Canvas/Btn_Coins", "Canvas/Btn_Settings", "Canvas/Btn_Sound", "Canvas/Menu/Btn_Tournament", "Canvas/Menu/Btn_TimeAttack",
          "Canvas/Menu/Btn_Practice", "Canvas/Menu/Btn_Tutorial", "Canvas/Menu/BottomBar/Btn_Shop",
          "Canvas/Menu/BottomBar/Btn_DailyGift", "Canvas/Menu/BottomBar/Btn_Achievements",
          "Canvas/Menu/BottomBar/PanelLeaderboard/Btn_Leaderboards", "Canvas/Menu/BottomBar/Btn_Rate"},
         {SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB}, false, "Canvas/Menu/Btn_Tournament",
         [] { return GameLogic::instance.Get() && Global::m_GameType == game::GameType::Tournament; }},
        {"shop",
         [&] {
             OpenMenu(engine, true);
             ASSERT_TRUE(ui.ClickPath("Canvas/Menu/BottomBar/Btn_Shop"));
             Run(1.0f);
         },
         {shop + "Btn_Close", "Canvas/Btn_Settings", "Canvas/Btn_Sound", shop + "Tabs/Tab_Balls", shop + "Tabs/Tab_Stadiums",
          shop + "Tabs/Tab_Guards", shop + "Views/View_Balls/Strip"},
         {SDLK_DOWN}, false, shop + "Btn_Close",
         [&] {
             const auto order = Order();
             return std::find(order.begin(), order.end(), "Canvas/Menu/Btn_Tournament") != order.end();
         }},
        {"pause (opened with a pad's Start)",
         [&] {
             match();
             input.Queue(engine::InputEvent::PadConnect(1));
             input.Queue(engine::InputEvent::PadPress(1, engine::PadButton::Start));
             Run(1.0f);
             ASSERT_TRUE(Global::m_IsPaused);
         },
         {"Canvas/PauseMenu/Btn_Resume", "Canvas/PauseMenu/Btn_Sound", "Canvas/PauseMenu/Btn_Settings",
          "Canvas/PauseMenu/Btn_Restart", "Canvas/PauseMenu/Btn_Menu"},
         {SDLK_SPACE}, false, "Canvas/PauseMenu/Btn_Resume", [] { return !Global::m_IsPaused; }},
        {"match end",
         [&] {
             match();
             // A reward worth a video: at 0 the x3 offer is off and out of the order.
             GameLogic::instance->Score = 3;
             GameLogic::instance->GameOver();
             Run(3.0f);
         },
         {end + "RewardPanel/Body/Btn_Claim", end + "RewardPanel/Body/Btn_Double", end + "Btn_Restart",
          end + "Btn_Menu", end + "Btn_Share"},
         {SDLK_RIGHT, SDLK_TAB, SDLK_TAB}, true, end + "Btn_Menu",
         [] { return !GameLogic::instance.Get() && game::MenuController::instance.Get(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        c.open();
        // Each screen is reached as a mouse player reaches it: the ring hidden.
        input.Queue(engine::InputEvent::Move({1, 1}));
        Run(0.05f);
        EXPECT_EQ(Order(), c.order);
        for (std::size_t k = 0; k < c.keys.size(); ++k) {
            if (k > 0 && c.shiftTab)
                Shifted(c.keys[k]);
            else
                Key(c.keys[k]);
            if (k == 0) {
                EXPECT_TRUE(focus.RingShown());
                EXPECT_EQ(FocusedPath(), c.order.front()) << "the first key shows the ring on the first element";
            }
        }
        EXPECT_EQ(FocusedPath(), c.focused);
        Key(SDLK_RETURN);
        Run(2.0f);
        EXPECT_TRUE(c.returnDid()) << "Return on " << c.focused;
    }
}

TEST_F(FocusTest, ArrowsMoveToTheNearestElementThatWay) {
    OpenMenu(engine, true);
    const std::pair<SDL_Keycode, const char*> steps[] = {
        {SDLK_DOWN, "Canvas/Btn_Coins"},  // shows the ring
        {SDLK_RIGHT, "Canvas/Btn_Settings"},
        {SDLK_RIGHT, "Canvas/Btn_Sound"},
        {SDLK_DOWN, "Canvas/Menu/Btn_Tournament"},
        {SDLK_DOWN, "Canvas/Menu/Btn_TimeAttack"},
        {SDLK_UP, "Canvas/Menu/Btn_Tournament"},
    };
    for (const auto& [key, expected] : steps) {
        Key(key);
        EXPECT_EQ(FocusedPath(), expected);
    }
    // The mouse hides the ring; the next key shows it where it was, without moving it.
    input.Queue(engine::InputEvent::Move({10, 10}));
    Run(0.1f);
    EXPECT_FALSE(focus.RingShown());
    Key(SDLK_DOWN);
    EXPECT_TRUE(focus.RingShown());
    EXPECT_EQ(FocusedPath(), "Canvas/Menu/Btn_Tournament");
    // A panel over the menu takes the focus: nothing under it can be reached.
    ASSERT_TRUE(ui.ClickPath("Canvas/Menu/BottomBar/Btn_Shop"));
    Run(1.0f);
    EXPECT_EQ(FocusedPath(), "Canvas/Shop/ShopMenu/Btn_Close");
    for (int i = 0; i < 8; ++i) {
        Key(SDLK_TAB);
        EXPECT_EQ(FocusedPath().rfind("Canvas/Menu/", 0), std::string::npos) << FocusedPath();
    }
}

// Played with keys, the ring follows the panels: one that opens takes it to its first button,
// and when it closes the ring comes back to what is on top again.
TEST_F(FocusTest, APanelOpenedFromTheKeysTakesTheRingToItsFirstButton) {
    OpenMenu(engine, true);
    Key(SDLK_TAB);
    for (int i = 0; i < 7; ++i) Key(SDLK_TAB);
    ASSERT_EQ(FocusedPath(), "Canvas/Menu/BottomBar/Btn_Shop");
    Key(SDLK_RETURN);
    Run(1.0f);
    EXPECT_TRUE(focus.RingShown());
    EXPECT_EQ(FocusedPath(), "Canvas/Shop/ShopMenu/Btn_Close");
    Key(SDLK_SPACE);
    Run(1.0f);
    EXPECT_TRUE(focus.RingShown());
    EXPECT_EQ(FocusedPath(), "Canvas/Btn_Coins");
}

// The quit card takes the focus on QUIT when it opens, as Escape or a pad's Start opens it; the
// keys move it and Return presses what it is on.
TEST_F(FocusTest, TheQuitCardOpensWithQuitFocusedAndTheKeysWorkOnIt) {
    OpenMenu(engine, true);
    game::ConfirmCard* card = game::MenuController::instance->m_QuitCard->GetComponent<game::ConfirmCard>();
    ASSERT_NE(card, nullptr);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(game::MenuController::instance->m_QuitCard->ActiveInHierarchy());
    EXPECT_EQ(FocusedPath(), "Canvas/QuitCard/Box/Btn_Quit");
    Key(SDLK_TAB);
    EXPECT_EQ(FocusedPath(), "Canvas/QuitCard/Box/Btn_Cancel");
    EXPECT_EQ(card->Focused(), 1);  // the card's own frame follows
    Key(SDLK_RETURN);
    Run(1.0f);
    EXPECT_FALSE(game::MenuController::instance->m_QuitCard->ActiveInHierarchy());
    EXPECT_FALSE(engine.QuitRequested());

    input.Queue(engine::InputEvent::PadConnect(2));
    input.Queue(engine::InputEvent::PadPress(2, engine::PadButton::Start));
    Run(0.2f);
    ASSERT_TRUE(game::MenuController::instance->m_QuitCard->ActiveInHierarchy());
    EXPECT_EQ(FocusedPath(), "Canvas/QuitCard/Box/Btn_Quit");
    EXPECT_EQ(card->Focused(), 0);
    input.Queue(engine::InputEvent::PadPress(2, engine::PadButton::A));  // A is Return
    Run(1.0f);
    EXPECT_TRUE(engine.QuitRequested());
}

// A strip steps one product per left or right, as a short swipe would, and the shop's
// buttons follow the product it rests on.
TEST_F(FocusTest, AShopStripStepsOneProductPerPress) {
    OpenMenu(engine, true);
    ASSERT_TRUE(ui.ClickPath("Canvas/Menu/BottomBar/Btn_Shop"));
    Run(1.0f);
    const std::string strip = "Canvas/Shop/ShopMenu/Views/View_Balls/Strip";
    Key(SDLK_TAB);
    Shifted(SDLK_TAB);  // wraps from the first to the last: the strip
    ASSERT_EQ(FocusedPath(), strip);
    auto* balls = GameObject::Find(strip)->GetComponent<game::ScrollFocusController>();
    ASSERT_NE(balls, nullptr);
    EXPECT_EQ(balls->current, 0);
    Key(SDLK_RIGHT);
    Key(SDLK_RIGHT);
    Run(1.0f);
    EXPECT_EQ(balls->current, 2);
    Key(SDLK_LEFT);
    Run(1.0f);
    EXPECT_EQ(balls->current, 1);
    EXPECT_EQ(FocusedPath(), strip);
    // Ball 1 is for sale: its buy button joins the order.
    const auto order = Order();
    EXPECT_NE(std::find(order.begin(), order.end(), "Canvas/Shop/ShopMenu/Actions/Btn_Buy"), order.end());
}

}  // namespace
}  // namespace scenariotest
