/*
 * Checks animation clips in two stages: first as plain data sampled at chosen times, then played
 * by Animation and Animator components on objects of the test harness. The clip tests cover key
 * order, easing, wrapping and the fall built by TipOver. The scene tests move time on either with
 * Frames, which runs the engine, or with Advance, which gives the component an exact step when a
 * moment inside the clip matters. Their results are read from the object's transform, from a
 * component that counts calls, and from the harness's log.
 */
#include <algorithm>
#include <cmath>

#include "tests/harness/Harness.h"

#include "engine/render/Animation.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(AnimationClip, SamplesBetweenKeysAndHoldsBeyondThem) {
    AnimationClip clip("Move", WrapMode::Once);
    clip.PositionKey(0, {0, 0, 0}).PositionKey(2, {4, 0, 0}).PositionKey(1, {0, 2, 0});  // keys sorted on insert
    const TransformTrack& t = clip.tracks[0];
    struct Case {
        float time;
        Vector3 expected;
    };
    // Time 0.5 is halfway from (0, 0, 0) to (0, 2, 0), which gives (0, 1, 0). Time 1.5 is halfway
    // from (0, 2, 0) to (4, 0, 0), which gives (2, 1, 0). Times -1 and 9 hold the first and the
    // last key.
    for (const Case& c : {Case{-1, {0, 0, 0}}, Case{0.5f, {0, 1, 0}}, Case{1.5f, {2, 1, 0}}, Case{2, {4, 0, 0}}, Case{9, {4, 0, 0}}}) {
        Vector3 v;
        ASSERT_TRUE(clip.SamplePosition(t, c.time, v));
        ExpectNear(v, c.expected);
    }
    Quaternion q;
    // A false result tells the caller that q holds no sample, so a clip that only moves an object
    // does not also reset its rotation.
    EXPECT_FALSE(clip.SampleRotation(t, 0.5f, q)) << "a channel without keys is left alone";
    EXPECT_FLOAT_EQ(clip.Length(), 2.0f);
}

TEST(AnimationClip, SmoothKeysEaseInAndOut) {
    AnimationClip clip("Ease", WrapMode::Once);
    clip.interpolation = KeyInterpolation::Smooth;
    clip.ScaleKey(0, {1, 1, 1}).ScaleKey(1, {2, 2, 2});
    Vector3 early, mid;
    // A straight line from 1 to 2 would give 1.1 at time 0.1, so a smaller value shows the slow
    // start. At the middle the curve meets the line again, at 1.5.
    clip.SampleScale(clip.tracks[0], 0.1f, early);
    clip.SampleScale(clip.tracks[0], 0.5f, mid);
    EXPECT_LT(early.x, 1.1f);
    EXPECT_NEAR(mid.x, 1.5f, 1e-5f);
}

TEST(AnimationClip, WrapModesMapPlayingTimeToClipTime) {
    AnimationClip clip("W", WrapMode::Once);
    // Only the key times matter here: they make the clip 2 seconds long.
    clip.PositionKey(0, {}).PositionKey(2, {});
    struct Case {
        WrapMode mode;
        float t, expected;
    };
    // Once stops 3 at the end, 2. Loop takes whole passes off, so 3 gives 1, and 4 gives 0 rather
    // than 2. PingPong repeats every 4 seconds: 3 is one second into the way back and gives 1, 5
    // is one second into the next round and gives 1, and 1.5 is still on the way out.
    for (const Case& c : {Case{WrapMode::Once, 3, 2}, Case{WrapMode::Loop, 3, 1}, Case{WrapMode::Loop, 4, 0}, Case{WrapMode::PingPong, 3, 1},
                          Case{WrapMode::PingPong, 5, 1}, Case{WrapMode::PingPong, 1.5f, 1.5f}}) {
        clip.wrapMode = c.mode;
        EXPECT_FLOAT_EQ(clip.WrapTime(c.t), c.expected) << static_cast<int>(c.mode) << " at " << c.t;
    }
}

class Animations : public harness::EngineTest {};

TEST_F(Animations, AFigureTipsOverByNameAndStaysDown) {
    GameObject& figure = Make("FootballUnit");
    Animation& anim = figure.AddComponent<Animation>();
    anim.playAutomatically = false;
    anim.AddClip(AnimationClip::TipOver("ObstacleAnim", {-90, 0, 0}, 0.6f));
    Frames(2);
    EXPECT_FALSE(anim.IsPlaying());
    ASSERT_TRUE(anim.Play("ObstacleAnim"));
    EXPECT_TRUE(anim.IsPlaying("ObstacleAnim"));
    Frames(60);
    EXPECT_FALSE(anim.IsPlaying());
    // A quarter turn about x lays the up vector in the horizontal plane, so its y goes from 1 to
    // 0.
    EXPECT_NEAR(figure.GetTransform().Up().y, 0.0f, 1e-3f) << "lying flat";
    // Its rotation about x reads as tipped (the wall player's check).
    EXPECT_GT(figure.GetTransform().EulerAngles().x, 0.1f);
}

// A knocked figure topples faster and faster, lands a few degrees past flat and settles back
// within the last 0.15 s, rather than swinging down at one speed like a board.
TEST(TipOverShape, FallsFasterThenOvershootsAndSettlesFlat) {
    const auto clip = AnimationClip::TipOver("ObstacleAnim", {90, 0, 0}, 0.5f);
    ASSERT_EQ(clip->tracks.size(), 1u);
    // The w of a unit quaternion is the cosine of half its angle, so twice the arc cosine is the
    // whole turn about whatever axis: w = 0.7071 gives 90 degrees. The absolute value is taken
    // because q and -q are the same rotation, and the min keeps a w rounded above 1 from turning
    // into NaN.
    auto angleAt = [&](float t) {
        Quaternion q;
        EXPECT_TRUE(clip->SampleRotation(clip->tracks[0], t, q));
        return 2.0f * std::acos(std::min(1.0f, std::fabs(q.w))) * Mathf::Rad2Deg;
    };
    EXPECT_NEAR(clip->Length(), 0.5f, 1e-6f);
    EXPECT_NEAR(angleAt(0.0f), 0.0f, 1e-3f);
    EXPECT_LT(angleAt(0.175f), 30.0f) << "slow at first";
    float peak = 0, peakTime = 0, last = 0;
    // The small margin on the limit keeps the last sample, at 0.5, when the added steps round
    // slightly above it.
    for (float t = 0; t <= 0.5f + 1e-6f; t += 0.005f) {
        const float a = angleAt(t);
        if (a > peak) peak = a, peakTime = t;
        if (t < peakTime + 1e-6f) {
            EXPECT_GE(a, last - 1e-3f) << "falls without pausing, at " << t;
        }
        last = a;
    }
    EXPECT_GT(peak, 93.0f);
    EXPECT_LT(peak, 100.0f);
    EXPECT_GE(peakTime, 0.5f - 0.15f);
    EXPECT_LT(peakTime, 0.5f);
    EXPECT_NEAR(angleAt(0.5f), 90.0f, 1e-2f);
    // Past the peak it comes back under flat before it rests there: a bounce, not a slide.
    float lowest = 180;
    for (float t = peakTime; t <= 0.5f; t += 0.005f) lowest = std::min(lowest, angleAt(t));
    EXPECT_LT(lowest, 90.0f);
    EXPECT_GT(lowest, 85.0f);
}

TEST_F(Animations, PlayingAnUnknownClipIsALogLine) {
    Animation& anim = Make("Unit").AddComponent<Animation>();
    EXPECT_FALSE(anim.Play("Nope"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no clip 'Nope'"));
}

TEST_F(Animations, AnAnimatorPulsesWhileEnabledAndLeavesThePoseWhenSwitchedOff) {
    GameObject& button = Make("DoubleButton");
    Animator& pulse = button.AddComponent<Animator>();
    pulse.AddClip(AnimationClip::Pulse("Attention", 1.0f, 0.1f));
    float biggest = 0;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        biggest = std::max(biggest, button.GetTransform().LocalScale().x);
    }
    EXPECT_NEAR(biggest, 1.1f, 0.01f);
    EXPECT_TRUE(pulse.IsPlaying()) << "a looping state never ends";
    pulse.SetEnabled(false);
    const Vector3 held = button.GetTransform().LocalScale();
    Frames(20);
    EXPECT_EQ(button.GetTransform().LocalScale(), held);
    // Switched on again, it starts over from its first key.
    pulse.SetEnabled(true);
    // No frame runs between switching on and this check, so enabling must itself apply the first
    // key.
    ExpectNear(button.GetTransform().LocalScale(), Vector3::One());
    EXPECT_TRUE(pulse.IsPlaying("Attention"));
}

TEST_F(Animations, UnscaledAnimationsRunWhileTheGameIsPaused) {
    GameObject& button = Make("Panel");
    Animator& pulse = button.AddComponent<Animator>();
    pulse.useUnscaledTime = true;
    pulse.AddClip(AnimationClip::Pulse("Attention", 1.0f, 0.1f));
    // With the scale at 0 the scaled clock stands still, and only the unscaled one can move the
    // pulse.
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_GT(button.GetTransform().LocalScale().x, 1.05f);
}

class Resetter : public Component {
public:
    int calls = 0;
    void ChangeAnimState() { ++calls; }
    const OperationTable& Operations() const override {
        // Built once and shared by every Resetter. The name given here is the one a clip event
        // uses to find the method.
        static const OperationTable table = OperationTable{}.Add("ChangeAnimState", &Resetter::ChangeAnimState);
        return table;
    }
};

TEST_F(Animations, EventsCallTheNamedOperationOncePerPass) {
    GameObject& unit = Make("Unit");
    Resetter& r = unit.AddComponent<Resetter>();
    Animation& anim = unit.AddComponent<Animation>();
    auto clip = std::make_shared<AnimationClip>("Loop", WrapMode::Loop);
    clip->PositionKey(0, {}).PositionKey(1, {1, 0, 0}).Event(0.5f, "ChangeAnimState").Event(0.75f, "Missing");
    anim.AddClip(clip);
    anim.Play("Loop");
    anim.Advance(0.4f);
    EXPECT_EQ(r.calls, 0);
    anim.Advance(0.2f);
    EXPECT_EQ(r.calls, 1);
    // This step goes from 0.6 to 2.6 and passes the event at 1.5 and at 2.5, so one long step has
    // to fire it twice and bring the count from 1 to 3.
    anim.Advance(2.0f);  // two more loops pass 0.5
    EXPECT_EQ(r.calls, 3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Missing'"));
}

TEST_F(Animations, TracksReachChildrenByPath) {
    GameObject& root = Make("Keeper");
    GameObject& arm = Make("Arm", &root.GetTransform());
    Make("Hand", &arm.GetTransform());
    Animation& anim = root.AddComponent<Animation>();
    anim.playAutomatically = false;
    auto clip = std::make_shared<AnimationClip>("Wave", WrapMode::Once);
    // The last argument is a path from the animated object. No child is called Leg, and that track
    // must not stop the Arm/Hand one from moving.
    clip->PositionKey(0, {0, 0, 0}, "Arm/Hand").PositionKey(1, {0, 1, 0}, "Arm/Hand").PositionKey(1, {0, 1, 0}, "Leg");
    anim.AddClip(clip);
    anim.Play("Wave");
    anim.Advance(0.5f);
    ExpectNear(root.FindChild("Arm/Hand")->GetTransform().LocalPosition(), {0, 0.5f, 0});
    EXPECT_EQ(log.Count("has no child 'Leg'"), 1);
}

}  // namespace
