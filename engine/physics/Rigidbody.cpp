/*
 * Fronts a Bullet rigid body that exists from construction, so velocities can be set and read
 * before the physics world has taken the component in. Enabling registers the component with the
 * world, and disabling or destroying it unregisters it. Forces, torques and pose reads first have
 * the world build the body, since they depend on its real mass, inertia or pose. Vectors from
 * callers are checked for finite parts before they reach Bullet.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletState.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

Rigidbody::Rigidbody() : state_(std::make_unique<detail::BodyState>()) {
    state_->owner.body = this;
    // A placeholder of mass 1 with an empty shape and zero inertia, which Bullet takes as no
    // response to torque.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &state_->empty, btVector3(0, 0, 0));
    // Our own drag is applied per step; Bullet's damping stays off.
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    state_->body = std::make_unique<btRigidBody>(info);
    state_->body->setUserPointer(&state_->owner);
    // With this flag Bullet does not give the body the world's gravity when it is added.
    state_->body->setFlags(state_->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
}

// Defined here because the header only forward-declares BodyState, which unique_ptr needs complete
// to delete.
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->Register(*this);
}

void Rigidbody::OnDisable() {
    // Existing() rather than Get(), so that going away never makes a world.
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Unregister(*this);
}

void Rigidbody::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Unregister(*this);
}

// A NaN let through would spread from the velocity into the pose at the next integration.
bool Rigidbody::Validate(const Vector3& v, const char* what) const {
    if (v.IsFinite()) return true;
    Log::Error("Rigidbody on '" + Name() + "': " + what + " " + ToString(v) +
               " has parts that are not finite numbers; refused");
    return false;
}

Vector3 Rigidbody::Velocity() const { return FromBt(state_->body->getLinearVelocity()); }

void Rigidbody::SetVelocity(const Vector3& v) {
    if (!Validate(v, "velocity")) return;
    state_->body->setLinearVelocity(ToBt(v));
    // Bullet does not integrate a sleeping body, so a nonzero velocity must wake it; a zero one
    // leaves it asleep.
    if (v.SqrMagnitude() > 0.0f) state_->body->activate(true);
}

Vector3 Rigidbody::AngularVelocity() const { return FromBt(state_->body->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!Validate(w, "angular velocity")) return;
    state_->body->setAngularVelocity(ToBt(w));
    if (w.SqrMagnitude() > 0.0f) state_->body->activate(true);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    const char* what = mode == ForceMode::Impulse ? "impulse" : (mode == ForceMode::VelocityChange ? "velocity change" : "force");
    if (!Validate(force, what)) return;
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->EnsureBody(*this);
    btRigidBody& b = *state_->body;
    if (isKinematic || b.getInvMass() == 0.0f) return;  // nothing moves a kinematic body
    const float m = state_->goodMass;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b.applyCentralForce(f); break;
        // Bullet divides by mass, so multiplying first cancels it: mass 2 and acceleration 3 give
        // force 6, which is 3 again.
        case ForceMode::Acceleration: b.applyCentralForce(f * m); break;
        case ForceMode::Impulse: b.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f); break;
    }
    b.activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    // Checked before rotating, so the log shows the caller's own vector.
    if (!Validate(force, mode == ForceMode::Impulse ? "impulse" : "force")) return;
    AddForce(Rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!Validate(torque, "torque")) return;
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->EnsureBody(*this);
    btRigidBody& b = *state_->body;
    if (isKinematic || b.getInvMass() == 0.0f) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b.applyTorque(t); break;
        // Inertia plays the part of mass here: about an axis with inertia 0.4, an acceleration of
        // 5 needs torque 2.
        case ForceMode::Acceleration: b.applyTorque(b.getInvInertiaTensorWorld().inverse() * t); break;
        case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t); break;
    }
    b.activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    if (!Validate(torque, "torque")) return;
    AddTorque(Rotation() * torque, mode);
}

Vector3 Rigidbody::Position() const {
    // Without this, a body not yet built would report the placeholder's pose. The cast is needed
    // because building changes the body, even from a const read.
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->EnsureBody(const_cast<Rigidbody&>(*this));
    return FromBt(state_->body->getWorldTransform().getOrigin());
}

Quaternion Rigidbody::Rotation() const {
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->EnsureBody(const_cast<Rigidbody&>(*this));
    return FromBt(state_->body->getWorldTransform().getRotation());
}

bool Rigidbody::IsSleeping() const { return state_->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::Sleep() {
    if (isKinematic) return;
    // Cleared first, or the old motion would resume on waking.
    state_->body->setLinearVelocity(btVector3(0, 0, 0));
    state_->body->setAngularVelocity(btVector3(0, 0, 0));
    state_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() { state_->body->activate(true); }

}  // namespace engine
