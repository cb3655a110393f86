#pragma once
// CPU particles drawn as camera-facing quads. A system emits while it plays (a rate per
// second and timed bursts within its duration, looping or once) and keeps playing until its
// last particle has died, so an effect can remove itself when it is over.
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

struct MinMax {
    float min = 0, max = 0;
    constexpr MinMax() = default;
    constexpr MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant reads naturally
    constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
    float Sample() const;
};

enum class EmitShape { Point, Sphere, Hemisphere, Cone };

struct Particle {
    Vector3 position;
    Vector3 velocity;
    Color startColor;
    float startSize = 1;
    float rotation = 0;       // degrees about the view axis
    float angularVelocity = 0;
    float age = 0;
    float lifetime = 1;
    Color CurrentColor(const Color& endTint) const;
};

class ParticleSystem : public Component {
public:
    struct Burst {
        float time = 0;  // seconds into the cycle
        int count = 10;
    };

    // --- main ---
    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    MinMax startLifetime{1.0f};
    MinMax startSpeed{2.0f, 4.0f};
    MinMax startSize{0.2f, 0.4f};
    MinMax startRotation{0.0f, 360.0f};
    MinMax angularVelocity{0.0f};
    Color startColor = Color::White();
    Color startColor2 = Color::White();  // each particle picks between the two
    Color endTint{1, 1, 1, 0};           // colour multiplier reached at the end of life
    float endSize = 1.0f;                // size multiplier reached at the end of life
    float gravityModifier = 0.0f;        // times 9.81 m/s2 downward
    float drag = 0.0f;                   // per second
    int maxParticles = 500;
    bool worldSpace = true;              // false: particles move with the object
    bool useUnscaledTime = false;

    // --- emission and shape ---
    float rateOverTime = 10.0f;
    // Particles per metre the object moves, spread along the way it went: a moving emitter
    // leaves an even trail however fast it goes and however long the frames are.
    float rateOverDistance = 0.0f;
    std::vector<Burst> bursts;
    EmitShape shape = EmitShape::Cone;
    float shapeRadius = 0.1f;
    float coneAngle = 25.0f;  // degrees around the object's forward (cone) or up (hemisphere)

    // Drawn with this material; without one, soft additive sprites.
    MaterialRef material;

    ParticleSystem();
    ~ParticleSystem() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

    void Play();
    // Stops emitting; existing particles live on unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Emits n particles now, whether playing or not.
    void Emit(int n);
    // Emitting, or (with children) any child system emitting, or any particle still alive.
    bool IsPlaying(bool withChildren = true) const;
    bool IsEmitting() const { return emitting_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    float Time() const { return time_; }
    // Advances the simulation by dt seconds (OnUpdate does this with the frame's duration).
    void Simulate(float dt);

    std::string TypeName() const override { return "ParticleSystem"; }

private:
    // One particle from the shape around `origin` (world space), `age` seconds old already.
    void EmitOne(const Vector3& origin, float age = 0.0f);
    void EmitAlongPath(float dt);
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float time_ = 0;          // within the current cycle
    float emitCarry_ = 0;     // fractional particles owed by the rate
    float distanceCarry_ = 0; // and by the distance
    bool hasLastPosition_ = false;
    Vector3 lastPosition_{};  // where the object was at the last step, for the distance rate
    std::size_t nextBurst_ = 0;
};

// A ribbon behind a moving object: points dropped as it moves, each fading over `time`.
class TrailRenderer : public Component {
public:
    struct Point {
        Vector3 position;
        double birth = 0;  // game time
    };
    float time = 0.5f;  // seconds a point lives
    float startWidth = 0.2f;
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;
    MaterialRef material;

    TrailRenderer();
    ~TrailRenderer() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;
    void Clear() { points_.clear(); }
    // Oldest first; the last one follows the object.
    const std::vector<Point>& Points() const { return points_; }
    // Records the object's position at game time `now` and drops expired points.
    void Step(double now);

    std::string TypeName() const override { return "TrailRenderer"; }

private:
    std::vector<Point> points_;
};

}  // namespace engine
