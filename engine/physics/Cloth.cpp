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
// A net whose particles all moved less than this in each of kStepsToSleep steps, with no
// collider within kWakeMargin of it, sleeps. Half a millimetre a step is a sway still dying
// out, a small share of a pixel from anywhere the camera stands; what is left of it (about ten
// times that, at the damping's pace) is no more. So the net rests soon after the ball has
// left it instead of swaying for seconds nobody sees.
constexpr float kRestMove = 5e-4f;
constexpr int kStepsToSleep = 5;
constexpr float kWakeMargin = 0.25f;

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
    sleeping_ = false;
    stillSteps_ = 0;
    rows_ = rows;
    columns_ = columns;
    size_ = size;
    pinnedEdges_ = pinnedEdges;
    const bool sizeOk = std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0.0f && size.y > 0.0f;
    if (rows < 2 || columns < 2 || rows * columns > 100000 || !sizeOk) {
        refusedLogged_.Error("Cloth on '" + Name() + "': " + std::to_string(rows) + " x " + std::to_string(columns) +
                             " particles over " + ToString(Vector3(size)) +
                             " is not a patch (at least 2 x 2 particles of a positive size); it has no particles");
        return false;
    }
    refusedLogged_.Reset();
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
    // Structural links along rows and columns, and shear links across each cell, in eight
    // batches: along rows from even and from odd columns, along columns from even and odd rows,
    // and each diagonal from even and odd rows. No two links of a batch share a particle.
    auto add = [this](int i, int j, int kind) {
        if (!pinned_[i] || !pinned_[j]) links_.push_back({i, j, kind});
    };
    for (int parity = 0; parity < 2; ++parity)
        for (int r = 0; r < rows; ++r)
            for (int c = parity; c + 1 < columns; c += 2) add(Index(r, c), Index(r, c + 1), 0);
    for (int parity = 0; parity < 2; ++parity)
        for (int r = parity; r + 1 < rows; r += 2)
            for (int c = 0; c < columns; ++c) add(Index(r, c), Index(r + 1, c), 1);
    for (int diagonal = 0; diagonal < 2; ++diagonal)
        for (int parity = 0; parity < 2; ++parity)
            for (int r = parity; r + 1 < rows; r += 2)
                for (int c = 0; c + 1 < columns; ++c) {
                    if (diagonal == 0)
                        add(Index(r, c), Index(r + 1, c + 1), 2);
                    else
                        add(Index(r, c + 1), Index(r + 1, c), 2);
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
        // A ball covers a few of the net's particles: the box around the shape turns the
        // others away with a comparison or two.
        const float lox = std::min(a.x, b.x) - reach, hix = std::max(a.x, b.x) + reach;
        const float loy = std::min(a.y, b.y) - reach, hiy = std::max(a.y, b.y) + reach;
        const float loz = std::min(a.z, b.z) - reach, hiz = std::max(a.z, b.z) + reach;
        for (std::size_t i = 0; i < positions_.size(); ++i) {
            Vector3& p = positions_[i];
            if (p.x < lox || p.x > hix || p.y < loy || p.y > hiy || p.z < loz || p.z > hiz) continue;
            if (pinned_[i]) continue;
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
    // A particle is pinned, held or free: each pair of the three splits a link's correction
    // its own way, worked out once here instead of once per link.
    const float weights[3] = {0.0f, kHeldWeight, 1.0f};
    float share[3][3][2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const float sum = weights[i] + weights[j];
            share[i][j][0] = sum > 0.0f ? k * weights[i] / sum : 0.0f;
            share[i][j][1] = sum > 0.0f ? k * weights[j] / sum : 0.0f;
        }
    for (std::size_t i = 0; i < positions_.size(); ++i) weight_[i] = pinned_[i] ? 0 : (held_[i] ? 1 : 2);
    Vector3* pos = positions_.data();
    for (const Link& l : links_) {
        const float* split = share[weight_[l.i]][weight_[l.j]];
        Vector3& pi = pos[l.i];
        Vector3& pj = pos[l.j];
        const float ex = pj.x - pi.x, ey = pj.y - pi.y, ez = pj.z - pi.z;
        const float len2 = ex * ex + ey * ey + ez * ez;
        if (len2 < 1e-18f) continue;
        const float stretch = 1.0f - rest[l.kind] / std::sqrt(len2);
        const float si = stretch * split[0], sj = stretch * split[1];
        pi.x += ex * si;
        pi.y += ey * si;
        pi.z += ez * si;
        pj.x -= ex * sj;
        pj.y -= ey * sj;
        pj.z -= ez * sj;
    }
}

bool Cloth::ShapeNear() const {
    for (const Shape& s : shapes_) {
        const float reach = std::max(s.ra, s.rb) + kWakeMargin;
        const Vector3 lo{std::min({s.a.x, s.b.x, s.prevA.x, s.prevB.x}) - reach, std::min({s.a.y, s.b.y, s.prevA.y, s.prevB.y}) - reach,
                         std::min({s.a.z, s.b.z, s.prevA.z, s.prevB.z}) - reach};
        const Vector3 hi{std::max({s.a.x, s.b.x, s.prevA.x, s.prevB.x}) + reach, std::max({s.a.y, s.b.y, s.prevA.y, s.prevB.y}) + reach,
                         std::max({s.a.z, s.b.z, s.prevA.z, s.prevB.z}) + reach};
        if (lo.x <= boundsMax_.x && hi.x >= boundsMin_.x && lo.y <= boundsMax_.y && hi.y >= boundsMin_.y && lo.z <= boundsMax_.z &&
            hi.z >= boundsMin_.z)
            return true;
    }
    return false;
}

bool Cloth::FrameMoved() const {
    const Transform& t = GetTransform();
    return !(t.Position() == sleepPosition_) || !(t.Rotation() == sleepRotation_) || !(t.LossyScale() == sleepScale_);
}

void Cloth::Step(float dt, const Vector3& gravity) {
    if (rows != rows_ || columns != columns_ || !(size == size_) || pinnedEdges != pinnedEdges_) Rebuild();
    if (positions_.empty()) return;
    const Transform& t = GetTransform();
    // Every step, so a collider's sweep starts from its last pose even after a sleep.
    CollectShapes();
    const Vector3 pull = useGravity ? gravity : Vector3{};
    if (sleeping_) {
        if (!FrameMoved() && pull == sleepGravity_ && !ShapeNear()) return;
        sleeping_ = false;
        stillSteps_ = 0;
    }
    const float keep = 1.0f - Mathf::Clamp01(std::isfinite(damping) ? damping : 0.0f);
    const Vector3 g = useGravity ? gravity * (dt * dt) : Vector3{};
    // The frame's pose once, for every pinned particle (as TransformPoint would give it).
    const Quaternion frameRotation = t.Rotation();
    const Vector3 frameScale = t.LossyScale();
    const Vector3 framePosition = t.Position();
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const int i = Index(r, c);
            if (pinned_[i]) {
                // Pinned particles ride on the frame.
                positions_[i] = previous_[i] = frameRotation * Vector3::Scale(frameScale, RestLocalPosition(r, c)) + framePosition;
                continue;
            }
            const Vector3 v = (positions_[i] - previous_[i]) * keep;
            previous_[i] = positions_[i];
            positions_[i] += v + g;
        }

    held_.assign(positions_.size(), 0);
    weight_.resize(positions_.size());
    // The sweep: each collider moves from last step's pose to this one in short moves.
    int sweeps = 1;
    for (const Shape& s : shapes_) {
        const float moved = std::max((s.a - s.prevA).Magnitude(), (s.b - s.prevB).Magnitude());
        const float stepLen = kSweepShare * std::min(s.ra, s.rb);
        sweeps = std::max(sweeps, std::min(kMaxSweeps, static_cast<int>(std::ceil(moved / stepLen))));
    }
    for (int k = 1; k <= sweeps; ++k) Collide(static_cast<float>(k) / static_cast<float>(sweeps));

    const float dx = size_.x / static_cast<float>(columns_ - 1) * std::fabs(frameScale.x);
    const float dy = size_.y / static_cast<float>(rows_ - 1) * std::fabs(frameScale.y);
    const int iterations = std::clamp(solverIterations, 1, 64);
    for (int it = 0; it < iterations; ++it) {
        SolveLinks(dx, dy);
        Collide(1.0f);
    }

    // Still, and nothing near: sleep until something changes.
    float moved = 0.0f;
    boundsMin_ = boundsMax_ = positions_[0];
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const Vector3& p = positions_[i];
        moved = std::max(moved, (p - previous_[i]).SqrMagnitude());
        boundsMin_ = {std::min(boundsMin_.x, p.x), std::min(boundsMin_.y, p.y), std::min(boundsMin_.z, p.z)};
        boundsMax_ = {std::max(boundsMax_.x, p.x), std::max(boundsMax_.y, p.y), std::max(boundsMax_.z, p.z)};
    }
    if (!(moved < kRestMove * kRestMove) || ShapeNear()) {
        stillSteps_ = 0;
        return;
    }
    if (++stillSteps_ < kStepsToSleep) return;
    sleeping_ = true;
    previous_ = positions_;  // wakes without speed
    sleepPosition_ = framePosition;
    sleepRotation_ = frameRotation;
    sleepScale_ = frameScale;
    sleepGravity_ = pull;
}

}  // namespace engine
