// Game controllers: SDL virtual pads plugged in and out, the leading pad, a pad's buttons and
// left stick as keys, the mapping files, rumble, and the right stick's pointer.
#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/input/Gamepads.h"
#include "tests/harness/NoSessionBus.h"
#include "tests/ui/UiTestSupport.h"

namespace uitest {
namespace {

// A virtual pad SDL treats as a real one: it arrives, reports and leaves through the same
// events, and records the rumble it is asked for.
class VirtualPad {
public:
    explicit VirtualPad(const char* name, bool mapped = true) {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = mapped ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = name;
        d.userdata = this;
        d.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualPad*>(self)->rumbles.push_back({low, high});
            return 0;
        };
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        id = SDL_JoystickGetDeviceInstanceID(index);
        guid = SDL_JoystickGetDeviceGUID(index);
        joystick_ = SDL_JoystickOpen(index);
    }
    ~VirtualPad() { Unplug(); }
    void Unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    // x right, y up, -1 to 1, as the game reads a stick.
    void Stick(SDL_GameControllerAxis x, SDL_GameControllerAxis y, float vx, float vy) {
        SDL_JoystickSetVirtualAxis(joystick_, x, static_cast<Sint16>(vx * 32767));
        SDL_JoystickSetVirtualAxis(joystick_, y, static_cast<Sint16>(-vy * 32767));
    }
    SDL_JoystickID id = -1;
    SDL_JoystickGUID guid{};
    std::vector<std::pair<Uint16, Uint16>> rumbles;

private:
    SDL_Joystick* joystick_ = nullptr;
};

class GamepadTest : public UiTest {
protected:
    harness::NoSessionBus noBus_;
    // SDL's events since the last call, to the pads, then one frame.
    void Frame(SdlGamepads& pads) {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.HandleSdlEvent(e);
        Frames(1);
    }
};

TEST_F(GamepadTest, PadsComeAndGoAndTheLastUsedLeads) {
    SdlGamepads pads;
    ASSERT_TRUE(pads.Ok());
    engine.Provide<PadRumble>(std::make_shared<SdlPadRumble>());
    Frame(pads);
    EXPECT_FALSE(Input::PadConnected());

    VirtualPad first("First Pad");
    Frame(pads);
    EXPECT_EQ(pads.OpenCount(), 1);
    EXPECT_EQ(input.LeadPad(), first.id);
    EXPECT_TRUE(log.Contains("First Pad"));

    // A second pad waits until it is used; the stick of the one in use does not move it.
    VirtualPad second("Second Pad");
    Frame(pads);
    EXPECT_EQ(input.PadCount(), 2);
    EXPECT_EQ(input.LeadPad(), first.id);
    second.Button(SDL_CONTROLLER_BUTTON_X, true);
    Frame(pads);
    EXPECT_EQ(input.LeadPad(), second.id);
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::X));
    EXPECT_TRUE(Input::GetPadButton(PadButton::X));
    first.Stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, 0.9f, 0);
    Frame(pads);
    EXPECT_EQ(input.LeadPad(), first.id);
    EXPECT_NEAR(Input::GetPadAxis(PadAxis::LeftX), 0.9f, 0.01f);

    // Rumble goes to the leading pad only.
    Input::RumblePad(1.0f, 0.5f, 100);
    ASSERT_EQ(first.rumbles.size(), 1u);
    EXPECT_EQ(first.rumbles[0].first, 65535);
    EXPECT_TRUE(second.rumbles.empty());

    // The leading pad leaves: the other one leads, and the keys it held let go.
    first.Unplug();
    Frame(pads);
    EXPECT_EQ(input.PadCount(), 1);
    EXPECT_EQ(input.LeadPad(), second.id);
    EXPECT_TRUE(Input::GetKeyUp(Key::Right));
    second.Unplug();
    Frame(pads);
    EXPECT_FALSE(Input::PadConnected());
    EXPECT_EQ(input.LeadPad(), -1);
    Input::RumblePad(1.0f, 1.0f, 100);  // nothing to shake, nothing fails
}

// What each pad control is on the keyboard, so every screen that answers the keys answers a pad.
TEST_F(GamepadTest, ButtonsAndTheLeftStickAreTheNavigationKeys) {
    SdlGamepads pads;
    VirtualPad pad("Nav Pad");
    Frame(pads);
    struct Case {
        const char* what;
        std::function<void(bool)> act;
        KeyCode key;
    };
    const Case cases[] = {
        {"A", [&](bool d) { pad.Button(SDL_CONTROLLER_BUTTON_A, d); }, Key::Return},
        {"B", [&](bool d) { pad.Button(SDL_CONTROLLER_BUTTON_B, d); }, Key::Escape},
        {"D-pad up", [&](bool d) { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, d); }, Key::Up},
        {"D-pad down", [&](bool d) { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, d); }, Key::Down},
        {"D-pad left", [&](bool d) { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, d); }, Key::Left},
        {"D-pad right", [&](bool d) { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, d); }, Key::Right},
        {"left stick up", [&](bool d) { pad.Stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, 0, d ? 0.8f : 0); }, Key::Up},
        {"left stick left", [&](bool d) { pad.Stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, d ? -0.8f : 0, 0); }, Key::Left},
    };
    for (const Case& c : cases) {
        c.act(true);
        Frame(pads);
        EXPECT_TRUE(Input::GetKeyDown(c.key)) << c.what;
        EXPECT_TRUE(Input::GetKey(c.key)) << c.what;
        c.act(false);
        Frame(pads);
        EXPECT_TRUE(Input::GetKeyUp(c.key)) << c.what;
        EXPECT_FALSE(Input::GetKey(c.key)) << c.what;
    }
    // Start is the pad's own: no key.
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    Frame(pads);
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::Start));
    EXPECT_FALSE(Input::AnyKeyDown());
}

TEST_F(GamepadTest, TheLeftStickStepsOncePerPushAndDoesNotChatterAtTheEdge) {
    const int pad = 7;
    input.Queue(InputEvent::PadConnect(pad));
    // (x, y) readings in order and whether Down went down at that reading.
    const std::pair<Vector2, bool> readings[] = {
        {{0, -0.4f}, false}, {{0, -0.6f}, true},  {{0, -0.45f}, false}, {{0, -0.55f}, false},
        {{0, -0.2f}, false}, {{0, -0.7f}, true},  {{0.8f, -0.1f}, false},
    };
    for (const auto& [at, pressed] : readings) {
        input.Queue(InputEvent::PadMove(pad, PadAxis::LeftX, at.x));
        input.Queue(InputEvent::PadMove(pad, PadAxis::LeftY, at.y));
        Frames(1);
        EXPECT_EQ(Input::GetKeyDown(Key::Down), pressed) << ToString(at);
    }
    // Swung round to the right: Down lets go, Right holds.
    EXPECT_FALSE(Input::GetKey(Key::Down));
    EXPECT_TRUE(Input::GetKey(Key::Right));
}

TEST_F(GamepadTest, AJoystickWithoutAMappingIsNamedAndAMappingFileMakesItAPad) {
    SdlGamepads plain;
    VirtualPad stick("Odd Stick", false);
    Frame(plain);
    EXPECT_EQ(plain.OpenCount(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no game-controller mapping"));

    // The name's check sum left out (0000), as the community's database writes its lines.
    char guid[64] = {};
    SDL_JoystickGetGUIDString(stick.guid, guid, sizeof guid);
    for (int i = 4; i < 8; ++i) guid[i] = '0';
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "curlshot-gamecontrollerdb-test.txt";
    {
        std::ofstream out(file);
        out << "# a comment line\n" << guid << ",Odd Stick,a:b0,b:b1,start:b6,rightx:a2,righty:a3,platform:Linux,\n";
    }
    SdlGamepads mapped({file, file.parent_path() / "no-such-gamecontrollerdb.txt"});
    EXPECT_EQ(mapped.MappingsAdded(), 1);
    Frame(mapped);
    EXPECT_EQ(mapped.OpenCount(), 1);
    EXPECT_EQ(input.LeadPad(), stick.id);
    std::filesystem::remove(file);
}

// --- the right stick's pointer ---------------------------------------------------------------

// Plays stick readings (time, x, y) through a pointer that presses at (100, 100).
std::vector<InputEvent> Play(std::initializer_list<std::tuple<double, float, float>> readings, double end) {
    StickPointer stick;
    stick.speed = 1000.0f;
    stick.pixelsPerReference = 0.5f;
    stick.deadZone = 0.25f;
    stick.SetAnchor([] { return std::optional<Vector2>(Vector2{100, 100}); });
    std::vector<InputEvent> out;
    for (const auto& [t, x, y] : readings) stick.Read(t, {x, y}, out);
    stick.Advance(end, out);
    return out;
}

TEST(StickPointerTest, PressesAtTheAnchorMovesAtTheStickVelocityAndLetsGoAtTheCentre) {
    // Full up for 0.2 s: 1000 reference pixels a second at half a screen pixel each.
    const auto events = Play({{1.0, 0.0f, 0.2f}, {1.1, 0.0f, 1.0f}, {1.3, 0.0f, 0.0f}}, 2.0);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().type, InputEventType::PointerDown);
    EXPECT_DOUBLE_EQ(events.front().time, 1.1);  // 0.2 is inside the dead zone
    EXPECT_EQ(events.front().position, Vector2(100, 100));
    EXPECT_EQ(events.back().type, InputEventType::PointerUp);
    EXPECT_DOUBLE_EQ(events.back().time, 1.3);
    EXPECT_NEAR(events.back().position.y, 200.0f, 1e-3f);
    EXPECT_NEAR(events.back().position.x, 100.0f, 1e-3f);
}

TEST(StickPointerTest, TheGestureDoesNotDependOnWhereTheFramesFall) {
    auto release = [](std::vector<double> frames) {
        StickPointer stick;
        stick.SetAnchor([] { return std::optional<Vector2>(Vector2{0, 0}); });
        std::vector<InputEvent> out;
        stick.Read(0.01, {-0.8f, 0.6f}, out);
        std::size_t f = 0;
        auto advanceTo = [&](double t) {
            for (; f < frames.size() && frames[f] < t; ++f) stick.Advance(frames[f], out);
        };
        advanceTo(0.1);
        stick.Read(0.1, {0.7f, 0.7f}, out);
        advanceTo(0.22);
        stick.Read(0.22, {0, 0}, out);
        return out.back().position;
    };
    std::vector<double> at60, at20;
    for (int i = 1; i < 30; ++i) at60.push_back(i / 60.0);
    for (int i = 1; i < 10; ++i) at20.push_back(i / 20.0);
    const Vector2 a = release(at60), b = release(at20);
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST(StickPointerTest, WithNothingToPressTheStickMustComeBackBeforeItPresses) {
    StickPointer stick;
    bool ready = false;
    stick.SetAnchor([&] { return ready ? std::optional<Vector2>(Vector2{5, 5}) : std::nullopt; });
    std::vector<InputEvent> out;
    stick.Read(0.0, {0, 1}, out);  // no ball yet
    ready = true;
    stick.Read(0.1, {0, 0.9f}, out);  // still held out: a stick held through the new ball does not kick
    EXPECT_TRUE(out.empty());
    stick.Read(0.2, {0, 0}, out);
    stick.Read(0.3, {0, 1}, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, InputEventType::PointerDown);
}

// The leading pad leaves mid-swipe: the press ends as a window that lost focus ends it, no kick.
TEST_F(GamepadTest, APadThatLeavesMidSwipeCancelsThePress) {
    input.Stick().SetAnchor([] { return std::optional<Vector2>(Vector2{270, 200}); });
    input.Queue(InputEvent::PadConnect(3));
    input.Queue(InputEvent::PadMove(3, PadAxis::RightY, 1.0f));
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    input.Queue(InputEvent::PadDisconnect(3));
    Frames(1);
    ASSERT_FALSE(Input::FrameEvents().empty());
    EXPECT_TRUE(Input::FrameEvents().back().cancelled);
    EXPECT_FALSE(Input::GetMouseButton(0));
    input.Stick().SetAnchor({});
}

}  // namespace
}  // namespace uitest
