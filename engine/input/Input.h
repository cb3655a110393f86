#pragma once
// Input as game code asks for it: the primary pointer (left mouse button or the first finger;
// positions in screen pixels, x right, y up from the bottom-left corner), the other mouse
// buttons, the wheel, and keys. It reads the engine's input system; with none, nothing is
// ever pressed.
#include <span>

#include "engine/core/Math.h"
#include "engine/input/InputEvent.h"

union SDL_Event;

namespace engine {

class Input {
public:
    // Button 0 is the primary pointer, 1 the right and 2 the middle mouse button.
    static bool GetMouseButtonDown(int button);  // went down during this frame
    static bool GetMouseButtonUp(int button);    // went up during this frame
    static bool GetMouseButton(int button);      // held now
    // The pointer's position, z always 0; it keeps the last position while nothing is pressed.
    static Vector3 MousePosition();
    // Where the primary pointer went down, in the frame it did (the touch-down point, even if
    // the pointer moved on within the frame); otherwise MousePosition.
    static Vector3 PressPosition();
    // This frame's pointer and wheel events in order, each with its position and time.
    static std::span<const InputEvent> FrameEvents();
    static Vector2 MouseScrollDelta();  // wheel notches this frame

    // Escape also goes down when the phone's back button does.
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool AnyKeyDown();

    // Game controllers (InputSystem.h): a button that went down this frame on any pad, held on
    // the leading pad, an axis of the leading pad, and whether any pad is connected.
    static bool GetPadButtonDown(PadButton button);
    static bool GetPadButton(PadButton button);
    static float GetPadAxis(PadAxis axis);
    static bool PadConnected();
    // Shakes the leading pad (each motor 0 to 1); nothing without one or without motors.
    static void RumblePad(float low, float high, int milliseconds);

    // The window hands every SDL event here; it is applied at the next frame's input stage.
    static void HandleSdlEvent(const SDL_Event& event);
};

}  // namespace engine
