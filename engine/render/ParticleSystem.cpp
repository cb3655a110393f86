#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SpareLists.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Effects draw from their own generator: the shared one is seeded by the tournament link, and
// how many sparks a goal throws must not change the game's sequence.
float EffectRandom() {
    static std::uint32_t state = 0x9E3779B9u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

Vector3 RandomUnitVector() {
    for (;;) {
        const Vector3 v{EffectRandom() * 2 - 1, EffectRandom() * 2 - 1, EffectRandom() * 2 - 1};
        const float m = v.SqrMagnitude();
        if (m > 1e-4f && m <= 1.0f) return v / std::sqrt(m);
    }
}
}  // namespace

float MinMax::Sample() const { return min + (max - min) * EffectRandom(); }

Color Particle::CurrentColor(const Color& endTint) const {
    const float t = lifetime > 0 ? Mathf::Clamp01(age / lifetime) : 1.0f;
    const Color tint = Color::Lerp(Color::White(), endTint, t);
    return {startColor.r * tint.r, startColor.g * tint.g, startColor.b * tint.b, startColor.a * tint.a};
}

// Playing on awake waits for the first frame, so a scene builder can set the system up
// after adding it; switching the object on again later plays it at once.
// A ball's sparks come and go with each level: the list's room outlives the system.
ParticleSystem::ParticleSystem() { SpareLists<Particle>::Take(particles_); }
ParticleSystem::~ParticleSystem() { SpareLists<Particle>::Give(particles_); }

void ParticleSystem::OnDisable() { Engine::Current().Leave(*this); }

void ParticleSystem::OnEnable() {
    Engine::Current().Join(*this);
    if (HasStarted() && playOnAwake && !emitting_ && particles_.empty()) Play();
}

void ParticleSystem::OnStart() {
    if (playOnAwake && !emitting_ && particles_.empty()) Play();
}

void ParticleSystem::OnUpdate() { Simulate(useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()); }

void ParticleSystem::Play() {
    if (emitting_) return;
    emitting_ = true;
    time_ = 0;
    emitCarry_ = 0;
    distanceCarry_ = 0;
    // The distance counts from where the system starts, not from where it last stopped.
    hasLastPosition_ = false;
    nextBurst_ = 0;
    std::sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
    // A burst at time 0 goes off with Play, so an effect shows in its first frame.
    Simulate(0.0f);
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int n) {
    const Vector3 origin = GetTransform().Position();
    for (int i = 0; i < n; ++i) EmitOne(origin);
}

bool ParticleSystem::IsPlaying(bool withChildren) const {
    if (emitting_ || !particles_.empty()) return true;
    if (!withChildren) return false;
    for (ParticleSystem* child : GetGameObject().GetComponentsInChildren<ParticleSystem>(true))
        if (child != this && (child->emitting_ || !child->particles_.empty())) return true;
    return false;
}

void ParticleSystem::EmitOne(const Vector3& origin, float age) {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    const Transform& t = GetTransform();
    Vector3 dir, offset;
    switch (shape) {
        case EmitShape::Point:
            dir = RandomUnitVector();
            break;
        case EmitShape::Sphere:
            dir = RandomUnitVector();
            offset = dir * (shapeRadius * EffectRandom());
            break;
        case EmitShape::Hemisphere:
            dir = RandomUnitVector();
            if (dir.y < 0) dir.y = -dir.y;
            offset = dir * (shapeRadius * EffectRandom());
            break;
        case EmitShape::Cone: {
            // Directions spread evenly over the cone's cap around the local forward axis.
            const float cosMax = std::cos(coneAngle * Mathf::Deg2Rad);
            const float z = 1.0f - EffectRandom() * (1.0f - cosMax);
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            const float phi = EffectRandom() * 2.0f * Mathf::PI;
            dir = {r * std::cos(phi), r * std::sin(phi), z};
            const float rr = shapeRadius * std::sqrt(EffectRandom());
            offset = {rr * std::cos(phi), rr * std::sin(phi), 0};
            break;
        }
    }
    Particle p;
    const float speed = startSpeed.Sample();
    if (worldSpace) {
        // The shape's offset as the object's scale and turn make it, around the origin.
        p.position = origin + (t.TransformPoint(offset) - t.Position());
        p.velocity = t.TransformDirection(dir) * speed;
    } else {
        // Local particles live in the object's space: the offset from where it is now.
        p.position = offset + t.InverseTransformDirection(origin - t.Position());
        p.velocity = dir * speed;
    }
    p.lifetime = std::max(0.001f, startLifetime.Sample());
    p.startSize = startSize.Sample();
    p.rotation = startRotation.Sample();
    p.angularVelocity = angularVelocity.Sample();
    p.startColor = Color::Lerp(startColor, startColor2, EffectRandom());
    // A particle born earlier in the step has already lived and moved for part of it.
    if (age > 0.0f) {
        if (age >= p.lifetime) return;
        p.age = age;
        p.position += p.velocity * age;
    }
    particles_.push_back(p);
}

void ParticleSystem::EmitAlongPath(float dt) {
    const Vector3 here = GetTransform().Position();
    if (!hasLastPosition_) {
        hasLastPosition_ = true;
        lastPosition_ = here;
        return;
    }
    const Vector3 from = lastPosition_;
    lastPosition_ = here;
    const float moved = Vector3::Distance(from, here);
    if (rateOverDistance <= 0.0f || moved <= 0.0f) return;
    distanceCarry_ += rateOverDistance * moved;
    const int n = static_cast<int>(distanceCarry_ + 1e-4f);
    distanceCarry_ = std::max(0.0f, distanceCarry_ - static_cast<float>(n));
    // Spread evenly over the way from the last step, the oldest nearest where it was then.
    for (int i = 0; i < n; ++i) {
        const float f = (static_cast<float>(i) + 1.0f) / static_cast<float>(n);
        EmitOne(Vector3::Lerp(from, here, f), dt * (1.0f - f));
    }
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt >= 0.0f)) dt = 0.0f;
    // Age and move the living first, so particles born this step start fresh.
    const float damping = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    Vector3 gravity{0, -9.81f * gravityModifier, 0};
    // Gravity pulls down in the world, also for particles that live in a turned object's space.
    if (!worldSpace && gravityModifier != 0.0f) gravity = GetTransform().InverseTransformDirection(gravity);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * damping;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!emitting_) return;
    EmitAlongPath(dt);
    float remaining = dt;
    // Walk the cycle in pieces so each burst and each wrap of a looping system is seen.
    do {
        const float cycleLeft = std::max(0.0f, duration - time_);
        const float step = std::min(remaining, cycleLeft);
        const float end = time_ + step;
        while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= end) Emit(bursts[nextBurst_++].count);
        emitCarry_ += rateOverTime * step;
        const int n = static_cast<int>(emitCarry_ + 1e-4f);  // 0.05 s x 20 is one particle, not 0.99999
        emitCarry_ = std::max(0.0f, emitCarry_ - static_cast<float>(n));
        Emit(n);
        time_ = end;
        remaining -= step;
        if (time_ >= duration) {
            if (!loop) {
                emitting_ = false;
                break;
            }
            time_ = 0;
            nextBurst_ = 0;
            if (duration <= 0.0f) break;  // a zero-length loop would never advance
        }
    } while (remaining > 0.0f);
}

// --- trails ---------------------------------------------------------------------------------

TrailRenderer::TrailRenderer() { SpareLists<Point>::Take(points_); }
TrailRenderer::~TrailRenderer() { SpareLists<Point>::Give(points_); }

void TrailRenderer::OnEnable() {
    Engine::Current().Join(*this);
    points_.clear();
}
void TrailRenderer::OnDisable() { Engine::Current().Leave(*this); }

void TrailRenderer::OnLateUpdate() { Step(Time::GameTimeExact()); }

void TrailRenderer::Step(double now) {
    std::erase_if(points_, [&](const Point& p) { return now - p.birth >= time; });
    if (!emitting) return;
    const Vector3 here = GetTransform().Position();
    // The newest point follows the object; a new one is dropped once it has moved far enough
    // from the one before.
    if (points_.size() >= 2 && Vector3::Distance(points_[points_.size() - 2].position, here) < minVertexDistance) {
        points_.back().position = here;
        points_.back().birth = now;
        return;
    }
    if (!points_.empty() && Vector3::Distance(points_.back().position, here) < 1e-6f) {
        points_.back().birth = now;
        return;
    }
    points_.push_back({here, now});
}

}  // namespace engine
