/*
 * Static front for game code: each call looks up the current engine's input system afresh and
 * forwards to it, so nothing is cached here and a replaced system is picked up at once. Without
 * one, queries answer false, zero or empty. The per-frame answers change only when the system's
 * input stage runs, so repeated queries between two stages agree.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/input/Gamepads.h"
#include "engine/input/InputSystem.h"

namespace engine {

// A button outside 0 to 2 reads as false, since the system checks the range before indexing.
bool Input::GetMouseButtonDown(int button) {
    auto* s = InputSystem::CurrentOrNull();
    return s && s->ButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    auto* s = InputSystem::CurrentOrNull();
    return s && s->ButtonUp(button);
}
bool Input::GetMouseButton(int button) {
    auto* s = InputSystem::CurrentOrNull();
    return s && s->ButtonHeld(button);
}
Vector3 Input::MousePosition() {
    auto* s = InputSystem::CurrentOrNull();
    return s ? Vector3(s->PointerPosition()) : Vector3{};
}
Vector3 Input::PressPosition() {
    auto* s = InputSystem::CurrentOrNull();
    return s ? Vector3(s->PressPosition()) : Vector3{};
}
// The span views the system's own list, which the next input stage clears and refills; copy events
// that must outlive the frame.
std::span<const InputEvent> Input::FrameEvents() {
    auto* s = InputSystem::CurrentOrNull();
    if (!s) return {};
    return s->FrameEvents();
}
Vector2 Input::MouseScrollDelta() {
    auto* s = InputSystem::CurrentOrNull();
    return s ? s->ScrollDelta() : Vector2{};
}
bool Input::GetKeyDown(KeyCode key) {
    auto* s = InputSystem::CurrentOrNull();
    return s && s->KeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
    auto* s = InputSystem::CurrentOrNull();
    return s && s->KeyUp(key);
}
bool Input::GetKey(KeyCode key) {
    auto* s = InputSystem::CurrentOrNull();
    return s && s->KeyHeld(key);
}
// Pad buttons that double as keys count too: A does, as Return, while X does not. Mouse buttons
// never do.
bool Input::AnyKeyDown() {
    auto* s = InputSystem::CurrentOrNull();
    return s && s->AnyKeyDown();
}

// If pad 1 presses A and then pad 2 presses B within one frame, both read as down here, but
// GetPadButton(A) is false because pad 2 now leads.
bool Input::GetPadButtonDown(PadButton button) {
    auto* s = InputSystem::CurrentOrNull();
    return s && s->PadButtonDown(button);
}
bool Input::GetPadButton(PadButton button) {
    auto* s = InputSystem::CurrentOrNull();
    return s && s->PadButtonHeld(button);
}
float Input::GetPadAxis(PadAxis axis) {
    auto* s = InputSystem::CurrentOrNull();
    return s ? s->PadAxisValue(axis) : 0.0f;
}
bool Input::PadConnected() {
    auto* s = InputSystem::CurrentOrNull();
    return s && s->PadCount() > 0;
}
void Input::RumblePad(float low, float high, int milliseconds) {
    auto* s = InputSystem::CurrentOrNull();
    // The lead is -1 while no pad is connected, so no request goes out then.
    if (s && s->LeadPad() >= 0) PadRumble::Current().Rumble(s->LeadPad(), low, high, milliseconds);
}

void Input::HandleSdlEvent(const SDL_Event& event) {
    if (auto* s = InputSystem::CurrentOrNull()) {
        s->HandleSdlEvent(event);
        return;
    }
    // Static, so the same guard serves every later call.
    static LogOnce warned;
    warned.Warning("Input event dropped: no input system exists");
}

}  // namespace engine
