/*
 * Ties the gamepad's stick pointer to the ball waiting for its kick. While the component is
 * enabled the pointer holds a callback to PressPoint, and Tune passes it the speed, dead zone and
 * scale again on each update, so a resized window or a changed setting takes effect. Feel is
 * separate: a static call that reaches the component through `instance`.
 */
#include "game/match/PadShot.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Overlay.h"
#include "game/match/BallController.h"
#include "game/match/GameLogic.h"
#include "game/util/Global.h"

namespace game {

using namespace engine;

void PadShot::OnCreate() {
    instance = this;
}

void PadShot::OnEnable() {
    InputSystem* input = InputSystem::CurrentOrNull();
    if (!input) return;
    Tune();
    input->Stick().SetAnchor([this] { return PressPoint(); });
}

void PadShot::OnDisable() {
    // The callback holds a bare `this`, so it is replaced by an empty one before the component can
    // go away.
    if (InputSystem* input = InputSystem::CurrentOrNull()) input->Stick().SetAnchor({});
}

void PadShot::OnUpdate() {
    Tune();
}

// The stick moves in the reference screen's pixels: one reference pixel is as many screen
// pixels as the UI scale says, so a flick makes the same swipe on a small and a large window.
void PadShot::Tune() {
    InputSystem* input = InputSystem::CurrentOrNull();
    if (!input) return;
    StickPointer& stick = input->Stick();
    stick.speed = stickSpeed;
    stick.deadZone = deadZone;
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    // The floor keeps the scale above zero even if the UI scale comes out as 0.
    stick.pixelsPerReference = std::max(0.01f, Canvas::UiScale(w, h));
}

std::optional<Vector2> PadShot::PressPoint() const {
    const GameLogic* logic = GameLogic::instance.Get();
    const BallController* ball = logic ? logic->m_LatestBC.Get() : nullptr;
    // Without game logic `ball` is null too, so the first test ends the check before `logic` is
    // used.
    if (!ball || !logic->bCanPlay || Global::m_GameOver || Global::m_IsPaused || Overlay::ModalOpen()) return std::nullopt;
    if (!ball->bCanKick || ball->bKicked || ball->bClicked || !ball->HasStarted()) return std::nullopt;
    Camera* camera = Camera::Main();
    if (!camera) return std::nullopt;
    const Vector3 p = camera->WorldToScreenPoint(ball->GetTransform().Position());
    if (p.z <= 0.0f) return std::nullopt;  // behind the camera
    return Vector2{p.x, p.y};
}

void PadShot::Feel(Moment moment) {
    const PadShot* self = instance.Get();
    if (!self) return;
    // Goal is the remaining case; a shake of 0 milliseconds turns its moment off.
    const Shake& s = moment == Moment::Kick ? self->kickShake : moment == Moment::Post ? self->postShake : self->goalShake;
    if (s.milliseconds > 0) Input::RumblePad(s.low, s.high, s.milliseconds);
}

}  // namespace game
