// Contact and trigger reports: once per touch, to both sides, after the step, and never about
// an object that has left the world.
#include "tests/physics/PhysicsTest.h"

namespace physics_test {
namespace {

class ContactTest : public PhysicsTest {};

TEST_F(ContactTest, BallRestingOnGroundGetsOneEnterReportOnBothSides) {
    GameObject& ground = Box("Pitch", {0, -0.5f, 0}, {20, 1, 20}, "Ground");
    auto& groundHears = ground.AddComponent<Reporter>();
    GameObject& ball = Ball("Ball", {0, 1.0f, 0});
    auto& ballHears = ball.AddComponent<Reporter>();

    Steps(200);  // four seconds: fall, settle, rest

    ASSERT_EQ(ballHears.collisions.size(), 1u);
    ASSERT_EQ(groundHears.collisions.size(), 1u);
    const Collision& c = ballHears.collisions[0];
    EXPECT_EQ(c.gameObject, &ground);
    EXPECT_TRUE(c.gameObject->CompareTag("Ground"));
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.thisCollider, ball.GetComponent<SphereCollider>());
    EXPECT_NEAR(c.contact.normal.y, 1.0f, 1e-3f);  // from the ground toward the ball
    EXPECT_NEAR(c.contact.point.y, 0.0f, 0.02f);
    // Fell about one metre: the ground comes at the ball at roughly 4 m/s.
    EXPECT_GT(c.relativeVelocity.y, 3.5f);
    EXPECT_LT(c.relativeVelocity.y, 5.0f);
    const Collision& g = groundHears.collisions[0];
    EXPECT_EQ(g.gameObject, &ball);
    EXPECT_EQ(g.rigidbody, ball.GetComponent<Rigidbody>());
    EXPECT_NEAR(g.contact.normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(g.relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);

    EXPECT_NEAR(ball.GetTransform().Position().y, 0.11f, 0.01f);
    EXPECT_TRUE(ball.GetComponent<Rigidbody>()->IsSleeping());
}

TEST_F(ContactTest, BounceAfterLeavingTheGroundIsANewTouch) {
    Box("Pitch", {0, -0.5f, 0}, {20, 1, 20}, "Ground");
    GameObject& ball = Ball("Ball", {0, 0.111f, 0});
    auto& hears = ball.AddComponent<Reporter>();
    Steps(5);
    ASSERT_EQ(hears.collisions.size(), 1u);
    ball.GetComponent<Rigidbody>()->SetVelocity({0, 3, 0});  // up and back down
    Steps(60);
    EXPECT_EQ(hears.collisions.size(), 2u);
}

TEST_F(ContactTest, BallFlyingThroughTriggerGetsOneTriggerEnterAndKeepsItsVelocity) {
    GameObject& goal = Box("GoalTrigger", {0, 0, 2}, {2, 2, 1}, "GoalTrigger", true);
    auto& goalHears = goal.AddComponent<Reporter>();
    GameObject& ball = Ball("Ball", {0, 0, 0});
    auto& ballHears = ball.AddComponent<Reporter>();
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 10});

    Steps(50);  // through and far beyond

    EXPECT_EQ(ballHears.triggers, std::vector<std::string>{"GoalTrigger"});
    EXPECT_EQ(goalHears.triggers, std::vector<std::string>{"Ball"});
    EXPECT_TRUE(ballHears.collisions.empty());
    EXPECT_NEAR(rb->Velocity().z, 10.0f, 1e-4f);
    EXPECT_GT(ball.GetTransform().Position().z, 5.0f);
}

TEST_F(ContactTest, TriggerOnABodyFollowsItAndStaticTriggersIgnoreStaticColliders) {
    // A trigger box on the moving ball's own object, and a static trigger resting inside a
    // static wall: only the ball's entry into the wall is reported.
    GameObject& wall = Box("Wall", {0, 0, 3}, {4, 4, 0.5f});
    auto& wallHears = wall.AddComponent<Reporter>();
    GameObject& zone = Box("Zone", {0, 0, 3}, {1, 1, 1}, "Untagged", true);
    auto& zoneHears = zone.AddComponent<Reporter>();
    GameObject& ball = Ball("Ball", {0, 0, 0});
    auto& aura = ball.AddComponent<BoxCollider>();
    aura.size = {0.5f, 0.5f, 0.5f};
    aura.isTrigger = true;
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 4});

    Steps(60);

    EXPECT_EQ(wallHears.collisions.size(), 1u);  // the ball's sphere hits the wall
    // The aura entered the wall (a trigger pair) and the zone met the ball's sphere and aura.
    EXPECT_EQ(wallHears.triggers, std::vector<std::string>{"Ball"});
    EXPECT_FALSE(zoneHears.triggers.empty());
    for (const auto& name : zoneHears.triggers) EXPECT_EQ(name, "Ball");
    EXPECT_LT(ball.GetTransform().Position().z, 3.0f);  // the wall stopped it
}

TEST_F(ContactTest, ReportsComeInTheOrderOfTheCollidersAndAfterTheStep) {
    // Three boxes, all touched in the same step by one ball lying across them.
    GameObject& a = Box("A", {-0.3f, -0.5f, 0}, {0.3f, 1, 1});
    GameObject& b = Box("B", {0.0f, -0.5f, 0}, {0.3f, 1, 1});
    GameObject& c = Box("C", {0.3f, -0.5f, 0}, {0.3f, 1, 1});
    (void)a, (void)b, (void)c;
    GameObject& ball = Make("Ball");
    ball.GetTransform().SetPosition({0, 0.05f, 0});
    auto& cap = ball.AddComponent<CapsuleCollider>();
    cap.radius = 0.05f;
    cap.height = 1.0f;
    cap.direction = 0;
    ball.AddComponent<Rigidbody>();
    auto& hears = ball.AddComponent<Reporter>();
    // Each report comes after the step that found the touch, never inside its simulation.
    struct StepWatch : Component {
        std::vector<bool> inStep;
        void OnCollisionEnter(const Collision&) override { inStep.push_back(PhysicsWorld::Get()->InStep()); }
    };
    auto& watch = ball.AddComponent<StepWatch>();
    Steps(3);
    EXPECT_EQ(hears.hits, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(watch.inStep, (std::vector<bool>{false, false, false}));
}

// A component that takes its object out of the world in its first report.
// Counts live in the test: a destroyed object's components are gone after the frame.
struct LeaveOnReport : Component {
    bool destroy = true;
    int* heard = nullptr;
    void OnCollisionEnter(const Collision&) override {
        ++*heard;
        if (destroy)
            GameObject::Destroy(&GetGameObject());
        else
            GetGameObject().SetActive(false);
    }
};

class LeaveDuringReport : public ContactTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LeaveDuringReport, ObjectStopsReportingAndLeavesTheWorldAtOnce) {
    // The ball lands on two boxes in the same step; it leaves during the first report.
    GameObject& left = Box("Left", {-0.3f, -0.5f, 0}, {0.6f, 1, 1});
    GameObject& right = Box("Right", {0.3f, -0.5f, 0}, {0.6f, 1, 1});
    auto& leftHears = left.AddComponent<Reporter>();
    auto& rightHears = right.AddComponent<Reporter>();
    GameObject& ball = Ball("Ball", {0, 0.3f, 0});
    int heard = 0;
    auto& leaver = ball.AddComponent<LeaveOnReport>();
    leaver.destroy = GetParam();
    leaver.heard = &heard;
    // The component after the one that leaves hears nothing.
    struct After : Component {
        int* heard = nullptr;
        void OnCollisionEnter(const Collision&) override { ++*heard; }
    };
    int afterHeard = 0;
    ball.AddComponent<After>().heard = &afterHeard;
    PhysicsWorld::Get()->Sync();
    const int objectsBefore = PhysicsWorld::Get()->CollisionObjectCount();

    ASSERT_TRUE(engine.RunUntil([&] { return heard > 0; }, 100, kStep));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(afterHeard, 0);
    // Reports go in the order of the colliders: the older box heard of the touch before the
    // ball left; the touch of the other box, after it, is not reported to either side.
    EXPECT_EQ(leftHears.collisions.size(), 1u);
    EXPECT_TRUE(rightHears.collisions.empty());
    // Out of the world within the frame: rays miss it, the count of Bullet objects dropped.
    if (!GetParam()) {
        RaycastHit hit;
        EXPECT_FALSE(Physics::Raycast({0, 0.05f, -1}, {0, 0, 1}, 2.0f, hit) && hit.gameObject == &ball);
    }
    EXPECT_EQ(PhysicsWorld::Get()->CollisionObjectCount(), objectsBefore - 1);
    Steps(20);
    EXPECT_EQ(heard, 1);
}

INSTANTIATE_TEST_SUITE_P(DestroyedOrDeactivated, LeaveDuringReport, ::testing::Bool());

TEST_F(ContactTest, DestroyedBodyIsNotHitByRaysInTheSameFrame) {
    GameObject& ball = Ball("Ball", {0, 0, 5});
    ball.GetComponent<Rigidbody>()->useGravity = false;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
    EXPECT_EQ(hit.gameObject, &ball);
    GameObject::Destroy(&ball);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
}

TEST_F(ContactTest, DisabledColliderLeavesAndReturnsWithANewTouch) {
    GameObject& ground = Box("Pitch", {0, -0.5f, 0}, {20, 1, 20}, "Ground");
    GameObject& ball = Ball("Ball", {0, 0.111f, 0});
    ball.GetComponent<Rigidbody>()->useGravity = false;
    auto& hears = ball.AddComponent<Reporter>();
    Steps(3);
    ASSERT_EQ(hears.collisions.size(), 1u);
    auto* box = ground.GetComponent<BoxCollider>();
    box->SetEnabled(false);
    Steps(3);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 5, 3}, {0, -1, 0}, 10.0f, hit));
    box->SetEnabled(true);
    Steps(3);
    EXPECT_EQ(hears.collisions.size(), 2u);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(ContactTest, SceneReloadTakesEveryBodyOutAndTheNewSceneReportsAfresh) {
    int reports = 0;
    struct Count : Component {
        int* n = nullptr;
        void OnCollisionEnter(const Collision&) override { ++*n; }
    };
    const int stadium = engine.RegisterScene("Stadium", [&](Scene&) {
        Box("Pitch", {0, -0.5f, 0}, {20, 1, 20}, "Ground");
        GameObject& ball = Ball("Ball", {0, 0.5f, 0});
        ball.AddComponent<Count>().n = &reports;
    });
    ASSERT_TRUE(engine.LoadSceneNow(stadium));
    Steps(50);
    EXPECT_EQ(reports, 1);
    PhysicsWorld::Get()->Sync();
    EXPECT_EQ(PhysicsWorld::Get()->CollisionObjectCount(), 2);
    ASSERT_TRUE(engine.LoadScene(stadium));
    Steps(1);  // the reload happens at the end of this frame
    Steps(50);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(PhysicsWorld::Get()->CollisionObjectCount(), 2);
    EXPECT_EQ(PhysicsWorld::Get()->TouchingPairCount(), 1);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// A press target on a small ball: rays hit it where they would miss the ball, yet it follows
// the ball, nothing bounces off it and no trigger hears it.
TEST_F(ContactTest, ARayTargetIsHitByRaysAndTouchesNothing) {
    GameObject& zone = Box("Zone", {0, 0, 2}, {2, 2, 0.5f}, "Untagged", true);
    auto& zoneHears = zone.AddComponent<Reporter>();
    GameObject& wall = Box("Wall", {0, 0, 2.8f}, {4, 4, 0.5f});
    auto& wallHears = wall.AddComponent<Reporter>();
    GameObject& ball = Ball("Ball", {0, 0, 0}, 0.04f);
    auto& target = ball.AddComponent<SphereCollider>();
    target.radius = 0.3f;
    target.rayTargetOnly = true;
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->useGravity = false;

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.2f, 0, -3}, {0, 0, 1}, 10.0f, hit));  // wide of the small ball
    EXPECT_EQ(hit.gameObject, &ball);
    EXPECT_EQ(hit.collider, &target);

    rb->SetVelocity({0, 0, 2});
    Steps(90);  // the small ball reaches the wall at z 2.51; the target would have stopped at 2.25
    for (const auto& name : zoneHears.triggers) EXPECT_EQ(name, "Ball");
    EXPECT_EQ(zoneHears.triggers.size(), 1u);  // the ball's own sphere, once
    EXPECT_EQ(wallHears.collisions.size(), 1u);
    EXPECT_GT(ball.GetTransform().Position().z, 2.45f);
    ASSERT_TRUE(Physics::Raycast({0.2f, 0, -3}, {0, 0, 1}, 10.0f, hit));  // it followed the ball
    EXPECT_EQ(hit.collider, &target);
    EXPECT_GT(hit.point.z, 2.0f);
}

}  // namespace
}  // namespace physics_test
