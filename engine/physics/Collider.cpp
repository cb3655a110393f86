/*
 * Turns collider components into Bullet shapes and ties them to the physics world. Enabling a
 * collider registers it, and disabling or destroying it takes it out again. For each kind,
 * Signature gathers the values its shape is made from, and Build checks them against the object's
 * scale and fills a ShapeBuild, or returns false with the reason in error. The scale is worked
 * into the shape's own dimensions, so the local transform carries just the centre offset. Spheres
 * and capsules also give their world-space form directly, by the same size rules as their Build.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletState.h"

namespace engine {
namespace {

// Atomic, so colliders made on different threads still draw different ids; the first one gets 1.
std::atomic<std::uint32_t> g_nextColliderId{1};

// Turns away NaN and infinity as well as zero and negative values, none of which can size a shape.
bool PositiveFinite(float v) { return std::isfinite(v) && v > 0.0f; }

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

std::string Describe(const Vector3& v) { return ToString(v); }

}  // namespace

// --- Collider ------------------------------------------------------------------------------

Collider::Collider() : id_(g_nextColliderId++), state_(std::make_unique<detail::ColliderState>()) {
    state_->owner.collider = this;
}

// Defined here, where ColliderState is a complete type, as the unique_ptr needs to delete it.
Collider::~Collider() = default;

// Asks the collider's own object alone; a Rigidbody on a parent is not looked for.
Rigidbody* Collider::AttachedRigidbody() const { return GetGameObject().GetComponent<Rigidbody>(); }

bool Collider::InWorld() const {
    // Being registered is not enough: a collider whose shape has not been built is not in the
    // world either.
    if (!IsAlive() || !state_->registered || !state_->built || !IsEnabled() || IsDestroyPending()) return false;
    // A destroy pending on an ancestor counts as well, so a collider drops out as soon as a parent
    // is marked, before the destruction itself.
    for (const GameObject* o = &GetGameObject(); o; o = o->Parent())
        if (o->IsDestroyPending()) return false;
    return GetGameObject().ActiveInHierarchy();
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->Register(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Unregister(*this);
}

void Collider::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Unregister(*this);
}

// --- SphereCollider ------------------------------------------------------------------------

Vector3 SphereCollider::WorldCenter() const { return GetTransform().TransformPoint(center); }

float SphereCollider::WorldRadius() const {
    const Vector3 s = GetTransform().LossyScale();
    // A sphere cannot stretch, so the largest axis scale wins, sign ignored: radius 0.5 at scale
    // (1, -3, 2) gives 1.5. Build uses the same rule, and the two must stay in step or callers of
    // WorldRadius see another size than the physics.
    return radius * std::max(std::fabs(s.x), MaxAbs(s.y, s.z));
}

detail::ShapeSignature SphereCollider::Signature() const {
    // Scale is left out because Build receives it as an argument.
    return detail::ShapeSignature({radius, center.x, center.y, center.z});
}

bool SphereCollider::Build(const Vector3& scale, detail::ShapeBuild& out, std::string& error) const {
    const float r = radius * std::max(std::fabs(scale.x), MaxAbs(scale.y, scale.z));
    // The scale's sign is already gone from r, so a mirrored object passes while a zero or
    // negative radius is refused.
    if (!PositiveFinite(r) || !center.IsFinite()) {
        error = "radius " + std::to_string(radius) + " at scale " + Describe(scale) + " is not a positive size";
        return false;
    }
    out.shape = std::make_unique<btSphereShape>(r);
    out.local.setOrigin(detail::ToBt(Vector3::Scale(center, scale)));
    return true;
}

// --- CapsuleCollider -----------------------------------------------------------------------

void CapsuleCollider::WorldSegment(Vector3& a, Vector3& b, float& worldRadius) const {
    const Vector3 s = GetTransform().LossyScale();
    // Clamps a bad direction so that there is always an axis to index with; Build refuses it
    // instead.
    const int axis = std::clamp(direction, 0, 2);
    const float across = axis == 0 ? MaxAbs(s.y, s.z) : (axis == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y));
    worldRadius = radius * across;
    // The half length of the inner segment, in local units along the axis.
    const float alongScale = std::max(std::fabs(s[axis]), 1e-6f);
    // Worked out in world units, then divided back because TransformPoint scales it again. With
    // radius 0.5, height 2 and scale (1, 3, 1) along y, half is (3 - 0.5) / 3 = 0.833, which lands
    // 2.5 from the centre; the cap's 0.5 then reaches 3, half the scaled height. A capsule shorter
    // than its own diameter gives 0, so both ends meet at the centre.
    const float half = std::max(0.0f, height * 0.5f * alongScale - worldRadius) / alongScale;
    Vector3 offset;
    offset[axis] = half;
    a = GetTransform().TransformPoint(center - offset);
    b = GetTransform().TransformPoint(center + offset);
}

detail::ShapeSignature CapsuleCollider::Signature() const {
    return detail::ShapeSignature({radius, height, static_cast<float>(direction), center.x, center.y, center.z});
}

bool CapsuleCollider::Build(const Vector3& scale, detail::ShapeBuild& out, std::string& error) const {
    if (direction < 0 || direction > 2) {
        error = "direction " + std::to_string(direction) + " is not an axis (0, 1 or 2)";
        return false;
    }
    // The two axes across the capsule set its radius, the larger one winning, and the third sets
    // its height.
    const float across = direction == 0 ? MaxAbs(scale.y, scale.z) : (direction == 1 ? MaxAbs(scale.x, scale.z) : MaxAbs(scale.x, scale.y));
    const float r = radius * across;
    const float h = height * std::fabs(scale[direction]);
    if (!PositiveFinite(r) || !PositiveFinite(h) || !center.IsFinite()) {
        error = "radius " + std::to_string(radius) + ", height " + std::to_string(height) + " at scale " + Describe(scale) +
                " is not a positive size";
        return false;
    }
    // Bullet's capsule height is that of the cylinder between the caps.
    const float inner = std::max(0.0f, h - 2.0f * r);
    // Bullet has one capsule class per axis, the plain one standing along y. Radius 0.5 and height
    // 2 at scale 1 leave an inner height of 1; where the caps take up the whole height it is 0 and
    // the shape is a sphere.
    if (direction == 0)
        out.shape = std::make_unique<btCapsuleShapeX>(r, inner);
    else if (direction == 1)
        out.shape = std::make_unique<btCapsuleShape>(r, inner);
    else
        out.shape = std::make_unique<btCapsuleShapeZ>(r, inner);
    out.local.setOrigin(detail::ToBt(Vector3::Scale(center, scale)));
    return true;
}

// --- BoxCollider ---------------------------------------------------------------------------

detail::ShapeSignature BoxCollider::Signature() const {
    return detail::ShapeSignature({size.x, size.y, size.z, center.x, center.y, center.z});
}

bool BoxCollider::Build(const Vector3& scale, detail::ShapeBuild& out, std::string& error) const {
    const Vector3 half = Vector3{std::fabs(size.x * scale.x), std::fabs(size.y * scale.y), std::fabs(size.z * scale.z)} * 0.5f;
    // The size is checked apart from the half extents because those lost their sign above: a size
    // of -1 would pass as a half of 0.5.
    if (!PositiveFinite(half.x) || !PositiveFinite(half.y) || !PositiveFinite(half.z) || !PositiveFinite(size.x) ||
        !PositiveFinite(size.y) || !PositiveFinite(size.z) || !center.IsFinite()) {
        error = "size " + Describe(size) + " at scale " + Describe(scale) + " is not a positive size";
        return false;
    }
    auto box = std::make_unique<btBoxShape>(detail::ToBt(half));
    // Bullet keeps a margin inside the box; a thin box needs a thinner one.
    box->setMargin(std::min(btScalar(0.04), std::min(half.x, std::min(half.y, half.z)) * btScalar(0.5)));
    // Moved only after the margin is set, since box is empty from here on.
    out.shape = std::move(box);
    out.local.setOrigin(detail::ToBt(Vector3::Scale(center, scale)));
    return true;
}

// --- MeshCollider --------------------------------------------------------------------------

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    // Signature carries this number in place of the vertices and indices, so a new mesh shows
    // without comparing the data.
    version_ += 1.0f;
}

detail::ShapeSignature MeshCollider::Signature() const {
    return detail::ShapeSignature({version_, center.x, center.y, center.z});
}

bool MeshCollider::Build(const Vector3& scale, detail::ShapeBuild& out, std::string& error) const {
    // Bullet's BVH triangle mesh is meant for static geometry.
    if (AttachedRigidbody()) {
        error = "a triangle mesh cannot move with a Rigidbody";
        return false;
    }
    if (indices_.empty() || indices_.size() % 3 != 0) {
        error = "the mesh has " + std::to_string(indices_.size()) + " indices, not a whole number of triangles";
        return false;
    }
    if (!center.IsFinite() || !PositiveFinite(std::fabs(scale.x)) || !PositiveFinite(std::fabs(scale.y)) ||
        !PositiveFinite(std::fabs(scale.z))) {
        error = "scale " + Describe(scale) + " is not a positive size";
        return false;
    }
    // From here a failure can leave out's vertex list partly filled, but out.shape is set only
    // once every check has passed.
    out.meshVertices.clear();
    out.meshVertices.reserve(vertices_.size() * 3);
    for (const Vector3& v : vertices_) {
        if (!v.IsFinite()) {
            error = "the mesh has a vertex that is not a finite point";
            return false;
        }
        // The centre is added before scaling, so vertex (1, 0, 0) with centre (0, 1, 0) at scale 2
        // becomes (2, 2, 0).
        const Vector3 s = Vector3::Scale(v + center, scale);
        out.meshVertices.insert(out.meshVertices.end(), {s.x, s.y, s.z});
    }
    bool anyArea = false;
    for (std::size_t i = 0; i < indices_.size(); i += 3) {
        for (std::size_t k = 0; k < 3; ++k)
            if (indices_[i + k] < 0 || indices_[i + k] >= static_cast<int>(vertices_.size())) {
                error = "the mesh has index " + std::to_string(indices_[i + k]) + " out of its " +
                        std::to_string(vertices_.size()) + " vertices";
                return false;
            }
        const Vector3 a = vertices_[indices_[i]], b = vertices_[indices_[i + 1]], c = vertices_[indices_[i + 2]];
        // The cross product's length is twice the area, so this asks for more than 5e-7 in the
        // mesh's unscaled units. One such triangle is enough; flat ones beside it are kept.
        if (Vector3::Cross(b - a, c - a).SqrMagnitude() > 1e-12f) anyArea = true;
    }
    if (!anyArea) {
        error = "the mesh has no triangle of any area";
        return false;
    }
    // The vertex array below keeps pointers and copies nothing, so the indices are copied into
    // out. Both lists and meshData must outlive the shape and must not be resized while it is in
    // use.
    out.meshIndices = indices_;
    out.meshData = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(out.meshIndices.size() / 3), out.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices_.size()), out.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    // The true asks for a tree with quantized bounds, which takes less memory. The tree is built
    // right here, so the vertices must already be final.
    out.shape = std::make_unique<btBvhTriangleMeshShape>(out.meshData.get(), true);
    out.isMesh = true;
    // The vertices carry the centre already.
    out.local.setIdentity();
    return true;
}

}  // namespace engine
