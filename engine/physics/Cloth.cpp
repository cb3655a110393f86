#include "engine/physics/Cloth.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// A fast ball moves several radii in one step; the cloth sweeps each collider from last step's
// pose to this one in moves of at most this share of its radius, so no particle is skipped.
constexpr float kSweepShare = 0.5f;
constexpr int kMaxSweeps = 32;
// A particle a collider pushes in a step is held by it: the links pull it back with only this
// share of their correction, so a ball drags the net into a bulge instead of slipping through
// between two particles. When the net's pull grows beyond the ball's radius in one pass, the
// particle slips off, which is how the net lets go.
constexpr float kHeldWeight = 0.1f;

bool ColliderPushes(const Collider* c) {
    if (!c || !c->IsAlive() || !c->IsEnabled() || c->IsDestroyPending()) return false;
    for (const GameObject* o = &c->GetGameObject(); o; o = o->Parent())
        if (o->IsDestroyPending()) return false;
    return c->GetGameObject().ActiveInHierarchy();
}

// The point of segment a-b nearest p, as the parameter t in [0, 1].
float NearestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = ab.SqrMagnitude();
    if (len2 < 1e-12f) return 0.0f;
    return Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2);
}

}  // namespace

void Cloth::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Get()) {
        w->Register(*this);
        registered_ = true;
    }
    ResetParticles();
}

void Cloth::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Unregister(*this);
    registered_ = false;
}

void Cloth::OnDestroy() { OnDisable(); }

Vector3 Cloth::RestLocalPosition(int row, int column) const {
    const float fx = columns_ > 1 ? static_cast<float>(column) / static_cast<float>(columns_ - 1) : 0.5f;
    const float fy = rows_ > 1 ? static_cast<float>(row) / static_cast<float>(rows_ - 1) : 0.5f;
    return {(fx - 0.5f) * size_.x, (0.5f - fy) * size_.y, 0.0f};
}

std::vector<Vector3> Cloth::LocalPositions() const {
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    const Transform& t = GetTransform();
    for (const Vector3& p : positions_) out.push_back(t.InverseTransformPoint(p));
    return out;
}

bool Cloth::Rebuild() {
    positions_.clear();
    previous_.clear();
    pinned_.clear();
    links_.clear();
    rows_ = rows;
    columns_ = columns;
    size_ = size;
    pinnedEdges_ = pinnedEdges;
    const bool sizeOk = std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0.0f && size.y > 0.0f;
    if (rows < 2 || columns < 2 || rows * columns > 100000 || !sizeOk) {
        if (!refusedLogged_)
            Log::Error("Cloth on '" + Name() + "': " + std::to_string(rows) + " x " + std::to_string(columns) +
                       " particles over " + ToString(Vector3(size)) +
                       " is not a patch (at least 2 x 2 particles of a positive size); it has no particles");
        refusedLogged_ = true;
        return false;
    }
    refusedLogged_ = false;
    const int n = rows * columns;
    positions_.resize(n);
    previous_.resize(n);
    pinned_.assign(n, 0);
    const Transform& t = GetTransform();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int i = Index(r, c);
            positions_[i] = previous_[i] = t.TransformPoint(RestLocalPosition(r, c));
            pinned_[i] = ((pinnedEdges & ClothEdgeTop) && r == 0) || ((pinnedEdges & ClothEdgeBottom) && r == rows - 1) ||
                         ((pinnedEdges & ClothEdgeLeft) && c == 0) || ((pinnedEdges & ClothEdgeRight) && c == columns - 1);
        }
    // Structural links along rows and columns, and shear links across each cell.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int i = Index(r, c);
            if (c + 1 < columns) links_.push_back({i, Index(r, c + 1), 0});
            if (r + 1 < rows) links_.push_back({i, Index(r + 1, c), 1});
            if (c + 1 < columns && r + 1 < rows) {
                links_.push_back({i, Index(r + 1, c + 1), 2});
                links_.push_back({Index(r, c + 1), Index(r + 1, c), 2});
            }
        }
    return true;
}

void Cloth::ResetParticles() { Rebuild(); }

void Cloth::CollectShapes() {
    shapes_.clear();
    for (const ClothSphereColliderPair& pair : sphereColliders) {
        SphereCollider* a = pair.first.Get();
        SphereCollider* b = pair.second.Get();
        const bool aOn = ColliderPushes(a), bOn = ColliderPushes(b);
        if (aOn && bOn) {
            shapes_.push_back({a, a->WorldCenter(), b->WorldCenter(), a->WorldRadius(), b->WorldRadius(), {}, {}});
        } else if (aOn || bOn) {
            SphereCollider* s = aOn ? a : b;
            const Vector3 c = s->WorldCenter();
            shapes_.push_back({s, c, c, s->WorldRadius(), s->WorldRadius(), {}, {}});
        }
    }
    for (const Handle<CapsuleCollider>& h : capsuleColliders) {
        CapsuleCollider* cap = h.Get();
        if (!ColliderPushes(cap)) continue;
        Shape s{cap, {}, {}, 0.0f, 0.0f, {}, {}};
        float r = 0.0f;
        cap->WorldSegment(s.a, s.b, r);
        s.ra = s.rb = r;
        shapes_.push_back(s);
    }
    // Drop shapes with a bad size; find last step's pose of the others.
    std::erase_if(shapes_, [](const Shape& s) {
        return !(s.ra > 0.0f) || !(s.rb > 0.0f) || !std::isfinite(s.ra) || !std::isfinite(s.rb) || !s.a.IsFinite() ||
               !s.b.IsFinite();
    });
    for (Shape& s : shapes_) {
        s.prevA = s.a;
        s.prevB = s.b;
        for (const auto& [key, pose] : lastShapePoses_)
            if (key == s.key) {
                s.prevA = pose.first;
                s.prevB = pose.second;
                break;
            }
    }
    lastShapePoses_.clear();
    for (const Shape& s : shapes_) lastShapePoses_.push_back({s.key, {s.a, s.b}});
}

void Cloth::Collide(float t) {
    for (const Shape& s : shapes_) {
        const Vector3 a = Vector3::Lerp(s.prevA, s.a, t);
        const Vector3 b = Vector3::Lerp(s.prevB, s.b, t);
        const Vector3 motion = (s.a + s.b - s.prevA - s.prevB) * 0.5f;
        const bool hasMotion = motion.SqrMagnitude() > 1e-10f;
        const Vector3 heading = hasMotion ? motion.Normalized() : Vector3{};
        const float reach = std::max(s.ra, s.rb);
        for (std::size_t i = 0; i < positions_.size(); ++i) {
            if (pinned_[i]) continue;
            Vector3& p = positions_[i];
            const float u = NearestOnSegment(p, a, b);
            const Vector3 c = a + (b - a) * u;
            const float r = s.ra + (s.rb - s.ra) * u;
            const Vector3 d = p - c;
            const float d2 = d.SqrMagnitude();
            if (d2 >= r * r || d2 > reach * reach * 4.0f) continue;
            // A particle ahead of a moving collider leaves by the front, the way the collider
            // goes, so the net is carried rather than slid sideways; one pulled behind its
            // centre slips off by the nearest way.
            const float ahead = hasMotion ? Vector3::Dot(d, heading) : -1.0f;
            if (ahead >= 0.0f) {
                p += heading * (-ahead + std::sqrt(std::max(0.0f, ahead * ahead - d2 + r * r)));
            } else {
                const float len = std::sqrt(d2);
                Vector3 dir = len > 1e-6f ? d / len : heading;
                if (dir.SqrMagnitude() < 0.5f) dir = GetTransform().Forward();
                p = c + dir * r;
            }
            held_[i] = 1;
        }
    }
}

void Cloth::SolveLinks(float dx, float dy) {
    const float k = Mathf::Clamp01(std::isfinite(stiffness) ? stiffness : 0.0f);
    // Three rest lengths: along a row, along a column, across a cell.
    const float rest[3] = {dx, dy, std::sqrt(dx * dx + dy * dy)};
    for (const Link& l : links_) {
        const float wi = pinned_[l.i] ? 0.0f : (held_[l.i] ? kHeldWeight : 1.0f);
        const float wj = pinned_[l.j] ? 0.0f : (held_[l.j] ? kHeldWeight : 1.0f);
        if (wi + wj == 0.0f) continue;
        const Vector3 delta = positions_[l.j] - positions_[l.i];
        const float len2 = delta.SqrMagnitude();
        if (len2 < 1e-18f) continue;
        const Vector3 corr = delta * ((1.0f - rest[l.kind] / std::sqrt(len2)) * k / (wi + wj));
        positions_[l.i] += corr * wi;
        positions_[l.j] -= corr * wj;
    }
}

void Cloth::Step(float dt, const Vector3& gravity) {
    if (rows != rows_ || columns != columns_ || !(size == size_) || pinnedEdges != pinnedEdges_) Rebuild();
    if (positions_.empty()) return;
    const Transform& t = GetTransform();
    const float keep = 1.0f - Mathf::Clamp01(std::isfinite(damping) ? damping : 0.0f);
    const Vector3 g = useGravity ? gravity * (dt * dt) : Vector3{};
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const int i = Index(r, c);
            if (pinned_[i]) {
                // Pinned particles ride on the frame.
                positions_[i] = previous_[i] = t.TransformPoint(RestLocalPosition(r, c));
                continue;
            }
            const Vector3 v = (positions_[i] - previous_[i]) * keep;
            previous_[i] = positions_[i];
            positions_[i] += v + g;
        }

    CollectShapes();
    held_.assign(positions_.size(), 0);
    // The sweep: each collider moves from last step's pose to this one in short moves.
    int sweeps = 1;
    for (const Shape& s : shapes_) {
        const float moved = std::max((s.a - s.prevA).Magnitude(), (s.b - s.prevB).Magnitude());
        const float stepLen = kSweepShare * std::min(s.ra, s.rb);
        sweeps = std::max(sweeps, std::min(kMaxSweeps, static_cast<int>(std::ceil(moved / stepLen))));
    }
    for (int k = 1; k <= sweeps; ++k) Collide(static_cast<float>(k) / static_cast<float>(sweeps));

    const Vector3 scale = t.LossyScale();
    const float dx = size_.x / static_cast<float>(columns_ - 1) * std::fabs(scale.x);
    const float dy = size_.y / static_cast<float>(rows_ - 1) * std::fabs(scale.y);
    const int iterations = std::clamp(solverIterations, 1, 64);
    for (int it = 0; it < iterations; ++it) {
        SolveLinks(dx, dy);
        Collide(1.0f);
    }
}

}  // namespace engine
