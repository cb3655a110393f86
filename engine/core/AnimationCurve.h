#pragma once
// A curve drawn from key frames: a value over time, smooth between keys (cubic Hermite with
// the keys' tangents) and flat beyond the first and last key. Scenes use it to shape tweens.
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key from the left
    float outTangent = 0.0f;  // slope leaving the key to the right

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_, float inTangent_ = 0.0f, float outTangent_ = 0.0f)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time. A key whose time is already taken (or is
    // not finite) is dropped with a warning, as AddKey does.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(const std::vector<Keyframe>& keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // From (t0, v0) to (t1, v1), starting and ending flat.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // 0 with no keys, the key's value with one; otherwise the first key's value up to its
    // time, the last key's value from its time on, and the Hermite segment in between.
    float Evaluate(float t) const;

    // Inserts the key in time order and returns its index, or -1 (and a warning) when a key
    // already sits at that time or the time is not finite, so the curve stays a function.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }

    const std::vector<Keyframe>& Keys() const { return keys_; }
    std::size_t Length() const { return keys_.size(); }

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;  // strictly increasing times
};

}  // namespace engine
