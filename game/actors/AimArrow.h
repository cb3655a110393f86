#pragma once
// Small components of a level's look: the aim arrow under the finger, effects that remove
// themselves when their particles are over, and the animation event that stands an object
// back at its resting rotation.
#include "engine/core/Core.h"

namespace game {

class ArrowController : public engine::Component {
public:
    engine::TemplateRef arrow;
    engine::Handle<engine::GameObject> arrowInst;
    engine::Vector3 firsHitPoint{};
    engine::Vector3 controlPoint{};
    float startAngle = 0.0f;  // the arrow's yaw when it was made, degrees

    void OnUpdate() override;
    // The yaw in degrees that turns the arrow from `controlPoint` toward `hit`, both seen from
    // `origin` in the ground plane; 0 when either direction is too short to say.
    static float TurnAngle(const engine::Vector3& origin, const engine::Vector3& control, const engine::Vector3& hit);
};

class ParticleController : public engine::Component {
public:
    engine::TemplateRef SFX_Object;  // a sound effect made with the effect
    bool bKillParent = false;

    void OnCreate() override;
    void OnUpdate() override;
};

class AnimationController : public engine::Component {
public:
    // The stored (x, y, z, w) of (-90, 0, 0, 0), as a unit quaternion a half turn about x.
    engine::Quaternion m_MainRotation{-90.0f, 0.0f, 0.0f, 0.0f};

    void ChangeAnimState();
    const engine::OperationTable& Operations() const override;
};

}  // namespace game
