#pragma once
// What the physics components keep of Bullet. Private to engine/physics.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Pool.h"
#include "engine/core/SpareLists.h"
#include "engine/physics/Collider.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;

namespace detail {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Both quaternion types use the same (Hamilton) product, so the parts carry over as they are.
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// The back-reference from a Bullet collision object (its user pointer) to the engine side, so
// a contact or a ray hit finds its scene object without a search. A collider with its own
// Bullet object fills `collider`; a rigid body's compound fills `body`.
struct Owner {
    GameObject* object = nullptr;
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;
};

// A built shape: the Bullet shape at the current world scale, its placement relative to the
// object's origin, and the triangle data a mesh shape points into.
struct ShapeBuild {
    std::unique_ptr<btCollisionShape> shape;
    btTransform local = btTransform::getIdentity();
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    bool isMesh = false;
};

struct ColliderState {
    // Made with every collider, in numbers by level builds: from the engine's pools.
    static void* operator new(std::size_t bytes) { return PoolAllocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { PoolFree(p, bytes); }
    Owner owner;
    bool registered = false;  // enabled and active: the world keeps it in its list
    bool built = false;       // has a valid shape in the world
    ShapeSignature signature;
    Vector3 scale{1, 1, 1};
    bool trigger = false;
    bool rayTargetOnly = false;
    ShapeBuild build;
    // A static collider, or a trigger (which follows its body if it has one), has its own
    // Bullet object; a solid collider of a body is a child of the body's compound.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
    bool localIsIdentity = true;  // build.local is the identity
    Rigidbody* body = nullptr;
    int childIndex = -1;
    Vector3 lastPos;
    Quaternion lastRot;
    std::string lastError;  // a refusal is logged once until the size changes
    // The object's Rigidbody as last looked up, and the world's count of body registrations
    // then: a collider's body changes only when a body joins or leaves, so the search through
    // the object's components is not made again every step.
    Handle<Rigidbody> bodyOf;
    std::uint64_t bodyOfEpoch = 0;
};

struct BodyState {
    static void* operator new(std::size_t bytes) { return PoolAllocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { PoolFree(p, bytes); }
    // Each level's ball is a new body: it takes the child list of one gone before.
    BodyState() { SpareLists<Collider*>::Take(children); }
    ~BodyState() { SpareLists<Collider*>::Give(children); }
    BodyState(const BodyState&) = delete;
    BodyState& operator=(const BodyState&) = delete;
    Owner owner;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<Collider*> children;  // compound child index -> collider
    bool registered = false;
    bool inWorld = false;
    bool compoundDirty = true;
    float goodMass = 1.0f;
    float appliedMass = -1.0f;
    bool appliedKinematic = false;
    bool appliedGravity = true;
    bool propsApplied = false;
    std::string lastError;
    Vector3 lastPos;
    Quaternion lastRot;
    // The pose the last step started from: the body is drawn between it and the last pose.
    Vector3 stepFromPos;
    Quaternion stepFromRot;
    bool stepped = false;
    // While a frame is drawn: the transform's own pose, put back after the drawing.
    bool drawnBetween = false;
    Vector3 heldLocalPos;
    Quaternion heldLocalRot;
    Vector3 preStepVelocity;
    float reach = 0.0f;  // smallest half extent of the shape
    btVector3 pendingForce{0, 0, 0};
    btVector3 pendingTorque{0, 0, 0};
};

}  // namespace detail
}  // namespace engine
