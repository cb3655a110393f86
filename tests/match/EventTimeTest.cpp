// A flick read from the window has the same duration at any frame rate: each event keeps the
// moment the window system stamped it with, not the moment the frame took it from the queue.
#include <cmath>
#include <vector>

#include "tests/match/MatchFixture.h"
// The window system's headers last: they define names (None, Status) that the others use.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace matchtest {
namespace {

// What an X server and SDL hand the window for one pointer event: the server's message with its
// stamp, then SDL's own event, stamped by SDL only when the frame pumps the queue.
struct WindowEvent {
    double at;  // seconds of the run when the hand moved
    int type;   // SDL_MOUSEBUTTONDOWN, SDL_MOUSEMOTION or SDL_MOUSEBUTTONUP
    Vector2 screen;
};

// Plays the part of the window: at each frame's input stage it hands over what happened since
// the last one, as the window's event pump does.
class FakeWindow : public EngineSystem {
public:
    FakeWindow(Engine& engine, InputSystem& input) : engine_(engine), input_(input) { engine_.AddSystem(this); }
    ~FakeWindow() override { engine_.RemoveSystem(this); }
    SystemOrder Order() const override { return SystemOrder::Window; }
    void PollInput() override {
        const double now = engine_.GetClock().realtime;
        while (next_ < events.size() && events[next_].at <= now) {
            const WindowEvent& e = events[next_++];
            SDL_SysWMmsg msg{};
            msg.subsystem = SDL_SYSWM_X11;
            XEvent& x = msg.msg.x11.event;
            // The server's clock runs from its own start, long before the game's.
            const ::Time stamp = static_cast<::Time>(std::llround(e.at * 1000.0)) + 123456;
            if (e.type == SDL_MOUSEMOTION) {
                x.type = MotionNotify;
                x.xmotion.time = stamp;
            } else {
                x.type = e.type == SDL_MOUSEBUTTONDOWN ? ButtonPress : ButtonRelease;
                x.xbutton.time = stamp;
            }
            SDL_Event wm{};
            wm.type = SDL_SYSWMEVENT;
            wm.syswm.msg = &msg;
            input_.HandleSdlEvent(wm);
            SDL_Event sdl{};
            sdl.type = static_cast<Uint32>(e.type);
            sdl.common.timestamp = SDL_GetTicks();  // when the pump took it
            const int x0 = static_cast<int>(std::lround(e.screen.x));
            const int y0 = engine::Screen::Height() - static_cast<int>(std::lround(e.screen.y));
            if (e.type == SDL_MOUSEMOTION) {
                sdl.motion.x = x0;
                sdl.motion.y = y0;
            } else {
                sdl.button.button = SDL_BUTTON_LEFT;
                sdl.button.x = x0;
                sdl.button.y = y0;
            }
            input_.HandleSdlEvent(sdl);
        }
    }
    std::vector<WindowEvent> events;

private:
    Engine& engine_;
    InputSystem& input_;
    std::size_t next_ = 0;
};

TEST_F(MatchTest, OneFlickFromTheWindowKicksTheSameAtTwentyThirtyAndSixtyFramesASecond) {
    struct Kick {
        float held, F, U, S;
    };
    std::vector<Kick> kicks;
    for (const float fps : {20.0f, 30.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        StartMatch(GameType::Practice);
        const float frame = 1.0f / fps;
        ASSERT_TRUE(engine.RunUntil([&] { return Logic()->bCanPlay; }, 400, frame));
        engine.RunFrames(static_cast<int>(0.5f * fps), frame);
        BallController* ball = Ball();
        const Vector2 p = BallOnScreen();
        // A 0.13 s flick with a bend, a second from now and between frames.
        const double t = engine.GetClock().realtime + 1.011;
        FakeWindow window(engine, input);
        // The pointer came over to the ball first, as a mouse does: the game has seen the
        // server's clock for a while before the press.
        for (int i = 0; i < 24; ++i)
            window.events.push_back({t - 1.0 + i * 0.041, SDL_MOUSEMOTION, p + Vector2{200.0f - i * 8.0f, -60.0f}});
        window.events.insert(window.events.end(), {{t, SDL_MOUSEBUTTONDOWN, p},
                         {t + 0.03, SDL_MOUSEMOTION, p + Vector2{-30, 70}},
                         {t + 0.07, SDL_MOUSEMOTION, p + Vector2{-40, 170}},
                         {t + 0.10, SDL_MOUSEMOTION, p + Vector2{-20, 260}},
                         {t + 0.13, SDL_MOUSEBUTTONUP, p + Vector2{0, 330}}});
        ASSERT_TRUE(engine.RunUntil([&] { return ball->bKicked; }, 200, frame));
        const BallController::KickRecord& k = ball->m_LastKick;
        kicks.push_back({k.duration, k.forward, k.up, k.side});
        EXPECT_NEAR(k.duration, 0.13f, 0.0015f) << "the flick's own duration, whatever the frame rate";
    }
    ASSERT_EQ(kicks.size(), 3u);
    for (const Kick& k : kicks) {
        EXPECT_NEAR(k.F, kicks[2].F, 0.02f);
        EXPECT_NEAR(k.U, kicks[2].U, 1e-3f);
        EXPECT_NEAR(k.S, kicks[2].S, 1e-3f);
    }
}

// The server's milliseconds and the engine's seconds differ by an offset that the earliest
// event gives: later events queue behind it, never ahead.
TEST(ServerEventClockTest, TheSmallestGapSetsTheOffsetAndWrapsAndRestartsAreTakenInStride) {
    ServerEventClock clock;
    // Taken 5 ms after it happened, then one taken at once: the offset moves to the second.
    EXPECT_NEAR(clock.ToEngineTime(1000, 10.005), 10.005, 1e-9);
    EXPECT_NEAR(clock.ToEngineTime(1100, 10.100), 10.100, 1e-9);
    // One that waited 40 ms in the queue keeps its own moment.
    EXPECT_NEAR(clock.ToEngineTime(1200, 10.240), 10.200, 1e-9);
    // The 32-bit milliseconds wrap: time goes on.
    ServerEventClock wrapping;
    EXPECT_NEAR(wrapping.ToEngineTime(0xFFFFFF00u, 5.0), 5.0, 1e-9);
    EXPECT_NEAR(wrapping.ToEngineTime(0x00000100u, 5.512), 5.512, 1e-9);
    // A server started again: its clock begins near zero, far from the old offset.
    EXPECT_NEAR(clock.ToEngineTime(50, 20000.0), 20000.0, 1e-9);
    EXPECT_NEAR(clock.ToEngineTime(60, 20000.01), 20000.01, 1e-9);
}

}  // namespace
}  // namespace matchtest
