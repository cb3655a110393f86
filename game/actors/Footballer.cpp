#include "game/actors/Footballer.h"

#include <cmath>

#include "game/util/Global.h"

namespace game {

using namespace engine;

void Footballer::OnStart() {
    startPos = GetTransform().Position();
}

void Footballer::OnUpdate() {
    if (Global::m_IsPaused) return;
    if (GameObject* child = m_Child.Get()) {
        float tilt = std::fmod(child->GetTransform().EulerAngles().x, 360.0f);
        if (tilt < 0.0f) tilt += 360.0f;
        if (tilt > 0.1f) return;  // knocked over
    }
    Transform& t = GetTransform();
    // The right direction is handed to a move in the object's own axes, as the wall's motion
    // has always been tuned.
    const Vector3 r = t.Right();
    const float s = moveSpeed * Time::DeltaTime();
    const float sign = bChangeSide ? 1.0f : -1.0f;
    t.Translate(r * (sign * s), Space::Self);
    const float e = Vector3::Distance(startPos, t.Position());
    if (e >= moveRange) {
        bChangeSide = !bChangeSide;
        // Back by the overshoot, so the player stands on the limit this very frame.
        t.Translate(r * (-sign * (e - moveRange)), Space::Self);
    }
}

}  // namespace game
