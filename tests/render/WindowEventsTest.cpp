// The window's events, pushed through SDL's own queue as the desktop sends them: losing the
// focus or being minimised pauses a match that can pause (the clock stands, the pause panel
// waits for the player), a hidden window waits for events instead of drawing, and F11 is the
// window's own key. Runs only where a display exists (CI runs the suite under xvfb-run).
#include <SDL.h>

#include "engine/input/Input.h"
#include "tests/match/MatchFixture.h"
#include "tests/render/SharedWindow.h"

namespace {

using namespace matchtest;

class WindowEventsTest : public MatchTest {
protected:
    void SetUp() override {
        if (!Window::DisplayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
        window = rendertest::SharedWindow();
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 window";
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // One window event into SDL's queue, then the window's poll, as a frame's input stage does.
    void Send(Uint8 windowEvent) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window->Handle());
        e.window.event = windowEvent;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        window->PollEvents(&engine);
    }
    static bool PausePanelShown() {
        GameObject* panel = Pause()->m_PauseMenu.Get();
        return panel && panel->ActiveInHierarchy() && Global::m_IsPaused;
    }

    Window* window = nullptr;
};

TEST_F(WindowEventsTest, LosingTheFocusPausesATimeAttackAndItsClockStands) {
    StartMatch(GameType::TimeAttack);
    WaitForPlay();
    Frames(30);
    // (The display's own focus events may follow ours: only what the game did is checked.)
    Send(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(PausePanelShown());
    const float left = Logic()->currentTime;
    Frames(120);
    EXPECT_EQ(Logic()->currentTime, left);
    // Back at the window: the match waits, paused, for the player.
    Send(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(PausePanelShown());
}

TEST_F(WindowEventsTest, AMinimisedWindowPausesAndWaitsUntilItIsRestored) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    Send(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(window->Hidden());
    EXPECT_TRUE(PausePanelShown());
    // The restore is already queued: the wait takes it and returns, the window shown again.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window->Handle());
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_TRUE(window->WaitWhileHidden(&engine));
    EXPECT_FALSE(window->Hidden());
    // A shown window does not wait.
    EXPECT_FALSE(window->WaitWhileHidden(&engine));
}

TEST_F(WindowEventsTest, AMatchThatCannotPausePlaysOnWithoutThePanel) {
    StartMatch(GameType::Tutorial);
    WaitForPlay();
    Send(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(Global::m_IsPaused);
    EXPECT_FALSE(Pause()->m_PauseMenu->ActiveInHierarchy());
    Send(SDL_WINDOWEVENT_FOCUS_GAINED);
}

TEST_F(WindowEventsTest, F11IsTheWindowsOwnKey) {
    bool heard = false;
    const int id = window->AddEventListener([&](const SDL_Event& e) { heard = heard || e.type == SDL_KEYDOWN; });
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window->Handle());
    e.key.keysym.sym = SDLK_F11;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    window->PollEvents(&engine);
    EXPECT_TRUE(window->Fullscreen());
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    window->PollEvents(&engine);
    EXPECT_FALSE(window->Fullscreen());
    EXPECT_FALSE(heard) << "the game never sees F11";
    window->RemoveEventListener(id);
}

}  // namespace
