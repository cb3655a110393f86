#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
    // Keys may come in any order; of two at the same time, the first one given stays.
    for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve::AnimationCurve(const std::vector<Keyframe>& keys) {
    for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Both ends at one time make no line; a single key keeps the start value everywhere.
    if (t0 == t1) return AnimationCurve{Keyframe{t0, v0}};
    // Tangents are in value per unit of time: from (0, 0) to (2, 4) the slope is 2.
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve{Keyframe{t0, v0, 0.0f, slope}, Keyframe{t1, v1, slope, 0.0f}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{Keyframe{t0, v0}};
    return AnimationCurve{Keyframe{t0, v0}, Keyframe{t1, v1}};
}

int AnimationCurve::AddKey(const Keyframe& key) {
    FAIL_IF_V(!std::isfinite(key.time), -1, Warning, "AnimationCurve: key with a non-finite time ignored");
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float time) { return k.time < time; });
    FAIL_IF_V(at != keys_.end() && at->time == key.time, -1, Warning,
              "AnimationCurve: a key already sits at time " + std::to_string(key.time) + "; new key ignored");
    at = keys_.insert(at, key);
    return static_cast<int>(at - keys_.begin());
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    // Written so that a NaN time reads the first key rather than searching with it.
    if (!(t > first.time)) return first.value;
    if (t >= last.time) return last.value;

    // first.time < t < last.time, so k1 exists, k0 precedes it and k0.time <= t < k1.time.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                 [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);

    // Never zero, as neighbouring keys have different times. With keys at 1 and 3, t = 1.5 gives s
    // = 0.25.
    float dt = k1.time - k0.time;
    float s = (t - k0.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    // The basis works on s from 0 to 1, so tangents are scaled by dt. Values 0 and 10 with both
    // tangents 5 over dt = 2 give 2.5 at s = 0.25, a straight line.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine
