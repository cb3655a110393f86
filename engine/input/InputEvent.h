#pragma once
// Input as events. Every source (the window's SDL events, a script for headless runs) turns
// what happened into these; the input system applies them at the start of each frame, in
// order, so the per-frame edges stay right however many arrive between two frames.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Keys are SDL keycodes, so any key the window knows can be asked for by its SDLK_ value; the
// ones the game names have constants here, so game code needs no SDL header.
using KeyCode = std::int32_t;
namespace Key {
inline constexpr KeyCode Backspace = 0x08;
inline constexpr KeyCode Tab = 0x09;
inline constexpr KeyCode Return = 0x0D;
inline constexpr KeyCode Escape = 0x1B;
inline constexpr KeyCode Space = 0x20;
// The phone's back button. It also reads as Escape, which is how the game asks for it.
inline constexpr KeyCode Back = 0x4000010E;
inline constexpr KeyCode Right = 0x4000004F;
inline constexpr KeyCode Left = 0x40000050;
inline constexpr KeyCode Down = 0x40000051;
inline constexpr KeyCode Up = 0x40000052;
}  // namespace Key

// A game controller's buttons and axes, numbered as SDL's game-controller layer numbers them,
// so a pad of any make reads the same: A is the bottom face button, B the right one.
enum class PadButton : int {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
};
inline constexpr int kPadButtons = 15;
// Stick axes run from -1 to 1, x to the right and y upward (SDL counts y downward; the
// translation turns it); triggers from 0 to 1.
enum class PadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kPadAxes = 6;

enum class InputEventType { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Wheel,
                            PadAdded, PadRemoved, PadButtonDown, PadButtonUp, PadAxisMotion };

// Pointer buttons: 0 is the primary pointer (left mouse button or the first finger), 1 the
// right and 2 the middle mouse button.
inline constexpr int kPointerButtons = 3;

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    Vector2 position{};  // pointer events: screen pixels, x right, y up from the bottom-left
    int button = 0;      // PointerDown / PointerUp
    KeyCode key = 0;     // KeyDown / KeyUp
    Vector2 wheel{};     // Wheel: notches, y positive away from the user, x positive to the right
    // PointerUp: the release did not come from the player (the window lost focus); it ends
    // the press, but the UI does not take it as a click.
    bool cancelled = false;
    // When it happened, in real seconds on the engine's clock (Time::RealtimeExact). A source
    // that cannot tell leaves it negative and the input stage stamps the frame's time. A swipe
    // is timed from these, so its speed does not depend on where the frames fall.
    double time = -1.0;
    // Pad events: which pad (its id for as long as it stays connected), and for an axis its new
    // value; `button` holds the PadButton or PadAxis number.
    int pad = -1;
    float value = 0.0f;

    static InputEvent Down(Vector2 p, int button = 0) { return {InputEventType::PointerDown, p, button, 0, {}, false}; }
    static InputEvent Move(Vector2 p) { return {InputEventType::PointerMove, p, 0, 0, {}, false}; }
    static InputEvent Up(Vector2 p, int button = 0) { return {InputEventType::PointerUp, p, button, 0, {}, false}; }
    static InputEvent Cancel(Vector2 p, int button = 0) { return {InputEventType::PointerUp, p, button, 0, {}, true}; }
    static InputEvent KeyPress(KeyCode k) { return {InputEventType::KeyDown, {}, 0, k, {}, false}; }
    static InputEvent KeyRelease(KeyCode k) { return {InputEventType::KeyUp, {}, 0, k, {}, false}; }
    static InputEvent Scroll(Vector2 notches) { return {InputEventType::Wheel, {}, 0, 0, notches, false}; }
    static InputEvent PadConnect(int pad) { return Pad(InputEventType::PadAdded, pad, 0, 0.0f); }
    static InputEvent PadDisconnect(int pad) { return Pad(InputEventType::PadRemoved, pad, 0, 0.0f); }
    static InputEvent PadPress(int pad, PadButton b) { return Pad(InputEventType::PadButtonDown, pad, static_cast<int>(b), 0.0f); }
    static InputEvent PadRelease(int pad, PadButton b) { return Pad(InputEventType::PadButtonUp, pad, static_cast<int>(b), 0.0f); }
    static InputEvent PadMove(int pad, PadAxis a, float v) { return Pad(InputEventType::PadAxisMotion, pad, static_cast<int>(a), v); }
    InputEvent At(double seconds) const {
        InputEvent e = *this;
        e.time = seconds;
        return e;
    }
    bool IsPad() const {
        return type == InputEventType::PadAdded || type == InputEventType::PadRemoved ||
               type == InputEventType::PadButtonDown || type == InputEventType::PadButtonUp ||
               type == InputEventType::PadAxisMotion;
    }
    bool IsPointer() const {
        return type == InputEventType::PointerDown || type == InputEventType::PointerMove ||
               type == InputEventType::PointerUp;
    }

private:
    static InputEvent Pad(InputEventType type, int pad, int control, float value) {
        InputEvent e;
        e.type = type;
        e.pad = pad;
        e.button = control;
        e.value = value;
        return e;
    }
};

// When a source is asked for its events: real seconds since start (unaffected by the time
// scale, so scripts keep running while the game is paused) and the frame number.
struct InputTime {
    double realtime = 0.0;
    long long frame = 0;
};

// A producer of input events, polled once per frame at the input stage.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events that are due by `now`.
    virtual void Poll(const InputTime& now, std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
