#pragma once
// The physics world: Bullet's dynamics world, stepped by the engine at the fixed 0.02 s step
// (the engine owns the accumulator, the cap on steps per frame and the time-scale-0 rule).
// It comes into being with the first collider, body or cloth of an engine and registers
// itself as that engine's system; `PhysicsWorld::Get()` finds it (or makes it).
//
// One step: bring the bodies in line with their components (new, changed, moved by hand,
// disabled or destroyed), simulate, write the bodies' poses back to their transforms, step
// the cloths, then report the touches and trigger entries that began in this step.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Cloth;
struct RaycastHit;
namespace detail {
struct WorldImpl;
struct ShapeSignature;
}

class PhysicsWorld : public EngineSystem {
public:
    // The world of the current engine; made on first use. Null only when no engine runs.
    static PhysicsWorld* Get();
    // The world if one exists for the current engine, without making one.
    static PhysicsWorld* Existing();

    ~PhysicsWorld() override;

    SystemOrder Order() const override { return SystemOrder::Physics; }
    void PhysicsStep(float dt) override;
    void DispatchContacts() override;
    // Physics runs at 50 steps a second, frames at any rate: a moving body is drawn at its pose
    // between its last two steps (position lerp, rotation slerp), so it moves on every frame;
    // the transform gets its simulated pose back once the frame is drawn. Game code, contacts
    // and reports only ever see the simulated pose.
    void BeginDrawnPoses() override;
    void EndDrawnPoses() override;
    // Off: bodies are drawn where the last step left them (for comparisons).
    bool drawBetweenSteps = true;
    // True while a step simulates; contact reports never run then.
    bool InStep() const { return inStep_; }

    Vector3 Gravity() const;
    void SetGravity(const Vector3& g);

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit);

    // Brings Bullet in line with the components now (done by each step and ray cast).
    void Sync();

    // For tests and benchmarks: Bullet collision objects in the world, and touching pairs.
    int CollisionObjectCount() const;
    int TouchingPairCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Cloth;
    explicit PhysicsWorld(Engine& engine);

    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void Register(Cloth& cloth);
    void Unregister(Cloth& cloth);
    // Builds the body now, so velocities and forces apply before the first step.
    void EnsureBody(Rigidbody& rb);
    // Sync's stages: the colliders first, so a body's compound finds its colliders built.
    void SyncColliders();
    void RebuildCollider(Collider& c, Rigidbody* rb, const detail::ShapeSignature& signature, const Vector3& scale,
                         bool apart);
    void FollowTransform(Collider& c);
    void SyncBodies();
    void RebuildCompound(Rigidbody& rb);
    void GatherTouches();

    std::unique_ptr<detail::WorldImpl> impl_;
    Engine* engine_;
    std::vector<Rigidbody*> drawnBetween_;
    bool inStep_ = false;
};

}  // namespace engine
