#pragma once
// Key-frame animation of transforms: clips of position, rotation and scale keys on an object
// and its children, played by name; events in a clip call a named operation of the object's
// components (as an artist's event would). Sampling needs no window.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;

enum class WrapMode {
    Once,      // plays to the end, holds the last pose and stops
    Loop,
    PingPong,
};

enum class KeyInterpolation {
    Linear,
    Smooth,  // eases in and out of every key (flat tangents)
};

struct VectorKey {
    float time = 0;
    Vector3 value;
};
struct RotationKey {
    float time = 0;
    Quaternion value;
};

// The keys of one object of the animated tree; `path` names a child ("Body/Head"), empty for
// the animated object itself. An empty key list leaves that channel alone.
struct TransformTrack {
    std::string path;
    std::vector<VectorKey> position;  // local
    std::vector<RotationKey> rotation;
    std::vector<VectorKey> scale;
};

struct AnimationEvent {
    float time = 0;
    std::string function;  // an operation in a component's table
};

class AnimationClip {
public:
    std::string name;
    WrapMode wrapMode = WrapMode::Once;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<TransformTrack> tracks;
    std::vector<AnimationEvent> events;

    AnimationClip() = default;
    AnimationClip(std::string n, WrapMode w) : name(std::move(n)), wrapMode(w) {}

    // The time of the last key of any track or event.
    float Length() const;
    // The clip's time for a playing time, after wrapping.
    float WrapTime(float t) const;
    TransformTrack& Track(const std::string& path = "");
    AnimationClip& PositionKey(float t, const Vector3& v, const std::string& path = "");
    AnimationClip& RotationKey(float t, const Quaternion& q, const std::string& path = "");
    AnimationClip& EulerKey(float t, const Vector3& deg, const std::string& path = "") { return RotationKey(t, Quaternion::Euler(deg), path); }
    AnimationClip& ScaleKey(float t, const Vector3& v, const std::string& path = "");
    AnimationClip& Event(float t, std::string function);

    // Values of one track at clip time t (already wrapped); false where the channel has no keys.
    bool SamplePosition(const TransformTrack& track, float t, Vector3& out) const;
    bool SampleRotation(const TransformTrack& track, float t, Quaternion& out) const;
    bool SampleScale(const TransformTrack& track, float t, Vector3& out) const;
    // Poses `root` and its children at clip time t (already wrapped). A missing child path is
    // logged once per clip.
    void Apply(GameObject& root, float t) const;

    // Shapes the game uses. A looping scale pulse about 1 (a button asking to be pressed):
    // up to `1 + amount` and back in `period` seconds.
    static std::shared_ptr<AnimationClip> Pulse(std::string name, float period = 1.0f, float amount = 0.08f);
    // Once: from the object's upright rotation to `endEuler` in `duration` seconds, falling
    // faster and faster, then `overshootDeg` past the end as it lands and back within the last
    // 0.15 s (at most 30% of the clip).
    static std::shared_ptr<AnimationClip> TipOver(std::string name, const Vector3& endEuler = {-90, 0, 0}, float duration = 0.6f,
                                                  float overshootDeg = 6.0f);

private:
    mutable bool warnedPath_ = false;
};

using AnimationClipRef = std::shared_ptr<AnimationClip>;

// Plays named clips on its object. Enabling it (with playAutomatically) plays the default clip
// from its start; disabling it stops it and leaves the pose where it was.
class Animation : public Component {
public:
    std::vector<AnimationClipRef> clips;
    std::string defaultClip;  // empty: the first clip
    bool playAutomatically = true;
    bool useUnscaledTime = false;  // keeps running while the game is paused by the time scale
    float speed = 1.0f;

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnUpdate() override;

    void AddClip(AnimationClipRef clip);
    const AnimationClip* GetClip(std::string_view name) const;
    // Plays the clip of that name from its start; false, with a log line, if there is none.
    bool Play(std::string_view name);
    bool Play();
    void Stop();
    bool IsPlaying() const { return current_ != nullptr && playing_; }
    bool IsPlaying(std::string_view name) const { return IsPlaying() && current_->name == name; }
    const AnimationClip* CurrentClip() const { return current_; }
    float PlayTime() const { return time_; }
    // Advances the playing clip by dt seconds, poses the object and fires the events passed.
    void Advance(float dt);

    std::string TypeName() const override { return "Animation"; }

private:
    void FireEvents(float from, float to);
    const AnimationClip* current_ = nullptr;
    bool playing_ = false;
    float time_ = 0;
};

// The state-machine flavour the UI uses: the same player, so a looping default state runs
// exactly while the component is enabled ("switch on the animation").
class Animator : public Animation {
public:
    std::string TypeName() const override { return "Animator"; }
};

}  // namespace engine
