// The shot with a gamepad's right stick, through SDL's game-controller layer with a virtual
// pad: the same ball, the same rules as a swipe, and a shake where the pad has motors.
#include <SDL2/SDL.h>

#include "engine/input/Gamepads.h"
#include "game/match/PadShot.h"
#include "tests/harness/NoSessionBus.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

class PadShotTest : public MatchTest {
protected:
    PadShotTest() {
        rumble = std::make_shared<ScriptedPadRumble>();
        engine.Provide<PadRumble>(rumble);
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Shot Pad";
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        id_ = SDL_JoystickGetDeviceInstanceID(index);
        joystick_ = SDL_JoystickOpen(index);
        Hold(0, 0, 1);  // plugged in
    }
    ~PadShotTest() override {
        SDL_JoystickClose(joystick_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }
    // Holds the right stick at (x, y) (y up) for `frames` frames, SDL's events passed on first.
    void Hold(float x, float y, int frames) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_RIGHTX, static_cast<Sint16>(x * 32767));
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_RIGHTY, static_cast<Sint16>(-y * 32767));
        for (int f = 0; f < frames; ++f) {
            SDL_PumpEvents();
            SDL_Event e;
            while (SDL_PollEvent(&e)) pads.HandleSdlEvent(e);
            Frames(1);
        }
    }

    harness::NoSessionBus noBus_;  // before the pads start SDL
    SdlGamepads pads;
    std::shared_ptr<ScriptedPadRumble> rumble;
    SDL_JoystickID id_ = -1;

private:
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(PadShotTest, TheRightStickPlaysTheSwipeStraightOrBent) {
    struct Case {
        const char* what;
        Vector2 first, second;  // the stick over the swipe's two halves
        int sideSign, windSign;
    };
    // A swing to the left that comes back to the right starts left and curls right (and the
    // mirror image), as a bent swipe does.
    const Case cases[] = {
        {"a forward flick", {0, 1}, {0, 1}, 0, 0},
        {"bent to the left, back to the right", {-0.6f, 0.8f}, {0.6f, 0.8f}, -1, +1},
        {"bent to the right, back to the left", {0.6f, 0.8f}, {-0.6f, 0.8f}, +1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartMatch(GameType::Practice);
        WaitForPlay();
        BallController* ball = Ball();
        ASSERT_NE(ball, nullptr);
        rumble->calls.clear();
        Hold(c.first.x, c.first.y, 6);
        EXPECT_TRUE(ball->bClicked);
        Hold(c.second.x, c.second.y, 6);
        Hold(0, 0, 1);
        ASSERT_TRUE(ball->bKicked);
        const BallController::KickRecord& k = ball->m_LastKick;
        EXPECT_NEAR(k.press.x, BallOnScreen().x, 1.0f);
        EXPECT_GT(k.release.y, k.press.y + 100.0f);
        EXPECT_NEAR(k.duration, 12.0f / 60.0f, 0.02f);
        auto sign = [](float v) { return std::fabs(v) < 1e-4f ? 0 : (v > 0 ? 1 : -1); };
        EXPECT_EQ(sign(k.side), c.sideSign);
        EXPECT_EQ(sign(k.wind), c.windSign);
        ASSERT_FALSE(rumble->calls.empty());
        EXPECT_EQ(rumble->calls.front().milliseconds, game::PadShot::instance->kickShake.milliseconds);
    }
}

TEST_F(PadShotTest, AStickPushedWhilePausedOrHeldThroughANewBallKicksNothing) {
    StartMatch(GameType::Practice);
    WaitForPlay();
    BallController* ball = Ball();
    Global::m_IsPaused = true;
    Hold(0, 1, 3);
    Global::m_IsPaused = false;
    Hold(0, 1, 10);  // still held out after the pause: it must come back first
    EXPECT_FALSE(ball->bClicked);
    EXPECT_FALSE(ball->bKicked);
    Hold(0, 0, 1);
    Hold(0, 1, 8);
    Hold(0, 0, 1);
    EXPECT_TRUE(ball->bKicked);
}

// A push slower than the ball allows is a void swipe the hint names, as with the mouse.
TEST_F(PadShotTest, AStickHeldTooLongIsTheSwipeThatTookTooLong) {
    StartMatch(GameType::Practice);
    WaitForPlay();
    BallController* ball = Ball();
    Hold(0, 0.3f, 40);
    Hold(0, 0, 1);
    EXPECT_FALSE(ball->bKicked);
    EXPECT_EQ(ball->m_LastSwipeFailure, BallController::SwipeFailure::TooSlow);
}

// Start pauses where the HUD offers its pause button, and Start again resumes.
TEST_F(PadShotTest, StartPausesOnlyAMatchThatOffersPausing) {
    struct Case {
        const char* what;
        GameType type;
        bool platform, over;
        bool pauses;
    };
    const Case cases[] = {
        {"Practice", GameType::Practice, false, false, true},
        {"Tournament", GameType::Tournament, false, false, true},
        {"the tutorial", GameType::Tutorial, false, false, false},
        {"a platform match", GameType::TimeAttack, true, false, false},
        {"a match that is over", GameType::Tournament, false, true, false},
    };
    auto start = [&] {
        input.Queue(InputEvent::PadPress(id_, PadButton::Start));
        Frames(1);
        input.Queue(InputEvent::PadRelease(id_, PadButton::Start));
        Frames(30);  // the click's length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartMatch(c.type);
        Global::m_IsDUVTournament = c.platform;  // after the last match's end, which clears it
        WaitForPlay();
        if (c.over) {
            Logic()->GameOver();
            Frames(10);
        }
        start();
        EXPECT_EQ(Global::m_IsPaused, c.pauses);
        if (!c.pauses) continue;
        start();
        EXPECT_FALSE(Global::m_IsPaused);
    }
    Global::m_IsDUVTournament = false;
}

}  // namespace
}  // namespace matchtest
