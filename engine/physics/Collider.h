#pragma once
// Colliders: the shapes of the physics world. A collider moves with the Rigidbody on its own
// object (several colliders on one object form one compound body); without a Rigidbody on its
// own object it is static, and moving its transform by hand moves it. A collider on a child of
// a body's object does not join the body: put a body's colliders on the body's object. A trigger collider is a volume: nothing
// bounces off it, bodies entering it are reported.
//
// Sizes are in the object's local units and scaled by its world scale. Fields may be changed
// at any time; the world rebuilds the shape at its next step or ray cast. A shape of zero,
// negative or non-finite size is refused with a log line and stays out of the world until it
// is corrected.
#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Rigidbody;
class PhysicsWorld;
namespace detail {
struct WorldImpl;
struct ColliderState;
struct ShapeBuild;
// A shape's size parameters, compared between steps to see whether it must be rebuilt: a few
// numbers in place, compared as bits (the same numbers stored again are no change; a size that
// is not a number stays refused without a rebuild every step).
struct ShapeSignature {
    std::array<float, 6> values{};
    int count = 0;  // 0: none yet, which matches no shape
    ShapeSignature() = default;
    ShapeSignature(std::initializer_list<float> v) {
        for (float x : v)
            if (count < static_cast<int>(values.size())) values[static_cast<std::size_t>(count++)] = x;
    }
    bool operator==(const ShapeSignature& o) const {
        if (count != o.count) return false;
        for (int k = 0; k < count; ++k)
            if (std::bit_cast<std::uint32_t>(values[static_cast<std::size_t>(k)]) !=
                std::bit_cast<std::uint32_t>(o.values[static_cast<std::size_t>(k)]))
                return false;
        return true;
    }
};
}  // namespace detail

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    // Only something to aim a ray cast at (a press target larger than what it stands for):
    // ray casts hit it, nothing touches it and it reports no contacts or entries.
    bool rayTargetOnly = false;
    Vector3 center{};  // local offset of the shape from the object's origin
    // The surface. Two touching surfaces bounce and grip by the average of their values; a
    // body with several colliders takes the largest bounciness and the average friction.
    // Values outside the ranges are clamped, non-finite ones read as the defaults.
    float bounciness = 0.0f;  // 0 (dead) .. 1 (keeps all its speed)
    float friction = 0.6f;    // 0 and up

    // The Rigidbody this collider moves with (the one on its own object), or null.
    Rigidbody* AttachedRigidbody() const;
    // Takes part in contacts and ray casts now: enabled, active, of a valid size and not
    // being destroyed.
    bool InWorld() const;
    // A number unique to this collider for the life of the process; contact reports are
    // ordered by it.
    std::uint32_t Id() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // The shape's size parameters, compared between steps to see whether it must be rebuilt.
    virtual detail::ShapeSignature Signature() const = 0;
    // Builds the Bullet shape at the given world scale; fills `error` and returns false for a
    // bad size.
    virtual bool Build(const Vector3& scale, detail::ShapeBuild& out, std::string& error) const = 0;

private:
    friend class PhysicsWorld;
    friend struct detail::WorldImpl;
    friend class Rigidbody;
    std::uint32_t id_;
    std::unique_ptr<detail::ColliderState> state_;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    // Centre and radius in world space (radius scaled by the largest axis of the world scale).
    Vector3 WorldCenter() const;
    float WorldRadius() const;

protected:
    detail::ShapeSignature Signature() const override;
    bool Build(const Vector3& scale, detail::ShapeBuild& out, std::string& error) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included; below 2 x radius it is a sphere
    int direction = 1;    // axis of the length: 0 = x, 1 = y, 2 = z

    // The two centres of the end caps and the radius, in world space.
    void WorldSegment(Vector3& a, Vector3& b, float& worldRadius) const;

protected:
    detail::ShapeSignature Signature() const override;
    bool Build(const Vector3& scale, detail::ShapeBuild& out, std::string& error) const override;
};

class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};  // full edge lengths

protected:
    detail::ShapeSignature Signature() const override;
    bool Build(const Vector3& scale, detail::ShapeBuild& out, std::string& error) const override;
};

// A static triangle mesh (the stands, the pitch's edges). On an object with a Rigidbody it is
// refused: moving triangle meshes are not supported.
class MeshCollider : public Collider {
public:
    // Triangles as three indices each into `vertices` (local space). An empty mesh, a count not
    // divisible by three or an index out of range is refused.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
    const std::vector<Vector3>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }

protected:
    detail::ShapeSignature Signature() const override;
    bool Build(const Vector3& scale, detail::ShapeBuild& out, std::string& error) const override;

private:
    std::vector<Vector3> vertices_;
    std::vector<int> indices_;
    float version_ = 0.0f;
};

}  // namespace engine
