// Poses in the game's axes (x right, y up, z forward; Euler z, then x, then y) and the hierarchy.
#include <functional>

#include "tests/harness/Harness.h"

using namespace engine;

namespace {

// Compares each component by its own absolute difference, not by the distance between the points.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public harness::EngineTest {};

// Each case gives the three axes expected after one Euler rotation. The last case tells the order
// apart: pitch first turns forward to -y, which the yaw about y then leaves alone, while yaw first
// would have left forward on +x for the pitch.
TEST_F(TransformTest, EulerAnglesTurnTheAxesAsTheGameReadsThem) {
    struct Case {
        Vector3 euler;
        Vector3 forward, right, up;
    } cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},    // yaw right: forward points along +x
        {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},    // pitch down: forward points down
        {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},    // roll
        {{90, 90, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},  // x first, then y
    };
    for (const Case& c : cases) {
        Transform& t = Make("t").GetTransform();
        t.SetEulerAngles(c.euler);
        SCOPED_TRACE(ToString(c.euler));
        ExpectNear(t.Forward(), c.forward);
        ExpectNear(t.Right(), c.right);
        ExpectNear(t.Up(), c.up);
    }
}

// Angles come back between 0 and 360, so 350 must not return as -10. The pitches stay clear of 90
// degrees, where yaw and roll turn about the same axis and cannot be told apart. The tolerance is
// wider than elsewhere because these are degrees that went through a quaternion.
TEST_F(TransformTest, EulerAnglesReadBackInDegrees) {
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{350, 45, 5}, Vector3{0, 270, 0}, Vector3{80, 0, 300}}) {
        Vector3 back = Quaternion::Euler(e).EulerAngles();
        SCOPED_TRACE(ToString(e));
        ExpectNear(back, e, 1e-2f);
    }
}

TEST_F(TransformTest, ChildPoseFollowsItsParent) {
    Transform& parent = Make("parent").GetTransform();
    Transform& child = Make("child", &parent).GetTransform();
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
    // The parent's scale makes the local (0, 0, 1) into (0, 0, 2), its yaw turns that to (2, 0,
    // 0), and its position brings it to x = 12.
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.Forward(), {1, 0, 0});
    ExpectNear(child.LossyScale(), {2, 2, 2});
    child.SetPosition({10, 0, -4});
    // The child is 4 units along world -z from the parent; divided by the parent's scale of 2 that
    // leaves 2.
    ExpectNear(child.LocalPosition(), {2, 0, 0});  // world -z is the parent's local +x
    ExpectNear(child.InverseTransformPoint(child.TransformPoint({1, 2, 3})), {1, 2, 3});
    ExpectNear(parent.LocalToWorldMatrix().MultiplyPoint({0, 0, 1}), {12, 0, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    Transform& a = Make("a").GetTransform();
    a.SetPosition({5, 0, 0});
    Transform& b = Make("b").GetTransform();
    b.SetPosition({1, 1, 1});
    // With true the world position stays and the local one is worked out anew: 1 - 5 = -4 on x.
    b.SetParent(&a, true);
    ExpectNear(b.Position(), {1, 1, 1});
    ExpectNear(b.LocalPosition(), {-4, 1, 1});
    Transform& c = Make("c").GetTransform();
    c.SetLocalPosition({1, 1, 1});
    // With false the local position stays, so the object jumps by the parent's offset: 5 + 1 = 6
    // on x.
    c.SetParent(&a, false);
    ExpectNear(c.Position(), {6, 1, 1});
    c.SetParent(nullptr, true);
    ExpectNear(c.Position(), {6, 1, 1});
    // No cycles.
    a.SetParent(&b);
    // b already hangs under a, so the call is refused with an error and a stays a root.
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot become a child"));
}

// World poses are cached; every change above an object must reach it. After each change the
// cached pose of a grandchild is checked against the chain of local matrices, which is computed
// afresh.
TEST_F(TransformTest, ACachedWorldPoseFollowsEveryChangeAboveIt) {
    Transform& top = Make("top").GetTransform();
    Transform& middle = Make("middle", &top).GetTransform();
    Transform& leaf = Make("leaf", &middle).GetTransform();
    Transform& other = Make("other").GetTransform();
    other.SetPosition({-3, 2, 7});
    other.SetEulerAngles({0, 30, 0});
    leaf.SetLocalPosition({0, 0, 1});
    // The steps build on each other: each starts from the hierarchy and poses the earlier ones
    // left, so their order is part of the test. The lambdas capture by reference and act on the
    // four transforms above.
    struct Step {
        const char* change;
        std::function<void()> apply;
    } steps[] = {
        {"read before any change", [] {}},
        {"top moves", [&] { top.SetPosition({10, 0, 0}); }},
        {"top turns", [&] { top.SetEulerAngles({0, 90, 0}); }},
        {"top scales", [&] { top.SetLocalScale({2, 2, 2}); }},
        {"middle moves locally", [&] { middle.SetLocalPosition({0, 1, 0}); }},
        {"middle turns about itself", [&] { middle.Rotate({0, 0, 45}); }},
        {"middle turns in world axes", [&] { middle.Rotate({0, 1, 0}, 30, Space::World); }},
        {"middle moves under another parent, keeping its world pose", [&] { middle.SetParent(&other, true); }},
        {"the new parent moves", [&] { other.Translate({0, 0, 5}); }},
        {"middle moves back under top, keeping its local pose", [&] { middle.SetParent(&top, false); }},
        {"the old parent moves and no longer matters", [&] { other.SetPosition({100, 0, 0}); }},
        {"middle becomes a root", [&] { middle.SetParent(nullptr, true); }},
        {"top moves and no longer matters", [&] { top.SetPosition({-50, 0, 0}); }},
        {"leaf turns to look at a point", [&] { leaf.LookAt({0, 10, 0}); }},
    };
    // The reads after a step also fill the cache again, so the next step always has a stored pose
    // to make stale. That is why the first step changes nothing.
    for (const Step& step : steps) {
        step.apply();
        SCOPED_TRACE(step.change);
        const Matrix4x4 m = leaf.LocalToWorldMatrix();
        // The matrix moves the local origin to the object's world position.
        ExpectNear(leaf.Position(), m.MultiplyPoint({0, 0, 0}));
        // Directions leave the translation out, and normalizing removes the scale.
        ExpectNear(leaf.Forward(), m.MultiplyVector({0, 0, 1}).Normalized());
        ExpectNear(leaf.Up(), m.MultiplyVector({0, 1, 0}).Normalized());
        // Only lengths are compared, as a rotation does not change them: with a uniform scale of 2
        // both sides are 2 times the length of (1, 1, 1). The factor One merely turns each number
        // into a vector for ExpectNear.
        ExpectNear(leaf.LossyScale().Magnitude() * Vector3::One(), m.MultiplyVector({1, 1, 1}).Magnitude() * Vector3::One());
    }
}

TEST_F(TransformTest, TranslateAndRotateInOwnOrWorldAxes) {
    Transform& t = Make("t").GetTransform();
    t.SetEulerAngles({0, 90, 0});
    // After the yaw of 90 the object's own +z is world +x, so the same vector moves it along x
    // here and along z in the next call.
    t.Translate({0, 0, 1}, Space::Self);
    ExpectNear(t.Position(), {1, 0, 0});
    t.Translate({0, 0, 1}, Space::World);
    ExpectNear(t.Position(), {1, 0, 1});
    t.Rotate({0, 0, 90}, Space::Self);  // roll about its own forward (+x now)
    ExpectNear(t.Forward(), {1, 0, 0});
    // The roll takes up to where the object's left was, and with right at -z that is world +z.
    ExpectNear(t.Up(), {0, 0, 1});
    t.SetRotation(Quaternion::Identity());
    t.Rotate(Vector3::Up(), 90, Space::World);
    ExpectNear(t.Forward(), {1, 0, 0});
    // LookAt takes a point and not a direction, hence the object's own position is added.
    t.LookAt(t.Position() + Vector3{0, 0, -1});
    ExpectNear(t.Forward(), {0, 0, -1});
}

TEST_F(TransformTest, ChildrenByNameIndexAndPath) {
    GameObject& canvas = Make("Canvas");
    GameObject& pause = Make("Pause", &canvas.GetTransform());
    GameObject& resume = Make("Resume", &pause.GetTransform());
    Make("Menu", &pause.GetTransform());
    pause.SetActive(false);
    EXPECT_EQ(canvas.FindChild("Pause/Resume"), &resume) << "inactive children count for a child search";
    EXPECT_EQ(pause.GetChild(1)->name, "Menu");
    // An index past the last child gives null and a log entry, not a crash.
    EXPECT_EQ(pause.GetChild(5), nullptr);
    EXPECT_TRUE(log.Contains("no child number 5"));
    EXPECT_EQ(GameObject::Find("Resume"), nullptr) << "a scene search finds active objects only";
    pause.SetActive(true);
    EXPECT_EQ(GameObject::Find("Resume"), &resume);
    EXPECT_EQ(GameObject::Find("Canvas/Pause/Resume"), &resume);
    EXPECT_EQ(resume.GetTransform().Path(), "Canvas/Pause/Resume");
    // Moving Resume to index 1 shifts Menu down to index 0.
    resume.GetTransform().SetSiblingIndex(1);
    EXPECT_EQ(pause.GetChild(0)->name, "Menu");
}

TEST_F(TransformTest, ComponentsByTypeInObjectsChildrenAndScenes) {
    struct A : Component {};
    // The derived type lets the lookups below show that asking for a base type also finds
    // components of types derived from it.
    struct B : A {};
    GameObject& root = Make("root");
    GameObject& kid = Make("kid", &root.GetTransform());
    B& b = kid.AddComponent<B>();
    A& a = root.AddComponent<A>();
    EXPECT_EQ(root.GetComponent<A>(), &a);
    EXPECT_EQ(root.GetComponent<B>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<B>(), &b);
    // The object itself counts among its children here: one component on root and one on kid.
    EXPECT_EQ(root.GetComponentsInChildren<A>().size(), 2u);
    // The search upwards starts at the object itself, so kid's own component wins over the one on
    // root.
    EXPECT_EQ(kid.GetComponentInParent<A>(), &b);
    EXPECT_EQ(GameObject::FindObjectOfType<B>(), &b);
    kid.SetActive(false);
    EXPECT_EQ(GameObject::FindObjectOfType<B>(), nullptr);
    // The argument true takes inactive objects into the search.
    EXPECT_EQ(GameObject::FindObjectOfType<B>(true), &b);
    root.tag = "Ground";
    EXPECT_EQ(GameObject::FindWithTag("Ground"), &root);
}

// --- random ---

TEST(RandomTest, ASeedGivesTheSameSequence) {
    // Even turns draw an integer and odd turns a float, so one comparison shows that both kinds
    // follow the seed.
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 20; ++i) v.push_back(i % 2 ? Random::Value() : static_cast<float>(Random::Range(0, 1000)));
        return v;
    };
    Random::InitState(42);
    auto a = draw();
    Random::InitState(42);
    EXPECT_EQ(a, draw());
    Random::InitState(43);
    EXPECT_NE(a, draw());
}

TEST(RandomTest, IntegerRangesExcludeTheTopFloatRangesIncludeBothEnds) {
    Random::InitState(7);
    bool sawLow = false, sawHigh = false;
    // Three values over 5000 draws make missing 1 or 3 practically impossible, and the fixed seed
    // makes each run draw the same numbers.
    for (int i = 0; i < 5000; ++i) {
        int v = Random::Range(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 4);
        sawLow |= v == 1;
        sawHigh |= v == 3;
        float f = Random::Range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
        float u = Random::Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives its lower bound, although the top is otherwise excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
    for (int i = 0; i < 100; ++i) {
        int v = Random::Range(5, 2);  // reversed: (2, 5]
        ASSERT_GT(v, 2);
        ASSERT_LE(v, 5);
    }
}

// --- time and the fixed step ---

class StepCounter : public Component {
public:
    int steps = 0;
    float stepDelta = 0;
    void OnFixedUpdate() override {
        ++steps;
        // Inside a fixed step DeltaTime reads the step's length and not the frame's, which the
        // test below checks as 0.02.
        stepDelta = Time::DeltaTime();
    }
};

TEST_F(TransformTest, FixedStepsFollowScaledTimeWithACap) {
    auto& c = Make("c").AddComponent<StepCounter>();
    Frames(1);
    // Drops whatever steps the first frame ran, so that only the next second is counted.
    c.steps = 0;
    Frames(60);  // one second at 1/60: fifty 0.02 s steps
    // One step either way is allowed, because time left over from a frame is carried to the next.
    EXPECT_NEAR(c.steps, 50, 1);
    EXPECT_FLOAT_EQ(c.stepDelta, 0.02f);
    Time::SetTimeScale(0.0f);
    c.steps = 0;
    Frames(30);
    EXPECT_EQ(c.steps, 0);
    Time::SetTimeScale(1.0f);
    // One second would need 1 / 0.02 = 50 steps without the cap.
    Frames(1, 1.0f);  // a long frame runs at most the cap
    EXPECT_EQ(c.steps, engine.maxFixedStepsPerFrame);
    Time::SetTimeScale(-1.0f);
    // A refused scale leaves the previous one in force.
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Time scale -1.000000 refused"));
}

}  // namespace
