/*
 * Checks the easing formulas, which take a start, an end and a progress value, and the keyframe
 * curve that can drive the same kind of run. Two tables of function pointers feed the loops: one
 * ties a stored number to its enumerator and formula, the other groups in, out and in-out variants
 * so they can be compared with one another. Literal values back up those relative checks, since a
 * whole family could be wrong in the same way. The last tests use the curve on its own, covering
 * its keys, tangents and held ends. The tables are constant, so the tests may run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Log.h"
#include "game/util/EasingFunctions.h"

using engine::AnimationCurve;
using engine::Keyframe;
using game::EasingFunctions;
using game::EasingTypes;

namespace {

using Formula = float (*)(float, float, float);

// The number is written out beside the enumerator, so a reordered enum fails the comparison of the
// two instead of quietly giving a stored number another formula.
struct Named {
    int value;  // the stored number of the type
    EasingTypes type;
    Formula formula;
    const char* name;
};

// One token supplies the enumerator, the function and the text, so a row cannot mix two types;
// only the number is typed by hand. EASING(4, QuarticIn) becomes Named{4, EasingTypes::QuarticIn,
// &EasingFunctions::QuarticIn, "QuarticIn"}.
#define EASING(v, n) Named{v, EasingTypes::n, &EasingFunctions::n, #n}
// The rows run from 0 to 30 without a gap, and FunctionRejectsUnknownTypes takes 31 as the first
// unused number. A type added at the end needs a row here and moves that bound.
const std::vector<Named> kAll = {
    EASING(0, Linear),          EASING(1, QuadraticIn),     EASING(2, QuadraticOut),
    EASING(3, QuadraticInOut),  EASING(4, QuarticIn),       EASING(5, QuarticOut),
    EASING(6, QuarticInOut),    EASING(7, QuinticIn),       EASING(8, QuinticOut),
    EASING(9, QuinticInOut),    EASING(10, CubicIn),        EASING(11, CubicOut),
    EASING(12, CubicInOut),     EASING(13, ExponentialIn),  EASING(14, ExponentialOut),
    EASING(15, ExponentialInOut), EASING(16, CircularIn),   EASING(17, CircularOut),
    EASING(18, CircularInOut),  EASING(19, SinusoidalIn),   EASING(20, SinusoidalOut),
    EASING(21, SinusoidalInOut), EASING(22, ElasticIn),     EASING(23, ElasticOut),
    EASING(24, ElasticInOut),   EASING(25, BounceIn),       EASING(26, BounceOut),
    EASING(27, BounceInOut),    EASING(28, BackIn),         EASING(29, BackOut),
    EASING(30, BackInOut),
};
#undef EASING

// The flag turns off just the joining check; the mirror and midpoint checks still run for a family
// that has it false.
struct Family {
    const char* name;
    Formula in, out, inOut;
    bool inOutJoinsInAndOut;  // Back's in-out uses its own, stronger overshoot
};

const std::vector<Family> kFamilies = {
    {"Quadratic", &EasingFunctions::QuadraticIn, &EasingFunctions::QuadraticOut, &EasingFunctions::QuadraticInOut, true},
    {"Cubic", &EasingFunctions::CubicIn, &EasingFunctions::CubicOut, &EasingFunctions::CubicInOut, true},
    {"Quartic", &EasingFunctions::QuarticIn, &EasingFunctions::QuarticOut, &EasingFunctions::QuarticInOut, true},
    {"Quintic", &EasingFunctions::QuinticIn, &EasingFunctions::QuinticOut, &EasingFunctions::QuinticInOut, true},
    {"Sinusoidal", &EasingFunctions::SinusoidalIn, &EasingFunctions::SinusoidalOut, &EasingFunctions::SinusoidalInOut, true},
    {"Exponential", &EasingFunctions::ExponentialIn, &EasingFunctions::ExponentialOut, &EasingFunctions::ExponentialInOut, true},
    {"Circular", &EasingFunctions::CircularIn, &EasingFunctions::CircularOut, &EasingFunctions::CircularInOut, true},
    {"Elastic", &EasingFunctions::ElasticIn, &EasingFunctions::ElasticOut, &EasingFunctions::ElasticInOut, true},
    {"Bounce", &EasingFunctions::BounceIn, &EasingFunctions::BounceOut, &EasingFunctions::BounceInOut, true},
    {"Back", &EasingFunctions::BackIn, &EasingFunctions::BackOut, &EasingFunctions::BackInOut, false},
};

// Gives n - 1 evenly spaced points strictly between 0 and 1: Samples(40) runs from 0.025 to 0.975.
// Dividing i by n afresh avoids the drift of adding a step over and over, so 20 / 40 is exactly
// 0.5 and takes the second branch of the in-out check.
std::vector<float> Samples(int n) {
    std::vector<float> ts;
    for (int i = 1; i < n; ++i) ts.push_back(static_cast<float>(i) / static_cast<float>(n));
    return ts;
}

}  // namespace

// Every type, up and down: the stored number picks the formula of that name, the ends are the
// start and end values, and progress outside [0, 1] is clamped.
TEST(EasingFunctions, EveryTypeMapsByNumberHitsItsEndsAndClamps) {
    // A rising run, a falling run and one of no length, where the factor is multiplied by zero and
    // the result has to stay at -3.
    const float pairs[][2] = {{2.0f, 7.0f}, {10.0f, 0.0f}, {-3.0f, -3.0f}};
    for (const Named& e : kAll) {
        SCOPED_TRACE(e.name);
        // The lookup goes through the raw number, not e.type, because the number is what has to
        // lead to the right formula.
        game::EasingFunction f = EasingFunctions::Function(static_cast<EasingTypes>(e.value));
        // ASSERT rather than EXPECT: the lines below call f, so the test has to stop here if it is
        // empty.
        ASSERT_TRUE(f);
        EXPECT_EQ(static_cast<int>(e.type), e.value);
        for (const auto& p : pairs) {
            float from = p[0], to = p[1];
            // 0.5 alone could not tell the types apart, since QuadraticInOut and CubicInOut both
            // give one half there. 0.13 and 0.77 lie off the middle and are not mirror images of
            // each other.
            for (float t : {0.0f, 0.13f, 0.5f, 0.77f, 1.0f}) {
                // Exact comparison fits here: the same formula with the same inputs gives the same
                // float, while a tolerance could let a neighbouring formula pass.
                EXPECT_EQ(f(from, to, t), e.formula(from, to, t)) << "t=" << t;
            }
            EXPECT_NEAR(f(from, to, 0.0f), from, 1e-5f);
            EXPECT_NEAR(f(from, to, 1.0f), to, 1e-5f);
            // The ends may be off by rounding, but clamped progress must give exactly what the end
            // itself gives, so these four lines allow no tolerance.
            EXPECT_EQ(f(from, to, -0.5f), f(from, to, 0.0f));
            EXPECT_EQ(f(from, to, 1.5f), f(from, to, 1.0f));
            EXPECT_EQ(f(from, to, -1e9f), f(from, to, 0.0f));
            EXPECT_EQ(f(from, to, std::numeric_limits<float>::infinity()), f(from, to, 1.0f));
        }
    }
}

TEST(EasingFunctions, FunctionRejectsUnknownTypes) {
    // One past the last number and one before the first, so a bounds check that is off by one, or
    // that looks at one side only, fails.
    EXPECT_THROW(EasingFunctions::Function(static_cast<EasingTypes>(31)), std::out_of_range);
    EXPECT_THROW(EasingFunctions::Function(static_cast<EasingTypes>(-1)), std::out_of_range);
}

TEST(EasingFunctions, DifferenceKeepsTheDirection) {
    // The result is to - from with its sign: 1 - 3 = -2. An absolute value here would make falling
    // runs rise.
    EXPECT_EQ(EasingFunctions::Difference(3.0f, 1.0f), -2.0f);
    EXPECT_EQ(EasingFunctions::Difference(1.0f, 3.0f), 2.0f);
    EXPECT_EQ(EasingFunctions::Difference(4.0f, 4.0f), 0.0f);
}

TEST(EasingFunctions, RunsDownwardWhenToIsBelowFrom) {
    // The factor at 0.5 is 0.25, so the result is 10 + (0 - 10) * 0.25 = 7.5. QuadraticOut has
    // 0.75 there and gives 2.5. These numbers are exact in binary, which allows EXPECT_EQ.
    EXPECT_EQ(EasingFunctions::QuadraticIn(10.0f, 0.0f, 0.5f), 7.5f);
    EXPECT_EQ(EasingFunctions::Linear(10.0f, 0.0f, 0.25f), 7.5f);
    EXPECT_EQ(EasingFunctions::QuadraticOut(10.0f, 0.0f, 0.5f), 2.5f);
}

// Out is In played backwards, and InOut is In on the first half and Out on the second, for
// every family but Back. Catches a wrong sign or constant in one formula of a family.
TEST(EasingFunctions, FamiliesAreMirroredAndJoinedAtTheMiddle) {
    for (const Family& fam : kFamilies) {
        SCOPED_TRACE(fam.name);
        for (float t : Samples(40)) {
            SCOPED_TRACE(t);
            // For Quadratic at t = 0.25, In at 0.75 is 0.5625, so Out must be 1 - 0.5625 = 0.4375.
            EXPECT_NEAR(fam.out(0.0f, 1.0f, t), 1.0f - fam.in(0.0f, 1.0f, 1.0f - t), 2e-5f);
            // Back would fail the join: half of BackIn at 0.5 is about -0.0438, while BackInOut at
            // 0.25 is about -0.0997.
            if (!fam.inOutJoinsInAndOut) continue;
            // Each half squeezes a whole curve into half the time and half the height. For Cubic,
            // t = 0.25 gives 0.5 * In(0.5) = 0.0625, and t = 0.75 gives 0.5 + 0.5 * Out(0.5) =
            // 0.9375.
            float joined = t < 0.5f ? 0.5f * fam.in(0.0f, 1.0f, 2.0f * t)
                                    : 0.5f + 0.5f * fam.out(0.0f, 1.0f, 2.0f * t - 1.0f);
            EXPECT_NEAR(fam.inOut(0.0f, 1.0f, t), joined, 2e-5f);
        }
        // Outside the sample loop, so Back is held to it as well: halfway in time is halfway in
        // distance, 2 + 4 * 0.5 = 4.
        EXPECT_NEAR(fam.inOut(2.0f, 6.0f, 0.5f), 4.0f, 1e-5f);
    }
}

TEST(EasingFunctions, ExponentialAndElasticEndsAreExact) {
    // Left alone these formulas would miss by about a thousandth of the distance.
    EXPECT_EQ(EasingFunctions::ExponentialIn(5.0f, 9.0f, 0.0f), 5.0f);
    // Without an end case, 1 - 2^-10 would leave a run from 5 to 9 at about 8.9961, and
    // ExponentialIn would likewise start at about 5.0039. That is a visible jump when the next
    // value is set, hence the exact comparisons.
    EXPECT_EQ(EasingFunctions::ExponentialOut(5.0f, 9.0f, 1.0f), 9.0f);
    EXPECT_EQ(EasingFunctions::ExponentialInOut(5.0f, 9.0f, 0.0f), 5.0f);
    EXPECT_EQ(EasingFunctions::ExponentialInOut(5.0f, 9.0f, 1.0f), 9.0f);
    for (Formula f : {&EasingFunctions::ElasticIn, &EasingFunctions::ElasticOut, &EasingFunctions::ElasticInOut}) {
        EXPECT_EQ(f(5.0f, 9.0f, 0.0f), 5.0f);
        EXPECT_EQ(f(5.0f, 9.0f, 1.0f), 9.0f);
        EXPECT_EQ(f(9.0f, 5.0f, 0.0f), 9.0f);
        EXPECT_EQ(f(9.0f, 5.0f, 1.0f), 5.0f);
    }
    // Within a millionth of the end counts as the end; just short of that does not.
    EXPECT_EQ(EasingFunctions::ExponentialOut(5.0f, 9.0f, 1.0f - 5e-7f), 9.0f);
    // At 0.999 the formula itself must still be in charge; an end case that reached this far would
    // return exactly 1.
    EXPECT_LT(EasingFunctions::ElasticIn(0.0f, 1.0f, 0.999f), 1.0f);
    // The start is matched more narrowly than the end: at 1e-6 the formula's own value, about
    // 1/1024, has to come through instead of 0.
    EXPECT_GT(EasingFunctions::ExponentialIn(0.0f, 1.0f, 1e-6f), 0.0f);
}

TEST(EasingFunctions, ElasticAndBackOvershootAndBackInDips) {
    // The peaks are gathered over the whole run because only part of it lies beyond the target.
    // Starting from 0 is enough, as the checks ask for more than 1.
    float elasticPeak = 0.0f, backPeak = 0.0f;
    for (float t : Samples(100)) {
        elasticPeak = std::max(elasticPeak, EasingFunctions::ElasticOut(0.0f, 1.0f, t));
        backPeak = std::max(backPeak, EasingFunctions::BackOut(0.0f, 1.0f, t));
    }
    EXPECT_GT(elasticPeak, 1.0f);
    EXPECT_GT(backPeak, 1.0f);
    // With u = 0.9 - 1 = -0.1 the value is 1 + 2.70158 * u^3 + 1.70158 * u^2, about 1.0143.
    EXPECT_GT(EasingFunctions::BackOut(0.0f, 1.0f, 0.9f), 1.0f);

    // BackIn pulls back first: below the start while c < 1.70158 / 2.70158, past it after.
    EXPECT_LT(EasingFunctions::BackIn(0.0f, 1.0f, 0.3f), 0.0f);
    // The sign changes at 1.70158 / 2.70158, about 0.6298, so 0.62 and 0.64 close in on it from
    // both sides and a slightly different constant fails one of them.
    EXPECT_LT(EasingFunctions::BackIn(0.0f, 1.0f, 0.62f), 0.0f);
    EXPECT_GT(EasingFunctions::BackIn(0.0f, 1.0f, 0.64f), 0.0f);
    // The factor at 0.3 is about -0.080, so a run from 10 to 0 first climbs to about 10.8.
    EXPECT_GT(EasingFunctions::BackIn(10.0f, 0.0f, 0.3f), 10.0f);  // "below" in the run's direction
}

TEST(EasingFunctions, BounceStaysInRangeAndLandsOnOne) {
    EXPECT_NEAR(EasingFunctions::BounceOut(0.0f, 1.0f, 1.0f), 1.0f, 1e-6f);
    EXPECT_EQ(EasingFunctions::BounceOut(0.0f, 1.0f, 0.0f), 0.0f);
    for (float t : Samples(200)) {
        float b = EasingFunctions::BounceOut(0.0f, 1.0f, t);
        EXPECT_GE(b, 0.0f);
        // The top gets a small allowance because the arcs meet 1 at their bounds, where rounding
        // may go just over it.
        EXPECT_LE(b, 1.0f + 1e-6f);
    }
    // Each arc touches the ground again at its segment bound.
    EXPECT_NEAR(EasingFunctions::BounceOut(0.0f, 1.0f, 1.0f / 2.75f), 1.0f, 1e-6f);
    // The second arc is centred on 1.5 / 2.75 and raised by 0.75. Since 7.5625 is 2.75 squared,
    // its end gives 0.5^2 + 0.75 = 1; the third arc ends the same way with 0.25^2 + 0.9375 = 1.
    EXPECT_NEAR(EasingFunctions::BounceOut(0.0f, 1.0f, 2.0f / 2.75f), 1.0f, 1e-6f);
    EXPECT_NEAR(EasingFunctions::BounceOut(0.0f, 1.0f, 2.5f / 2.75f), 1.0f, 1e-6f);
}

TEST(EasingFunctions, CustomCurveClampsProgressBeforeReadingTheCurve) {
    // The curve goes on past 1, so reading it at 2 would give 1 instead of 0.5.
    AnimationCurve curve{{0.0f, 0.0f}, {1.0f, 0.5f}, {2.0f, 1.0f}};
    // Progress 2 is cut to 1, where the curve holds 0.5, so the result is 10 * 0.5 = 5. The
    // falling run below also gives 5, as 10 - 5.
    EXPECT_EQ(EasingFunctions::CustomCurve(0.0f, 10.0f, 2.0f, curve), 5.0f);
    EXPECT_EQ(EasingFunctions::CustomCurve(10.0f, 0.0f, 2.0f, curve), 5.0f);
    // The key at -1 holds 3, so reading the curve before clamping would give 30 instead of 0.
    AnimationCurve before{{-1.0f, 3.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    EXPECT_EQ(EasingFunctions::CustomCurve(0.0f, 10.0f, -1.0f, before), 0.0f);
}

TEST(EasingFunctions, AnimationCurveFunctionOwnsItsCurve) {
    // Declared outside the block so that it outlives the curve it was made from; a function that
    // kept a reference would read a dead object below.
    game::EasingFunction f;
    {
        AnimationCurve curve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        f = EasingFunctions::AnimationCurveFunction(curve);
        curve.AddKey(0.5f, 7.0f);  // later edits of the caller's curve do not leak in
    }
    // Halfway along the straight line is 2 + 4 * 0.5 = 4. Had the added key reached the function,
    // it would give 2 + 4 * 7 = 30.
    EXPECT_NEAR(f(2.0f, 6.0f, 0.5f), 4.0f, 1e-5f);
    EXPECT_EQ(f(2.0f, 6.0f, 1.5f), 6.0f);
    EXPECT_EQ(f(2.0f, 6.0f, -3.0f), 2.0f);
}

// Values inside the curve, worked out by hand from each formula (from 0 to 1), so that a wrong
// exponent, constant or half-way split shows even where the families still agree with each other.
TEST(EasingFunctions, MiddleValuesMatchTheFormulas) {
    struct Case {
        const char* name;
        Formula formula;
        float at[3];  // at t = 0.25, 0.5, 0.75
    };
    // Each row can be redone by hand: CubicOut at 0.25 is 1 - 0.75^3 = 0.578125, and
    // QuadraticInOut there is 2 * 0.25^2 = 0.125. Change a number only when the formula is meant
    // to change.
    const Case cases[] = {
        {"QuadraticIn", &EasingFunctions::QuadraticIn, {0.0625f, 0.25f, 0.5625f}},
        {"QuadraticOut", &EasingFunctions::QuadraticOut, {0.4375f, 0.75f, 0.9375f}},
        {"QuadraticInOut", &EasingFunctions::QuadraticInOut, {0.125f, 0.5f, 0.875f}},
        {"CubicIn", &EasingFunctions::CubicIn, {0.015625f, 0.125f, 0.421875f}},
        {"CubicOut", &EasingFunctions::CubicOut, {0.578125f, 0.875f, 0.984375f}},
        {"CubicInOut", &EasingFunctions::CubicInOut, {0.0625f, 0.5f, 0.9375f}},
        {"QuarticIn", &EasingFunctions::QuarticIn, {0.00390625f, 0.0625f, 0.31640625f}},
        {"QuarticOut", &EasingFunctions::QuarticOut, {0.68359375f, 0.9375f, 0.99609375f}},
        {"QuarticInOut", &EasingFunctions::QuarticInOut, {0.03125f, 0.5f, 0.96875f}},
        {"QuinticIn", &EasingFunctions::QuinticIn, {0.0009765625f, 0.03125f, 0.2373047f}},
        {"QuinticOut", &EasingFunctions::QuinticOut, {0.7626953f, 0.96875f, 0.9990234f}},
        {"QuinticInOut", &EasingFunctions::QuinticInOut, {0.015625f, 0.5f, 0.984375f}},
        // 1 - cos(pi/8), 1 - cos(pi/4), 1 - cos(3pi/8)
        {"SinusoidalIn", &EasingFunctions::SinusoidalIn, {0.07612047f, 0.2928932f, 0.6173166f}},
        {"SinusoidalOut", &EasingFunctions::SinusoidalOut, {0.3826834f, 0.7071068f, 0.9238795f}},
        {"SinusoidalInOut", &EasingFunctions::SinusoidalInOut, {0.1464466f, 0.5f, 0.8535534f}},
        // 2^-7.5, 2^-5, 2^-2.5
        {"ExponentialIn", &EasingFunctions::ExponentialIn, {0.005524272f, 0.03125f, 0.1767767f}},
        {"ExponentialOut", &EasingFunctions::ExponentialOut, {0.8232233f, 0.96875f, 0.9944757f}},
        {"ExponentialInOut", &EasingFunctions::ExponentialInOut, {0.015625f, 0.5f, 0.984375f}},
        // 1 - sqrt(15)/4, 1 - sqrt(3)/2, 1 - sqrt(7)/4
        {"CircularIn", &EasingFunctions::CircularIn, {0.03175416f, 0.1339746f, 0.3385622f}},
        {"CircularOut", &EasingFunctions::CircularOut, {0.6614378f, 0.8660254f, 0.9682458f}},
        {"CircularInOut", &EasingFunctions::CircularInOut, {0.0669873f, 0.5f, 0.9330127f}},
        // 2^(10u) and 2^(-10c) times a sine that lands on 0, +-1 or +-1/sqrt(2) at these points
        {"ElasticIn", &EasingFunctions::ElasticIn, {0.00390625f, 0.0f, -0.125f}},
        {"ElasticOut", &EasingFunctions::ElasticOut, {1.125f, 1.0f, 0.99609375f}},
        {"ElasticInOut", &EasingFunctions::ElasticInOut, {0.0f, 0.5f, 1.0f}},
        // 7.5625 (0.25 - 0.54545456)^2 + 0.75 at 0.25 and so on through the bounce steps
        {"BounceOut", &EasingFunctions::BounceOut, {0.47265625f, 0.765625f, 0.97265625f}},
        {"BounceIn", &EasingFunctions::BounceIn, {0.02734375f, 0.234375f, 0.52734375f}},
        {"BounceInOut", &EasingFunctions::BounceInOut, {0.1171875f, 0.5f, 0.8828125f}},
        {"BackIn", &EasingFunctions::BackIn, {-0.06413656f, -0.0876975f, 0.1825903f}},
        {"BackOut", &EasingFunctions::BackOut, {0.8174097f, 1.087697f, 1.064137f}},
        {"BackInOut", &EasingFunctions::BackInOut, {-0.09968184f, 0.5f, 1.099682f}},
    };
    // The order must match the three columns of Case::at, which the loop reads with the same
    // index.
    const float ts[] = {0.25f, 0.5f, 0.75f};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(ts[i]));
            // The second check multiplies the factor by a span of 8, and any rounding error with
            // it, which is why its tolerance is ten times wider.
            EXPECT_NEAR(c.formula(0.0f, 1.0f, ts[i]), c.at[i], 2e-6f);
            // Another span scales the same factor: from + (to - from) x factor.
            EXPECT_NEAR(c.formula(2.0f, -6.0f, ts[i]), 2.0f - 8.0f * c.at[i], 2e-5f);
        }
    }
    // Linear has no row in the table, so it is checked here: 2 - 8 * 0.25 = 0.
    EXPECT_NEAR(EasingFunctions::Linear(2.0f, -6.0f, 0.25f), 0.0f, 1e-6f);
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves) {
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    // The tangents of 4 and -4 must have no effect: with one key there is no segment to shape, so
    // its value holds at any time.
    AnimationCurve one{{2.0f, 3.5f, 4.0f, -4.0f}};
    for (float t : {-10.0f, 2.0f, 2.5f, 100.0f}) EXPECT_EQ(one.Evaluate(t), 3.5f);
}

TEST(AnimationCurve, PassesThroughKeysAndHoldsTheEnds) {
    // A key lists time, value, in-tangent and out-tangent. The middle key has -1 and 3, so
    // swapping the two tangents would show in the slope checks.
    AnimationCurve c{{0.0f, 1.0f, 0.0f, 2.0f}, {1.0f, 4.0f, -1.0f, 3.0f}, {3.0f, -2.0f, 0.5f, 0.0f}};
    EXPECT_EQ(c.Evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 4.0f);
    EXPECT_EQ(c.Evaluate(3.0f), -2.0f);
    EXPECT_EQ(c.Evaluate(-5.0f), 1.0f);
    EXPECT_EQ(c.Evaluate(9.0f), -2.0f);
    // NaN compares false with any number, so a range check can let it slip through to the segment
    // search; the first key's value is expected instead.
    EXPECT_EQ(c.Evaluate(std::nanf("")), 1.0f);

    // The slopes at the keys follow the tangents: out-tangent leaving, in-tangent arriving.
    const float h = 1e-3f;
    // A difference over h is only close to the slope, because the curve bends. For a cubic Hermite
    // segment with these numbers the second derivative at the first key is 12, which puts the
    // estimate off by about 12 * h / 2 = 0.006.
    EXPECT_NEAR((c.Evaluate(h) - c.Evaluate(0.0f)) / h, 2.0f, 1e-2f);
    EXPECT_NEAR((c.Evaluate(1.0f) - c.Evaluate(1.0f - h)) / h, -1.0f, 2e-2f);
    EXPECT_NEAR((c.Evaluate(1.0f + h) - c.Evaluate(1.0f)) / h, 3.0f, 2e-2f);
    EXPECT_NEAR((c.Evaluate(3.0f) - c.Evaluate(3.0f - h)) / h, 0.5f, 2e-2f);
}

TEST(AnimationCurve, LinearAndEaseInOutShapes) {
    AnimationCurve line = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    // The line lasts 2 units of time, not 1, so tangents that are not scaled by the segment's
    // length would bend it away from 2t.
    for (float t : {0.25f, 0.5f, 1.0f, 1.5f, 1.9f}) EXPECT_NEAR(line.Evaluate(t), 2.0f * t, 1e-5f);

    AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    // 3 * 0.25^2 - 2 * 0.25^3 = 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);  // smoothstep
    EXPECT_LT(ease.Evaluate(0.01f), 0.001f);             // starts flat
    EXPECT_GT(ease.Evaluate(0.99f), 0.999f);             // ends flat

    // Both ends at one time: the start value everywhere rather than a division by zero.
    AnimationCurve point = AnimationCurve::Linear(1.0f, 2.0f, 1.0f, 5.0f);
    // The second end is dropped, so one key is left and its value 2 holds on both sides of time 1.
    EXPECT_EQ(point.Length(), 1u);
    EXPECT_EQ(point.Evaluate(0.0f), 2.0f);
    EXPECT_EQ(point.Evaluate(7.0f), 2.0f);
}

TEST(AnimationCurve, AddKeySortsAndRefusesTakenTimes) {
    // Has to exist before the refused calls, since their log lines are counted below.
    engine::LogCapture log;
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(1.0f, 10.0f), 0);
    // The return value is the index where the key ended up. Time 0 goes in front of time 1, so it
    // is 0 again, and the earlier key moves to index 1.
    EXPECT_EQ(c.AddKey(0.0f, 0.0f), 0);
    EXPECT_EQ(c.AddKey(0.5f, 2.0f), 1);
    // A taken time is refused, not overwritten: the key at 0.5 still holds 2 below, not 99.
    EXPECT_EQ(c.AddKey(0.5f, 99.0f), -1);
    EXPECT_EQ(c.AddKey(std::nanf(""), 1.0f), -1);
    // One line for each refused key, the duplicate time and the NaN; the three accepted keys log
    // nothing.
    EXPECT_EQ(log.Count("AnimationCurve"), 2);
    ASSERT_EQ(c.Length(), 3u);
    EXPECT_EQ(c.Keys()[0].time, 0.0f);
    EXPECT_EQ(c.Keys()[1].value, 2.0f);
    EXPECT_EQ(c.Keys()[2].time, 1.0f);
    EXPECT_EQ(c.Evaluate(0.5f), 2.0f);

    // Keys given out of order to the constructor are sorted the same way.
    AnimationCurve given{{1.0f, 10.0f}, {0.0f, 0.0f}, {0.5f, 2.0f}};
    EXPECT_EQ(given, c);
}
