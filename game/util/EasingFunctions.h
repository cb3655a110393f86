#pragma once
// Easing formulas for tweens: each maps (from, to, t) to a value that starts at `from` for
// t = 0, ends at `to` for t = 1 and follows its own curve in between (some overshoot or
// bounce). Progress is clamped to [0, 1]. A tween picks a formula by EasingTypes value, or
// uses a drawn AnimationCurve instead.
#include <cstdint>
#include <functional>

#include "engine/core/AnimationCurve.h"

namespace game {

// Stored in scene settings by number: keep the values.
enum class EasingTypes : std::int32_t {
    Linear = 0,
    QuadraticIn = 1,
    QuadraticOut = 2,
    QuadraticInOut = 3,
    QuarticIn = 4,
    QuarticOut = 5,
    QuarticInOut = 6,
    QuinticIn = 7,
    QuinticOut = 8,
    QuinticInOut = 9,
    CubicIn = 10,
    CubicOut = 11,
    CubicInOut = 12,
    ExponentialIn = 13,
    ExponentialOut = 14,
    ExponentialInOut = 15,
    CircularIn = 16,
    CircularOut = 17,
    CircularInOut = 18,
    SinusoidalIn = 19,
    SinusoidalOut = 20,
    SinusoidalInOut = 21,
    ElasticIn = 22,
    ElasticOut = 23,
    ElasticInOut = 24,
    BounceIn = 25,
    BounceOut = 26,
    BounceInOut = 27,
    BackIn = 28,
    BackOut = 29,
    BackInOut = 30,
};

// How an animation driven by these formulas repeats.
enum class TweenRepeat : std::int32_t {
    Once = 0,
    PingPong = 1,
    Loop = 2,
};

using EasingFunction = std::function<float(float from, float to, float t)>;

class EasingFunctions {
public:
    EasingFunctions() = delete;

    static float Linear(float from, float to, float t);
    static float QuadraticIn(float from, float to, float t);
    static float QuadraticOut(float from, float to, float t);
    static float QuadraticInOut(float from, float to, float t);
    static float QuarticIn(float from, float to, float t);
    static float QuarticOut(float from, float to, float t);
    static float QuarticInOut(float from, float to, float t);
    static float QuinticIn(float from, float to, float t);
    static float QuinticOut(float from, float to, float t);
    static float QuinticInOut(float from, float to, float t);
    static float CubicIn(float from, float to, float t);
    static float CubicOut(float from, float to, float t);
    static float CubicInOut(float from, float to, float t);
    static float ExponentialIn(float from, float to, float t);
    static float ExponentialOut(float from, float to, float t);
    static float ExponentialInOut(float from, float to, float t);
    static float CircularIn(float from, float to, float t);
    static float CircularOut(float from, float to, float t);
    static float CircularInOut(float from, float to, float t);
    static float SinusoidalIn(float from, float to, float t);
    static float SinusoidalOut(float from, float to, float t);
    static float SinusoidalInOut(float from, float to, float t);
    static float ElasticIn(float from, float to, float t);
    static float ElasticOut(float from, float to, float t);
    static float ElasticInOut(float from, float to, float t);
    static float BounceIn(float from, float to, float t);
    static float BounceOut(float from, float to, float t);
    static float BounceInOut(float from, float to, float t);
    static float BackIn(float from, float to, float t);
    static float BackOut(float from, float to, float t);
    static float BackInOut(float from, float to, float t);

    // b - a, as the magnitude |a - b| negated when a > b.
    static float Difference(float a, float b);

    // from + Difference(from, to) * curve(t clamped to [0, 1]).
    static float CustomCurve(float from, float to, float t, const engine::AnimationCurve& curve);

    // A new callable for the formula of that name; throws std::out_of_range for a value
    // that names none. Each call builds a fresh callable, so per-frame users keep one.
    static EasingFunction Function(EasingTypes type);

    // A new callable (from, to, t) -> CustomCurve(from, to, t, curve) holding its own copy of
    // the curve, so it stays valid after the caller's curve is gone.
    static EasingFunction AnimationCurveFunction(const engine::AnimationCurve& curve);
};

}  // namespace game
