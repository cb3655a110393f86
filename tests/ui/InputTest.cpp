// The per-frame pointer and key edges, from scripts and from the window's SDL events.
#include <SDL2/SDL.h>

#include "tests/ui/UiTestSupport.h"

namespace uitest {
namespace {

// One control's state in one frame. down and up are edges and held is the level at the frame's
// end, so a press and release inside one frame reads down and up with held false. The defaulted
// comparison lets a test check all three, or a whole run of frames, at once.
struct Edges {
    bool down, up, held;
    bool operator==(const Edges&) const = default;
};
// GoogleTest finds this by argument lookup and prints the named edges when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Edges& e) {
    return os << "{down " << e.down << ", up " << e.up << ", held " << e.held << "}";
}
Edges Pointer() {
    return {Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), Input::GetMouseButton(0)};
}
Edges Escape() {
    return {Input::GetKeyDown(Key::Escape), Input::GetKeyUp(Key::Escape), Input::GetKey(Key::Escape)};
}

class InputTest : public UiTest {
protected:
    // Runs one frame and records the primary pointer's edges.
    std::vector<Edges> PointerFrames(int n) {
        std::vector<Edges> out;
        for (int i = 0; i < n; ++i) {
            Frames(1);
            // Read right after its own frame, because the next frame replaces the edges. The index
            // in the result is therefore the frame number counted from the call.
            out.push_back(Pointer());
        }
        return out;
    }
};

TEST_F(InputTest, ScriptedStepsGiveTheRightEdgesEvenBetweenFrames) {
    auto script = std::make_shared<ScriptedInput>();
    script->PressOnFrame(0, {10, 20})
        .MoveOnFrame(1, {30, 40})
        .ReleaseOnFrame(2, {50, 60})
        // Press and release both between frames 3 and 4 (at 60 Hz, frame 4 is at 4/60 s).
        .PressAt(3.2 / 60, {1, 1})
        .ReleaseAt(3.6 / 60, {2, 2})
        // Release and a new press between two frames: went up, went down, held.
        .PressOnFrame(5, {3, 3})
        .ReleaseAt(5.5 / 60, {4, 4})
        .PressAt(5.7 / 60, {5, 5})
        .ReleaseOnFrame(7, {6, 6});
    input.AddSource(script);
    const auto frames = PointerFrames(8);
    // One entry per frame, 0 to 7. Frame 4 collects the events at 3.2 and 3.6 frames, so it is
    // down and up but not held; frame 6 collects the release at 5.5 and the press at 5.7, so all
    // three are true.
    const std::vector<Edges> expected = {
        {true, false, true}, {false, false, true}, {false, true, false}, {false, false, false},
        {true, true, false}, {true, false, true},  {true, true, true},   {false, true, false},
    };
    EXPECT_EQ(frames, expected);
    // The position outlives the release: it stays at the last event's point.
    EXPECT_EQ(Input::MousePosition(), Vector3(6, 6, 0));
    EXPECT_TRUE(script->Finished());
}

TEST_F(InputTest, AFrameKeepsWhereThePressBeganAndWhenEachEventHappened) {
    // At 20 frames a second a flick goes down, moves and goes on within one frame.
    auto script = std::make_shared<ScriptedInput>();
    script->PressAt(0.01, {100, 200}).MoveAt(0.02, {100, 260}).MoveAt(0.03, {102, 330});
    // A source that cannot tell when its event happened gets the frame's time.
    script->AddOnFrame(2, InputEvent::Move({104, 400}));
    input.AddSource(script);
    // This frame only starts the script's clock. The next one spans 0 to 0.05 s and so takes in
    // the events at 0.01, 0.02 and 0.03 together.
    Frames(1, 0.05f);  // the script's time 0
    const double origin = Time::RealtimeExact();
    Frames(1, 0.05f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::PressPosition(), Vector3(100, 200, 0)) << "the touch-down point";
    EXPECT_EQ(Input::MousePosition(), Vector3(102, 330, 0));
    const auto events = Input::FrameEvents();
    // The moves stay separate events instead of being merged into the last one, so the path and
    // speed of a flick survive a slow frame.
    ASSERT_EQ(events.size(), 3u);
    // Event times are on the real-time clock, not the script's, so the origin is taken off before
    // comparing with 0.01.
    EXPECT_NEAR(events[0].time - origin, 0.01, 1e-9);
    EXPECT_NEAR(events[2].time - origin, 0.03, 1e-9);

    // Frame 2 of the script, holding just the untimed move. With no press in the frame, the press
    // position falls back to the current pointer position.
    Frames(1, 0.05f);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::PressPosition(), Input::MousePosition()) << "no press this frame";
    ASSERT_EQ(Input::FrameEvents().size(), 1u);
    EXPECT_DOUBLE_EQ(Input::FrameEvents()[0].time, Time::RealtimeExact());
}

TEST_F(InputTest, ScriptTimesCountFromItsFirstFrameInRealTime) {
    // Ten frames at 60 Hz are about 0.17 s, already past the tap's 0.1 s. A script timed from the
    // start of the test instead of its own first frame would tap at once.
    Frames(10);
    Time::SetTimeScale(0);  // paused: the script still runs
    auto script = std::make_shared<ScriptedInput>();
    script->TapAt(0.1, {7, 8});
    input.AddSource(script);
    // 0.1 s is six frames at 60 Hz, so the tap is due on frame 6, the seventh one run.
    const auto frames = PointerFrames(7);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(frames[i].down) << "frame " << i;
    EXPECT_TRUE(frames[6].down && frames[6].up);
}

TEST_F(InputTest, KeysAndTheOtherButtonsHaveTheirOwnEdges) {
    auto script = std::make_shared<ScriptedInput>();
    // Two downs and a single up: the key is a state and not a count, so one release at frame 2 is
    // enough to let it go.
    script->KeyDownAt(0, Key::Escape).KeyDownAt(0, Key::Escape).KeyUpAt(2.0 / 60, Key::Escape);
    script->KeyOnFrame(1, 'a').PressOnFrame(1, {9, 9}, 1);
    input.AddSource(script);
    Frames(1);
    EXPECT_EQ(Escape(), (Edges{true, false, true}));
    EXPECT_TRUE(Input::AnyKeyDown());
    Frames(1);
    EXPECT_EQ(Escape(), (Edges{false, false, true}));  // a repeated press is not a new one
    // KeyOnFrame presses and releases within its frame, so both edges show and the key is not
    // held.
    EXPECT_TRUE(Input::GetKeyDown('a') && Input::GetKeyUp('a') && !Input::GetKey('a'));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    Frames(1);
    EXPECT_EQ(Escape(), (Edges{false, true, false}));
    EXPECT_FALSE(Input::AnyKeyDown());
    EXPECT_FALSE(Input::GetMouseButtonDown(7));  // no such button: never pressed
}

// --- SDL events ---

SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// SDL gives finger positions as fractions of the window from its top left, unlike the mouse's
// pixels. The touch id names the device; SDL_MOUSE_TOUCHID marks a touch SDL made out of a mouse
// event.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

TEST_F(InputTest, TheMouseReportsYUpFromTheBottomLeft) {
    Input::HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 900));
    Frames(1);
    EXPECT_EQ(Pointer(), (Edges{true, false, true}));
    // SDL counts y down from the top, so 900 in a window 960 high becomes 960 - 900 = 60.
    EXPECT_EQ(Input::MousePosition(), Vector3(100, 60, 0));
    // SDL's copy of a touch as a mouse press is not a second press.
    Input::HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONUP, 100, 900, SDL_TOUCH_MOUSEID));
    Frames(1);
    EXPECT_EQ(Pointer(), (Edges{false, false, true}));
    Input::HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONUP, 120, 0));
    Frames(1);
    EXPECT_EQ(Pointer(), (Edges{false, true, false}));
    EXPECT_EQ(Input::MousePosition(), Vector3(120, 960, 0));
}

TEST_F(InputTest, TheFirstFingerIsThePointerUntilItLifts) {
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 4, 0.5f, 0.25f));
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 5, 0.9f, 0.9f));  // a second finger: ignored
    Frames(1);
    EXPECT_EQ(Pointer(), (Edges{true, false, true}));
    // In a 540 x 960 window, 0.5 across is 270, and 0.25 down from the top is 0.75 * 960 = 720 up
    // from the bottom.
    EXPECT_EQ(Input::MousePosition(), Vector3(270, 720, 0));
    // Lifting the ignored finger must not release the pointer, which still belongs to finger 4.
    Input::HandleSdlEvent(Finger(SDL_FINGERUP, 5, 0.9f, 0.9f));
    Input::HandleSdlEvent(Finger(SDL_FINGERMOTION, 4, 0.5f, 0.5f));
    Frames(1);
    EXPECT_EQ(Pointer(), (Edges{false, false, true}));
    EXPECT_EQ(Input::MousePosition(), Vector3(270, 480, 0));
    Input::HandleSdlEvent(Finger(SDL_FINGERUP, 4, 0.5f, 0.5f));
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 6, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));  // the mouse as a touch
    Frames(1);
    // Had the mouse's touch copy counted, this frame would also show a press and end held.
    EXPECT_EQ(Pointer(), (Edges{false, true, false}));
}

TEST_F(InputTest, TheBackButtonIsEscapeAndKeyRepeatsAreNotPresses) {
    Input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK));
    Frames(1);
    EXPECT_EQ(Escape(), (Edges{true, false, true}));
    EXPECT_TRUE(Input::GetKeyDown(Key::Back));
    // The repeat and the release share a frame, so a repeat taken for a press would show here as a
    // down edge beside the up.
    Input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK, 1));
    Input::HandleSdlEvent(KeyEvent(SDL_KEYUP, SDLK_AC_BACK));
    Frames(1);
    EXPECT_EQ(Escape(), (Edges{false, true, false}));
}

TEST_F(InputTest, TheWindowResizesTheScreenAndLosingFocusReleasesEverything) {
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 720;
    resize.window.data2 = 1280;
    Input::HandleSdlEvent(resize);
    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_EQ(Screen::Height(), 1280);
    resize.window.data1 = 0;  // minimised
    Input::HandleSdlEvent(resize);
    // A zero width leaves the last real size in place, which keeps layout from working with an
    // empty screen.
    EXPECT_EQ(Screen::Width(), 720);

    // Held on a button when the window loses focus: released, but not a click.
    GameObject& canvas = MakeCanvas();
    Button& button = MakeButton("Play", canvas, {0, 0});
    int clicks = 0;
    button.AddOnClick([&] { ++clicks; });
    // Taken after the resize, since the button's place depends on the 720 x 1280 screen. The y is
    // flipped below because SDL counts it from the top.
    const Vector2 c = button.GetComponent<RectTransform>()->ScreenRect().Center();
    Input::HandleSdlEvent(
        MouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.x), Screen::Height() - static_cast<int>(c.y)));
    Input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    Frames(1);
    EXPECT_TRUE(button.IsPressed());
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Input::HandleSdlEvent(focus);
    Frames(1);
    // These are the same edges an ordinary release gives, so the click count below is what tells
    // losing focus from lifting the pointer.
    EXPECT_EQ(Pointer(), (Edges{false, true, false}));
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(clicks, 0);
}

// A plain TEST without the fixture, so no input system exists. The static calls must then answer
// with false and a zero position; the first check confirms that no earlier test left a system
// alive.
TEST(InputWithoutSystem, NothingIsEverPressed) {
    EXPECT_EQ(InputSystem::CurrentOrNull(), nullptr);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_EQ(Input::MousePosition(), Vector3());
}

}  // namespace
}  // namespace uitest
