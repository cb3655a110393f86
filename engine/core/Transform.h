#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
//
// The world pose is cached: a change of a transform marks it and everything below it stale,
// and the next read recomputes it through the parents (the same arithmetic as an uncached read,
// so the values are the same to the bit). Reads cost nothing while nothing moves.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Pool.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *owner_; }

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        Invalidate();
    }
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = q.Normalized();
        Invalidate();
    }
    // Puts back a local pose read from LocalPosition and LocalRotation bit for bit (a set
    // would normalise the rotation again, which can move its last bit).
    void RestoreLocalPose(const Vector3& p, const Quaternion& q) {
        localPosition_ = p;
        localRotation_ = q;
        Invalidate();
    }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& deg) {
        localRotation_ = Quaternion::Euler(deg);
        Invalidate();
    }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        Invalidate();
    }

    Vector3 Position() const {
        if (stale_) Refresh();
        return worldPosition_;
    }
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const {
        if (stale_) Refresh();
        return worldRotation_;
    }
    void SetRotation(const Quaternion& q);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& deg) { SetRotation(Quaternion::Euler(deg)); }
    // World scale, ignoring any skew from rotated non-uniform parents.
    Vector3 LossyScale() const {
        if (stale_) Refresh();
        return worldScale_;
    }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }

    void Translate(const Vector3& d, Space space = Space::Self);
    void Rotate(const Vector3& eulerDeg, Space space = Space::Self);
    void Rotate(const Vector3& axis, float deg, Space space = Space::Self);
    void LookAt(const Vector3& target, const Vector3& up = Vector3::Up());

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Rotation().Inverse() * d; }
    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

    // Hierarchy.
    Transform* Parent() const { return parent_; }
    // Keeps the world pose when worldPositionStays, else the local one. A parent in another
    // scene takes the object (and its children) into that scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // nullptr, with a log line, when out of range
    // A direct child by name, or a path of names separated by '/'; inactive children count.
    Transform* Find(std::string_view path) const;
    // In a pooled vector: a level build makes hundreds of these lists.
    using ChildList = std::vector<Transform*, detail::PoolAllocator<Transform*>>;
    const ChildList& Children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform& other) const;
    Transform& Root();
    // A path of names from the root, "Canvas/Pause/Resume".
    std::string Path() const;

private:
    friend class GameObject;
    friend class Engine;
    // Marks this transform and those below it stale; a stale transform's children already are.
    void Invalidate() {
        if (!stale_) InvalidateTree();
    }
    void InvalidateTree();
    void Refresh() const;

    GameObject* owner_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    ChildList children_;
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};
    mutable bool stale_ = true;
};

}  // namespace engine
