/*
 * Answers input queries by looking up the current input system on each call and passing the
 * question on, so a replaced system is picked up at once and no input state is kept here. Without
 * a system the answers are false, zero vectors or an empty span. Window events take the same route
 * in the other direction.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace engine {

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
std::span<const InputEvent> Input::FrameEvents() {
    auto* s = InputSystem::CurrentOrNull();
    // The span returned below views the system's own list, which PollInput clears, so it must not
    // be kept past the frame.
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
bool Input::AnyKeyDown() {
    auto* s = InputSystem::CurrentOrNull();
    return s && s->AnyKeyDown();
}

void Input::HandleSdlEvent(const SDL_Event& event) {
    if (auto* s = InputSystem::CurrentOrNull()) {
        s->HandleSdlEvent(event);
        return;
    }
    // One warning per process: later drops are silent, even if a system came and went in between.
    static bool warned = false;
    if (!warned) Log::Warning("Input event dropped: no input system exists");
    warned = true;
}

}  // namespace engine
