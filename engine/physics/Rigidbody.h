#pragma once
// A rigid body: the object moves under forces, gravity and contacts. Its colliders are those
// on the same object. The body and the transform stay in step both ways: after each step the
// transform takes the body's pose, and a transform moved by hand (or a moved parent) moves
// the body at the next step or ray cast, as a teleport.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;
namespace detail {
struct WorldImpl;
struct BodyState;
}

// How AddForce and AddTorque read their vector.
enum class ForceMode {
    Force,           // newtons, spread over the next step
    Acceleration,    // metres per second squared over the next step, whatever the mass
    Impulse,         // newton seconds, applied at once: velocity changes by impulse / mass
    VelocityChange,  // metres per second, applied at once, whatever the mass
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Read at every step; a mass that is not a positive finite number is refused with a log
    // line and the last good one is kept.
    float mass = 1.0f;
    float drag = 0.0f;          // linear: v *= 1 / (1 + drag * dt) per step
    float angularDrag = 0.05f;  // the same for the angular velocity
    bool useGravity = true;
    bool isKinematic = false;   // moved only by its transform; pushes others, is not pushed

    Vector3 Velocity() const;
    // Non-finite parts are refused with a log line; the body keeps its velocity.
    void SetVelocity(const Vector3& v);
    Vector3 AngularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(const Vector3& w);

    // World axes.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // The body's own axes (its rotation now).
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // The body's pose as the world holds it.
    Vector3 Position() const;
    Quaternion Rotation() const;

    // A body at rest sleeps until something touches it or a velocity or force wakes it.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct detail::WorldImpl;
    bool Validate(const Vector3& v, const char* what) const;
    std::unique_ptr<detail::BodyState> state_;
};

}  // namespace engine
