#pragma once
// The physics layer, as components see it: contact reports, ray casts and the world's
// settings. Include this header for everything of engine/physics.
#include <limits>

#include "engine/core/Camera.h"
#include "engine/core/Math.h"
#include "engine/physics/Cloth.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class GameObject;

struct ContactPoint {
    Vector3 point;       // world space, midway between the two surfaces
    Vector3 normal;      // unit, pointing from the other collider toward this one
    float separation = 0.0f;  // negative when the shapes overlap
};

// What OnCollisionEnter receives: the touch from the receiving object's point of view.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other's body, null for a static collider
    GameObject* gameObject = nullptr;
    Collider* thisCollider = nullptr;
    ContactPoint contact;
    // The other body's velocity minus this one's, both as they were just before the step of
    // the touch: a ball falling at 5 m/s onto the ground reads (0, 5, 0).
    Vector3 relativeVelocity;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
};

class Physics {
public:
    // The first solid collider along the ray within maxDistance; trigger volumes are not hit.
    // A zero or non-finite direction or origin is refused with a log line.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit);
    static bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit);
    static bool Raycast(const Ray& ray, RaycastHit& hit) {
        return Raycast(ray, std::numeric_limits<float>::infinity(), hit);
    }

    static Vector3 Gravity();
    static void SetGravity(const Vector3& g);
};

}  // namespace engine
