/*
 * Three independent components. The aim arrow follows the pointer's ray into the scene: a press
 * makes it and records the hit point and yaw, and later hits turn it through TurnAngle. The
 * particle component makes its sound on creation, then polls each frame until the particles end.
 * The last one sets a rotation when its operation is called.
 */
#include "game/actors/AimArrow.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"

namespace game {

using namespace engine;

float ArrowController::TurnAngle(const Vector3& origin, const Vector3& control, const Vector3& hit) {
    const float ax = control.x - origin.x, az = control.z - origin.z;
    const float bx = hit.x - origin.x, bz = hit.z - origin.z;
    const double lengths = std::sqrt(double(ax) * ax + double(az) * az) * std::sqrt(double(bx) * bx + double(bz) * bz);
    float theta = 0.0f;
    if (lengths >= 1e-15) {
        // Rounding can push the ratio just past 1, where acos would return NaN.
        const double c = std::clamp((double(ax) * bx + double(az) * bz) / lengths, -1.0, 1.0);
        theta = static_cast<float>(std::acos(c) * 180.0 / 3.14159265358979323846);
    }
    // acos gives only 0 to 180 degrees, so the cross product's sign picks the side. With origin
    // zero and control (0, 0, 5), a hit at (5, 0, 0) gives -25 and stays 90, while (-5, 0, 0)
    // gives +25 and becomes 270.
    if (ax * bz - az * bx > 0.0f) theta = 360.0f - theta;
    return theta;
}

void ArrowController::OnUpdate() {
    // The ray matters only in the frames of a press and a release and while an arrow is out.
    if (!Input::GetMouseButtonDown(0) && !Input::GetMouseButtonUp(0) && !arrowInst.Get()) return;
    Camera* camera = Camera::Main();
    if (!camera) return;
    RaycastHit hit;
    // In the frame of a press, the arrow starts where the finger went down.
    const Vector3 pointer = Input::GetMouseButtonDown(0) ? Input::PressPosition() : Input::MousePosition();
    if (!Physics::Raycast(camera->ScreenPointToRay(pointer), 500.0f, hit)) return;

    if (Input::GetMouseButtonDown(0)) {
        firsHitPoint = hit.point;
        if (GameObject* made = Instantiate(arrow)) {
            made->GetTransform().SetPosition(hit.point);
            arrowInst = made;
            startAngle = made->GetTransform().EulerAngles().y;
        }
    }
    // In the press frame both points are equal, so a new arrow keeps the rotation it was made
    // with.
    if (GameObject* a = arrowInst.Get(); a && (hit.point - firsHitPoint).SqrMagnitude() >= 1e-10f) {
        Transform& t = a->GetTransform();
        controlPoint = t.Forward() * 5.0f;
        const float theta = TurnAngle(firsHitPoint, controlPoint, hit.point);
        const Vector3 euler = t.EulerAngles();
        t.SetRotation(Quaternion::Euler(euler.x, startAngle + theta, euler.z));
    }
    if (Input::GetMouseButtonUp(0)) {
        if (GameObject* a = arrowInst.Get()) GameObject::Destroy(a);
        arrowInst = nullptr;
    }
}

void ParticleController::OnCreate() {
    if (!SFX_Object) return;
    Instantiate(SFX_Object, GetTransform().Position());
}

void ParticleController::OnUpdate() {
    const ParticleSystem* particles = GetGameObject().GetComponent<ParticleSystem>();
    // An object without a particle system counts as finished and goes at its first update.
    if (particles && particles->IsPlaying()) return;
    Transform* parent = GetTransform().Parent();
    if (bKillParent && parent)
        GameObject::Destroy(&parent->GetGameObject());
    else
        GameObject::Destroy(&GetGameObject());
}

void AnimationController::ChangeAnimState() {
    // The default value has length 90; normalizing makes it (-1, 0, 0, 0).
    GetTransform().SetRotation(m_MainRotation.Normalized());
}

const OperationTable& AnimationController::Operations() const {
    static const OperationTable table =
        OperationTable::For<AnimationController>().Add("ChangeAnimState", &AnimationController::ChangeAnimState);
    return table;
}

}  // namespace game
