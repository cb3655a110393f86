// Bad sizes and bad numbers: refused with a log line, never in the world, nothing else lost.
#include <functional>
#include <limits>

#include "tests/physics/PhysicsTest.h"

namespace physics_test {
namespace {

// Feeds zero, negative, infinite and NaN values to colliders and rigid bodies and checks that they
// are refused, logged and without effect on the rest of the world. One parameterised test runs the
// same falling-ball scene for each bad shape, with the shape given as a function that dresses the
// floor object. Two further tests show that a refused collider comes in once its size is
// corrected, and that a body keeps its last good velocity and mass.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The dress function must add exactly the collider under test, because the test looks it up
// afterwards through the Collider base type.
struct BadShape {
    const char* name;
    std::function<void(GameObject&)> dress;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadShape. Without it a parameter would be printed as raw bytes.
void PrintTo(const BadShape& s, std::ostream* os) { *os << s.name; }

class BadColliderSize : public PhysicsTest, public ::testing::WithParamInterface<BadShape> {};

TEST_P(BadColliderSize, IsRefusedWithALogLineAndNeverEntersTheWorld) {
    GameObject& floor = Make("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    GetParam().dress(floor);
    auto* collider = floor.GetComponent<Collider>();
    ASSERT_NE(collider, nullptr);
    GameObject& ball = Ball("Ball", {0, 1, 0});

    // 40 steps of 0.02 s make 0.8 s, in which free fall covers about 3.1 m. From a height of 1 the
    // ball ends near -2.1, well below the -0.5 tested at the end.
    Steps(40);

    EXPECT_TRUE(log.Contains(LogLevel::Error, "left out of the physics world")) << GetParam().name;
    EXPECT_EQ(log.Count("left out of the physics world"), 1);  // once, not every step
    EXPECT_FALSE(collider->InWorld());
    EXPECT_EQ(PhysicsWorld::Get()->CollisionObjectCount(), 1);  // the ball alone
    RaycastHit hit;
    // The ray runs through the floor's centre, so a floor that had entered the world in spite of
    // its size would be hit.
    EXPECT_FALSE(Physics::Raycast({0, -0.5f, -5}, {0, 0, 1}, 10.0f, hit));
    EXPECT_LT(ball.GetTransform().Position().y, -0.5f);  // fell through
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BadColliderSize,
    ::testing::Values(BadShape{"zero radius", [](GameObject& o) { o.AddComponent<SphereCollider>().radius = 0.0f; }},
                      BadShape{"negative radius", [](GameObject& o) { o.AddComponent<SphereCollider>().radius = -1.0f; }},
                      BadShape{"NaN radius", [](GameObject& o) { o.AddComponent<SphereCollider>().radius = kNaN; }},
                      BadShape{"flat box", [](GameObject& o) { o.AddComponent<BoxCollider>().size = {10, 0, 10}; }},
                      BadShape{"infinite box", [](GameObject& o) { o.AddComponent<BoxCollider>().size = {kInf, 1, 1}; }},
                      BadShape{"negative capsule", [](GameObject& o) { o.AddComponent<CapsuleCollider>().height = -2.0f; }},
                      BadShape{"capsule on no axis", [](GameObject& o) { o.AddComponent<CapsuleCollider>().direction = 3; }},
                      BadShape{"zero scale",
                               [](GameObject& o) {
                                   o.AddComponent<BoxCollider>().size = {10, 1, 10};
                                   // The box size itself is valid; the zero y scale flattens its
                                   // height of 1 to nothing. The check must therefore look at the
                                   // scaled size.
                                   o.GetTransform().SetLocalScale({1, 0, 1});
                               }},
                      BadShape{"empty mesh", [](GameObject& o) { o.AddComponent<MeshCollider>(); }},
                      BadShape{"mesh index out of range",
                               [](GameObject& o) {
                                   // Three vertices allow the indices 0 to 2, so the 3 points one
                                   // past the end.
                                   o.AddComponent<MeshCollider>().SetMesh({{-5, 0, -5}, {5, 0, -5}, {0, 0, 5}}, {0, 1, 3});
                               }}),
    [](const ::testing::TestParamInfo<BadShape>& info) {
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique
        // in the suite: "zero radius" becomes "zero_radius". The unsigned char cast is needed
        // because isalnum is undefined for negative values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(PhysicsTest, CorrectedSizeBringsTheColliderIn) {
    GameObject& ball = Ball("Ball", {0, 0, 5});
    ball.GetComponent<Rigidbody>()->useGravity = false;
    auto* sphere = ball.GetComponent<SphereCollider>();
    sphere->radius = 0.0f;
    RaycastHit hit;
    // No step is run in this test, so the raycasts themselves must pick up the changed radius.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "radius 0.000000 at scale (1.00, 1.00, 1.00) is not a positive size"));
    sphere->radius = 0.5f;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
    // The sphere's near side: 5 to the centre less the radius of 0.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(PhysicsTest, NonFiniteVelocitiesForcesAndMassesAreRefused) {
    GameObject& ball = Ball("Ball", {0, 0, 0});
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 3});
    // From here to the torque, six calls each carry one bad component. Each must be refused whole,
    // leaving the good velocity of 3 set just before.
    rb->SetVelocity({kNaN, 0, 0});
    rb->SetAngularVelocity({0, kInf, 0});
    rb->AddForce({0, 0, kInf}, ForceMode::Impulse);
    rb->AddRelativeForce({kNaN, 1, 0}, ForceMode::Impulse);
    rb->AddForce({0, -kInf, 0}, ForceMode::VelocityChange);
    rb->AddTorque({kNaN, 0, 0});
    EXPECT_EQ(log.Count("not finite numbers; refused"), 6);
    EXPECT_EQ(rb->Velocity(), (Vector3{0, 0, 3}));
    EXPECT_EQ(rb->AngularVelocity(), Vector3{});

    Steps(1);  // the world has taken the mass of 0.45
    // A public field can't refuse a value when it is assigned, so the mass is checked at the step.
    // Zero and NaN each get a step of their own and log one line, which makes the two counted
    // below.
    rb->mass = 0.0f;
    Steps(1);
    rb->mass = kNaN;
    Steps(1);
    EXPECT_EQ(log.Count("is not a positive number"), 2);
    rb->AddForce({0, 0, 0.45f}, ForceMode::Impulse);  // the last good mass, 0.45
    EXPECT_NEAR(rb->Velocity().z, 4.0f, 1e-4f);  // 3 + 0.45 / 0.45
    EXPECT_TRUE(ball.GetTransform().Position().IsFinite());
}

}  // namespace
}  // namespace physics_test
