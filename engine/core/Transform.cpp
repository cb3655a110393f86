/*
 * Keeps each object's local pose as the truth and derives its world pose from the parents on
 * demand. Setters that take world values convert them to local ones, then mark the subtree stale;
 * the next read goes through Refresh, which pulls fresh values down the parent chain. SetParent
 * also keeps the scene's root list and object ownership in step with the hierarchy, so parent_,
 * children_ and the roots must change together.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

// Children go through Invalidate, so a subtree that is already stale is not walked again.
void Transform::InvalidateTree() {
    stale_ = true;
    for (Transform* c : children_) c->Invalidate();
}

// The parent's getters refresh the parent first, so a fresh transform never sits below a stale
// one. Invalidate relies on that when it stops at a stale transform.
void Transform::Refresh() const {
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        const Quaternion parentRotation = parent_->Rotation();
        const Vector3 parentScale = parent_->LossyScale();
        worldRotation_ = (parentRotation * localRotation_).Normalized();
        worldScale_ = Vector3::Scale(parentScale, localScale_);
        // For example, an unrotated parent at x = 10 with scale 2 puts a child with local x = 3 at
        // 2 * 3 + 10 = 16.
        worldPosition_ = parentRotation * Vector3::Scale(parentScale, localPosition_) + parent_->Position();
    }
    stale_ = false;
}

void Transform::SetPosition(const Vector3& p) {
    if (!parent_) {
        localPosition_ = p;
        Invalidate();
        return;
    }
    // Undoes Refresh in reverse order: world x = 16 under a parent at 10 with scale 2 gives (16 -
    // 10) / 2 = 3. On an axis where the parent's scale is zero, no local value could make a
    // difference, so 0 is stored instead of dividing.
    Vector3 s = parent_->LossyScale();
    Vector3 local = parent_->Rotation().Inverse() * (p - parent_->Position());
    localPosition_ = {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
    Invalidate();
}

void Transform::SetRotation(const Quaternion& q) {
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q.Normalized();
    Invalidate();
}

void Transform::Translate(const Vector3& d, Space space) {
    // In Self space d is turned but not scaled, so its length is in world units.
    SetPosition(Position() + (space == Space::Self ? Rotation() * d : d));
}

void Transform::Rotate(const Vector3& eulerDeg, Space space) {
    Quaternion r = Quaternion::Euler(eulerDeg);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the World branch multiplies
        // on the left of the world rotation instead.
        localRotation_ = (localRotation_ * r).Normalized();
        Invalidate();
    } else {
        SetRotation(r * Rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float deg, Space space) {
    Quaternion r = Quaternion::AngleAxis(deg, axis);
    if (space == Space::Self) {
        localRotation_ = (localRotation_ * r).Normalized();
        Invalidate();
    } else {
        SetRotation(r * Rotation());
    }
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 d = target - Position();
    // A target closer than 1e-6 units gives no usable direction, so the rotation stays as it is.
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, up));
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Rotation() * Vector3::Scale(LossyScale(), p) + Position();
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Vector3 s = LossyScale();
    Vector3 l = Rotation().Inverse() * (p - Position());
    return {s.x != 0 ? l.x / s.x : 0, s.y != 0 ? l.y / s.y : 0, s.z != 0 ? l.z / s.z : 0};
}

// Multiplies the whole parent chain instead of using the cached pose, so it keeps the skew that
// LossyScale leaves out.
Matrix4x4 Transform::LocalToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at the parent, so a transform is not its own child; SetParent tests that case
    // separately.
    for (const Transform* t = parent_; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

std::string Transform::Path() const {
    std::string p = owner_->name;
    for (const Transform* t = parent_; t; t = t->parent_) p = t->owner_->name + "/" + p;
    return p;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    FAIL_IF(parent && (parent == this || parent->IsChildOf(*this)), Error,
            "'" + owner_->name + "' cannot become a child of itself or of its own child");
    // The world pose has to be read before the links change, while it still follows from the old
    // parent.
    Vector3 worldPos = Position();
    Quaternion worldRot = Rotation();
    Vector3 worldScale = LossyScale();

    Scene* from = owner_->scene_;
    if (parent_)
        std::erase(parent_->children_, this);
    else if (from)
        from->RemoveRoot(*owner_);
    parent_ = parent;
    InvalidateTree();

    // With no new parent the object stays in its scene and becomes a root there.
    Scene* to = parent ? parent->owner_->scene_ : from;
    if (to != from && from && to) {
        // The subtree is listed first, parents before children, and then ownership moves object by
        // object; the links inside the subtree are left alone.
        std::vector<GameObject*> tree;
        std::function<void(GameObject&)> collect = [&](GameObject& o) {
            tree.push_back(&o);
            for (Transform* t : o.transform_.children_) collect(*t->owner_);
        };
        collect(*owner_);
        for (GameObject* o : tree) to->Adopt(from->Release(*o));
    }
    if (parent)
        parent->children_.push_back(this);
    else if (to)
        to->AddRoot(*owner_);

    if (worldPositionStays) {
        // Runs after parent_ is set, because these setters convert through the new parent.
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent ? parent->LossyScale() : Vector3::One();
        // A world scale of 4 under a parent scale of 2 becomes 2 locally; on a zero parent axis
        // the world value is stored undivided.
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
        Invalidate();
    }
    owner_->UpdateActiveInHierarchy(parent ? parent->owner_->ActiveInHierarchy() : true);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) {
        Log::Error("'" + owner_->name + "' has no child number " + std::to_string(index) + " (it has " +
                   std::to_string(children_.size()) + ")");
        return nullptr;
    }
    return children_[index];
}

// Each step follows the first child that matches and does not back up to try a later one of the
// same name. Children waiting to be destroyed are passed over, and an empty path gives nullptr.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name == part && !c->owner_->IsDestroyPending()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (owner_->scene_) {
        auto& roots = owner_->scene_->RootObjects();
        auto it = std::find(roots.begin(), roots.end(), owner_);
        return static_cast<int>(it - roots.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    // Root objects keep their order; only children of a parent can be moved.
    if (!parent_) return;
    auto& v = parent_->children_;
    std::erase(v, this);
    // Clamped after the removal, so the end is the count of the other siblings: with three
    // children, index 5 becomes 2. SetAsLastSibling relies on this when it passes the full count.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

}  // namespace engine
