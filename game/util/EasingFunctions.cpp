/*
 * Turns a progress t into a value by working out a curve factor, scaling it by the signed distance
 * from `from` to `to` and adding `from`. For the built-in formulas the factor is 0 at the start
 * and 1 at the end, and the clamp keeps late or early progress on those ends. The in-out forms,
 * SinusoidalInOut apart, split at half progress into a half-height ease-in and a half-height
 * ease-out that meet at 0.5. Function and AnimationCurveFunction wrap these formulas as callables
 * for tweens. No state is kept, so calls are independent of each other.
 */
#include "game/util/EasingFunctions.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Math.h"

namespace game {

namespace {

// Everything here is single precision on purpose: tweens written against these formulas
// expect float rounding, including π as the float 3.1415927.
constexpr float Pi = 3.1415927f;
// Divided by 0.4 in the elastic formulas, so one full swing takes 0.4 of their progress.
constexpr float TwoPi = 6.2831855f;

// Bounce segment bounds and centres, as float quotients k / 2.75.
constexpr float Bounce1 = 1.0f / 2.75f;     // 0.36363637
// Bounds have no suffix, centres end in c. Each centre is the midpoint of its segment: 1.5 lies
// between 1 and 2, 2.25 between 2 and 2.5, 2.625 between 2.5 and 2.75.
constexpr float Bounce2 = 2.0f / 2.75f;     // 0.72727275
constexpr float Bounce3 = 2.5f / 2.75f;     // 0.90909094
constexpr float Bounce2c = 1.5f / 2.75f;    // 0.54545456
constexpr float Bounce3c = 2.25f / 2.75f;   // 0.8181818
constexpr float Bounce4c = 2.625f / 2.75f;  // 0.95454544

// A NaN fails both comparisons and comes back as NaN, so it reaches the tweened value.
float Clamp01(float t) {
    if (t < 0.0f) return 0.0f;
    if (t > 1.0f) return 1.0f;
    return t;
}

// The engine's approximate equality: |b - a| < max(1e-6 * max(|a|, |b|), 8 * FLT_MIN).
// Denormals are not flushed on our targets, but the epsilon is the normal minimum FLT_MIN,
// the same rule the rest of the engine uses; either way c ≈ 0 holds only for c = 0 (or a
// progress below 1e-37, which no frame-driven tween produces) and c ≈ 1 within 1e-6 of 1.
bool Near(float a, float b) { return engine::Mathf::Approximately(a, b); }

float Pow2(float x) { return x * x; }
float Pow3(float x) { return x * x * x; }
float Pow4(float x) { return x * x * x * x; }
float Pow5(float x) { return x * x * x * x * x; }

}  // namespace

// Equals b - a: Difference(2, 5) is 3 and Difference(5, 2) is -3. The sign lets one formula serve
// rising and falling tweens.
float EasingFunctions::Difference(float a, float b) {
    float magnitude = std::fabs(a - b);
    return a > b ? -magnitude : magnitude;
}

float EasingFunctions::Linear(float from, float to, float t) {
    float c = Clamp01(t);
    return from + (to - from) * c;
}

float EasingFunctions::QuadraticIn(float from, float to, float t) {
    float c = Clamp01(t);
    return from + Difference(from, to) * Pow2(c);
}

// The factor c * (2 - c) is 1 - (1 - c)^2 multiplied out: c = 0.5 gives 0.75.
float EasingFunctions::QuadraticOut(float from, float to, float t) {
    float c = Clamp01(t);
    return from + Difference(from, to) * c * (2.0f - c);
}

float EasingFunctions::QuadraticInOut(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    float s = 2.0f * c;
    if (s < 1.0f) return from + d * 0.5f * Pow2(s);
    // The rest of the parabola, turned over: s = 1 gives -0.5 * -1 = 0.5, where the first half
    // ends, and s = 2 gives -0.5 * -2 = 1.
    return from + d * -0.5f * ((s - 1.0f) * (s - 3.0f) - 1.0f);
}

float EasingFunctions::CubicIn(float from, float to, float t) {
    float c = Clamp01(t);
    return from + Difference(from, to) * Pow3(c);
}

// u runs from -1 to 0. An odd power keeps its sign, so adding 1 lifts the factor from 0 to 1: t =
// 0.5 gives -0.125 + 1 = 0.875.
float EasingFunctions::CubicOut(float from, float to, float t) {
    float u = Clamp01(t) - 1.0f;
    return from + Difference(from, to) * (Pow3(u) + 1.0f);
}

float EasingFunctions::CubicInOut(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    float s = 2.0f * c;
    if (s < 1.0f) return from + d * 0.5f * Pow3(s);
    // s - 2 runs from -1 to 0 here, so the bracket runs from 1 to 2 and the halved factor from 0.5
    // to 1.
    return from + d * 0.5f * (Pow3(s - 2.0f) + 2.0f);
}

float EasingFunctions::QuarticIn(float from, float to, float t) {
    float c = Clamp01(t);
    return from + Difference(from, to) * Pow4(c);
}

// An even power loses the sign of u, so it is subtracted from 1 where CubicOut and QuinticOut add:
// t = 0.5 gives 1 - 0.0625 = 0.9375.
float EasingFunctions::QuarticOut(float from, float to, float t) {
    float u = Clamp01(t) - 1.0f;
    return from + Difference(from, to) * (1.0f - Pow4(u));
}

float EasingFunctions::QuarticInOut(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    float s = 2.0f * c;
    if (s < 1.0f) return from + d * 0.5f * Pow4(s);
    // The sign is flipped against CubicInOut for the same reason as in QuarticOut: s = 1 gives
    // -0.5 * (1 - 2) = 0.5.
    return from + d * -0.5f * (Pow4(s - 2.0f) - 2.0f);
}

float EasingFunctions::QuinticIn(float from, float to, float t) {
    float c = Clamp01(t);
    return from + Difference(from, to) * Pow5(c);
}

float EasingFunctions::QuinticOut(float from, float to, float t) {
    float u = Clamp01(t) - 1.0f;
    return from + Difference(from, to) * (Pow5(u) + 1.0f);
}

float EasingFunctions::QuinticInOut(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    float s = 2.0f * c;
    if (s < 1.0f) return from + d * 0.5f * Pow5(s);
    // Odd power again, so the shape of CubicInOut's second half applies, with both halves giving
    // 0.5 at s = 1.
    return from + d * 0.5f * (Pow5(s - 2.0f) + 2.0f);
}

float EasingFunctions::SinusoidalIn(float from, float to, float t) {
    float c = Clamp01(t);
    return from + Difference(from, to) * (1.0f - std::cos(c * Pi * 0.5f));
}

float EasingFunctions::SinusoidalOut(float from, float to, float t) {
    float c = Clamp01(t);
    return from + Difference(from, to) * std::sin(c * Pi * 0.5f);
}

// One half wave of the cosine covers both halves, so no branch is needed: c = 0.25 gives about
// 0.146, c = 0.5 gives 0.5.
float EasingFunctions::SinusoidalInOut(float from, float to, float t) {
    float c = Clamp01(t);
    return from + Difference(from, to) * (1.0f - std::cos(c * Pi)) * 0.5f;
}

// The exponential and elastic formulas never reach exactly 0 or 1 on their own, so the
// ends are pinned: a tween must start and land exactly on its values.
float EasingFunctions::ExponentialIn(float from, float to, float t) {
    float c = Clamp01(t);
    // Without this the start would sit 2^-10, about 0.001 of the distance, away from `from`. The
    // end needs no pin, since c = 1 gives 2^0 = 1.
    if (Near(c, 0.0f)) return from;
    return from + Difference(from, to) * std::exp2(10.0f * (c - 1.0f));
}

float EasingFunctions::ExponentialOut(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    // Mirror case of ExponentialIn: the formula gives 0 at c = 0 but stops 2^-10 short at c = 1.
    if (Near(c, 1.0f)) return from + d;
    return from + d * (1.0f - std::exp2(-10.0f * c));
}

float EasingFunctions::ExponentialInOut(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    if (Near(c, 0.0f)) return from;
    if (Near(c, 1.0f)) return from + d;
    float s = 2.0f * c;
    // w runs from -1 to 1 and is 0 at the middle, where both branches give 0.5. c = 0.25 gives w =
    // -0.5 and a factor of 0.5 * 2^-5 = 0.015625.
    float w = 2.0f * c - 1.0f;
    if (s < 1.0f) return from + d * 0.5f * std::exp2(10.0f * w);
    return from + d * 0.5f * (2.0f - std::exp2(-10.0f * w));
}

// The clamp also keeps the square root's argument from going negative, which would give NaN. c =
// 0.6 gives 1 - 0.8 = 0.2.
float EasingFunctions::CircularIn(float from, float to, float t) {
    float c = Clamp01(t);
    return from + Difference(from, to) * (1.0f - std::sqrt(1.0f - Pow2(c)));
}

float EasingFunctions::CircularOut(float from, float to, float t) {
    float u = Clamp01(t) - 1.0f;
    return from + Difference(from, to) * std::sqrt(1.0f - Pow2(u));
}

float EasingFunctions::CircularInOut(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    float s = 2.0f * c;
    if (s < 1.0f) return from + d * -0.5f * (std::sqrt(1.0f - Pow2(s)) - 1.0f);
    // Shifting by 2 keeps the argument within -1 to 0, so the root stays real: c = 0.7 gives s =
    // 1.4 and 0.5 * (0.8 + 1) = 0.9.
    return from + d * 0.5f * (std::sqrt(1.0f - Pow2(s - 2.0f)) + 1.0f);
}

float EasingFunctions::ElasticIn(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    if (Near(c, 0.0f)) return from;
    if (Near(c, 1.0f)) return from + d;
    float u = c - 1.0f;
    // A sine whose swing grows with 2^(10u). The 0.1 shift is a quarter of the 0.4 period, so the
    // sine is at its peak of 1 when u reaches 0. The value swings past `from` on the way: c = 0.8
    // gives 0.25 * -1, a quarter of the distance behind the start.
    return from + d * std::exp2(10.0f * u) * std::sin((u - 0.1f) * -TwoPi / 0.4f);
}

float EasingFunctions::ElasticOut(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    if (Near(c, 0.0f)) return from;
    if (Near(c, 1.0f)) return from + d;
    // The swing dies away around the target instead: c = 0.2 gives 0.25 * 1 + 1 = 1.25, a quarter
    // past `to`.
    return from + d * (std::exp2(-10.0f * c) * std::sin((c - 0.1f) * TwoPi / 0.4f) + 1.0f);
}

float EasingFunctions::ElasticInOut(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    if (Near(c, 0.0f)) return from;
    if (Near(c, 1.0f)) return from + d;
    float s = 2.0f * c;
    float w = 2.0f * c - 1.0f;
    // At w = 0 the sine is -1, so this half arrives at 0.5 and the next one leaves from 0.5. The
    // overshoot is half that of the one-sided forms: c = 0.4 gives -0.125, c = 0.6 gives 1.125.
    if (s < 1.0f) return from + d * -0.5f * std::exp2(10.0f * w) * std::sin((w - 0.1f) * TwoPi / 0.4f);
    return from + d * (0.5f * std::exp2(-10.0f * w) * std::sin((w - 0.1f) * TwoPi / 0.4f) + 1.0f);
}

// Takes the raw t: the bounce factor clamps on its own (0 below the start, the last arc's
// value past the end).
float EasingFunctions::BounceOut(float from, float to, float t) {
    float d = Difference(from, to);
    float b;
    if (t < 0.0f) {
        b = 0.0f;
    } else if (t > 1.0f) {
        float v = 1.0f - Bounce4c;
        // Same result as the last arc at t = 1: v is 0.125 / 2.75, so 7.5625 * v^2 is 0.015625 and
        // the sum is 1.
        b = 7.5625f * Pow2(v) + 0.984375f;
    } else if (t < Bounce1) {
        // 7.5625 is 2.75 squared, so this arc reaches 1 exactly where the segment ends, at 1 /
        // 2.75.
        b = 7.5625f * Pow2(t);
    } else if (t < Bounce2) {
        float v = t - Bounce2c;
        // The added constant is the arc's lowest point. At both bounds v is 0.5 / 2.75 in size,
        // which adds 0.25 and brings the factor back to 1, so neighbouring arcs join without a
        // jump.
        b = 7.5625f * Pow2(v) + 0.75f;
    } else if (t < Bounce3) {
        float v = t - Bounce3c;
        b = 7.5625f * Pow2(v) + 0.9375f;
    } else {
        float v = t - Bounce4c;
        b = 7.5625f * Pow2(v) + 0.984375f;
    }
    return from + d * b;
}

float EasingFunctions::BounceIn(float from, float to, float t) {
    float c = Clamp01(t);
    // BounceOut run backwards and upside down. Calling it from 0 to 1 returns the bare factor: c =
    // 0.5 gives 1 - 0.765625 = 0.234375.
    return from + Difference(from, to) * (1.0f - BounceOut(0.0f, 1.0f, 1.0f - c));
}

float EasingFunctions::BounceInOut(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    float s = 2.0f * c;
    // Each half gets its own full run of the bounce at half height: c = 0.25 gives s = 0.5 and (1
    // - 0.765625) * 0.5, about 0.117.
    if (c < 0.5f) return from + d * (1.0f - BounceOut(0.0f, 1.0f, 1.0f - s)) * 0.5f;
    return from + d * (BounceOut(0.0f, 1.0f, s - 1.0f) * 0.5f + 0.5f);
}

float EasingFunctions::BackIn(float from, float to, float t) {
    float c = Clamp01(t);
    // The two constants differ by 1, which makes the factor 1 at c = 1. It is negative until c is
    // about 0.63, so the value first backs away from `from`: c = 0.5 gives about -0.088.
    return from + Difference(from, to) * Pow2(c) * (2.70158f * c - 1.70158f);
}

float EasingFunctions::BackOut(float from, float to, float t) {
    float u = Clamp01(t) - 1.0f;
    // BackIn mirrored, so the overshoot lies past `to`: t = 0.5 gives about 1.088.
    return from + Difference(from, to) * (Pow2(u) * (2.70158f * u + 1.70158f) + 1.0f);
}

float EasingFunctions::BackInOut(float from, float to, float t) {
    float c = Clamp01(t);
    float d = Difference(from, to);
    float s = 2.0f * c;
    // The constants again differ by 1, so s = 1 gives 0.5 from both branches.
    if (s < 1.0f) return from + d * 0.5f * Pow2(s) * (3.5949094f * s - 2.5949094f);
    float a = s - 2.0f;
    return from + d * 0.5f * (Pow2(a) * (3.5949094f * a + 2.5949094f) + 2.0f);
}

// The curve supplies the factor unchecked, so its own values at 0 and 1 decide where the tween
// starts and lands: a curve ending at 0.5 stops halfway.
float EasingFunctions::CustomCurve(float from, float to, float t, const engine::AnimationCurve& curve) {
    return from + Difference(from, to) * curve.Evaluate(Clamp01(t));
}

// With no default label, compilers that check enum switches can report an EasingTypes value added
// without a case. A number cast to the enum that matches no case falls out of the switch to the
// throw.
EasingFunction EasingFunctions::Function(EasingTypes type) {
    switch (type) {
        case EasingTypes::Linear: return &EasingFunctions::Linear;
        case EasingTypes::QuadraticIn: return &EasingFunctions::QuadraticIn;
        case EasingTypes::QuadraticOut: return &EasingFunctions::QuadraticOut;
        case EasingTypes::QuadraticInOut: return &EasingFunctions::QuadraticInOut;
        case EasingTypes::QuarticIn: return &EasingFunctions::QuarticIn;
        case EasingTypes::QuarticOut: return &EasingFunctions::QuarticOut;
        case EasingTypes::QuarticInOut: return &EasingFunctions::QuarticInOut;
        case EasingTypes::QuinticIn: return &EasingFunctions::QuinticIn;
        case EasingTypes::QuinticOut: return &EasingFunctions::QuinticOut;
        case EasingTypes::QuinticInOut: return &EasingFunctions::QuinticInOut;
        case EasingTypes::CubicIn: return &EasingFunctions::CubicIn;
        case EasingTypes::CubicOut: return &EasingFunctions::CubicOut;
        case EasingTypes::CubicInOut: return &EasingFunctions::CubicInOut;
        case EasingTypes::ExponentialIn: return &EasingFunctions::ExponentialIn;
        case EasingTypes::ExponentialOut: return &EasingFunctions::ExponentialOut;
        case EasingTypes::ExponentialInOut: return &EasingFunctions::ExponentialInOut;
        case EasingTypes::CircularIn: return &EasingFunctions::CircularIn;
        case EasingTypes::CircularOut: return &EasingFunctions::CircularOut;
        case EasingTypes::CircularInOut: return &EasingFunctions::CircularInOut;
        case EasingTypes::SinusoidalIn: return &EasingFunctions::SinusoidalIn;
        case EasingTypes::SinusoidalOut: return &EasingFunctions::SinusoidalOut;
        case EasingTypes::SinusoidalInOut: return &EasingFunctions::SinusoidalInOut;
        case EasingTypes::ElasticIn: return &EasingFunctions::ElasticIn;
        case EasingTypes::ElasticOut: return &EasingFunctions::ElasticOut;
        case EasingTypes::ElasticInOut: return &EasingFunctions::ElasticInOut;
        case EasingTypes::BounceIn: return &EasingFunctions::BounceIn;
        case EasingTypes::BounceOut: return &EasingFunctions::BounceOut;
        case EasingTypes::BounceInOut: return &EasingFunctions::BounceInOut;
        case EasingTypes::BackIn: return &EasingFunctions::BackIn;
        case EasingTypes::BackOut: return &EasingFunctions::BackOut;
        case EasingTypes::BackInOut: return &EasingFunctions::BackInOut;
    }
    throw std::out_of_range("EasingFunctions::Function: no easing type " +
                            std::to_string(static_cast<std::int32_t>(type)));
}

EasingFunction EasingFunctions::AnimationCurveFunction(const engine::AnimationCurve& curve) {
    // The lambda binds the curve because an EasingFunction takes only from, to and t.
    return [curve](float from, float to, float t) { return CustomCurve(from, to, t, curve); };
}

}  // namespace game
