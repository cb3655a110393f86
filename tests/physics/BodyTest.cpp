// Rigid bodies: impulses and forces in world and own axes, gravity, drag, kinematic bodies,
// sleeping, and the body and its transform staying in step both ways.
#include <algorithm>
#include <cmath>

#include "tests/physics/PhysicsTest.h"

namespace physics_test {
namespace {

// Drives rigid bodies through impulses, forces, hand-made moves and collisions, and compares the
// outcome with values worked out by hand. Most tests build a small scene, advance it by fixed
// steps of 0.02 s and then read the body, its transform or a raycast. Calls that should act at
// once, such as impulses and teleports, are checked before a further step runs. Where only free
// motion matters gravity is switched off, so that the expected numbers stay simple.
class BodyTest : public PhysicsTest {
protected:
    GameObject& Capsule(const std::string& name, const Vector3& pos, float radius, float height) {
        GameObject& o = Make(name);
        o.GetTransform().SetPosition(pos);
        auto& c = o.AddComponent<CapsuleCollider>();
        c.radius = radius;
        c.height = height;
        return o;
    }
};

// The tolerance is absolute and applies to each component alone. A failure is reported at these
// lines, so the values are the clue to which call failed.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct OwnAxesCase {
    Vector3 euler;
    Vector3 impulse;  // in the body's own axes
    float mass;
};

class OwnAxesImpulse : public BodyTest, public ::testing::WithParamInterface<OwnAxesCase> {};

TEST_P(OwnAxesImpulse, ChangesVelocityByImpulseOverMassAlongTheRotatedAxes) {
    const OwnAxesCase& p = GetParam();
    GameObject& ball = Ball("Ball", {0, 5, 0}, 0.11f, p.mass);
    // No step follows, so the relative impulse must already use the rotation just set by hand.
    ball.GetTransform().SetEulerAngles(p.euler);
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->AddRelativeForce(p.impulse, ForceMode::Impulse);
    const Quaternion q = Quaternion::Euler(p.euler);
    // For the second case, 2 forward over a mass of 2 gives 1 along z, and the 90 degree yaw turns
    // that to (1, 0, 0).
    ExpectNear(rb->Velocity(), q * p.impulse / p.mass);
    // Along the object's axes as the game reads them: forward, up, right.
    const Transform& t = ball.GetTransform();
    // The same result built from the transform's axes instead of the quaternion, which catches a
    // disagreement between the two about handedness or rotation order.
    ExpectNear(rb->Velocity() * p.mass,
               t.Right() * p.impulse.x + t.Up() * p.impulse.y + t.Forward() * p.impulse.z);
}

INSTANTIATE_TEST_SUITE_P(Rotations, OwnAxesImpulse,
                         ::testing::Values(OwnAxesCase{{0, 0, 0}, {0, 0, 9}, 0.45f},       // straight forward
                                           OwnAxesCase{{0, 90, 0}, {0, 0, 2}, 2.0f},       // forward turned to +x
                                           OwnAxesCase{{0, 30, 0}, {1.5f, 2, 12}, 0.45f},  // a kick with all parts
                                           OwnAxesCase{{-20, 45, 10}, {-3, 1, 4}, 1.0f}));

TEST_F(BodyTest, ForceModesScaleAsTheirNamesSay) {
    GameObject& ball = Ball("Ball", {0, 5, 0}, 0.11f, 2.0f);
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->AddForce({0, 0, 4}, ForceMode::VelocityChange);  // whatever the mass
    ExpectNear(rb->Velocity(), {0, 0, 4});
    rb->AddForce({0, 0, 4}, ForceMode::Impulse);  // over the mass
    // The impulse adds 4 / 2 = 2 to the 4 already there.
    ExpectNear(rb->Velocity(), {0, 0, 6});
    rb->AddForce({10, 0, 0}, ForceMode::Force);  // over one step of 0.02 s
    rb->AddForce({0, 3, 0}, ForceMode::Acceleration);
    Steps(1);
    // The force gives 10 / 2 * 0.02 = 0.1 and the acceleration 3 * 0.02 = 0.06, the latter without
    // regard to the mass.
    ExpectNear(rb->Velocity(), {10.0f / 2.0f * kStep, 3.0f * kStep, 6});
    Steps(1);  // forces last one step only
    ExpectNear(rb->Velocity(), {10.0f / 2.0f * kStep, 3.0f * kStep, 6});
}

TEST_F(BodyTest, GravityDragAndKinematicBodies) {
    // The four balls stand 5 m apart so that they can't touch one another.
    GameObject& falling = Ball("Falling", {0, 50, 0});
    GameObject& floating = Ball("Floating", {5, 50, 0});
    floating.GetComponent<Rigidbody>()->useGravity = false;
    GameObject& dragged = Ball("Dragged", {10, 50, 0});
    auto* drb = dragged.GetComponent<Rigidbody>();
    drb->useGravity = false;
    drb->drag = 2.0f;
    drb->SetVelocity({0, 0, 10});
    GameObject& carried = Ball("Carried", {15, 50, 0});
    auto* krb = carried.GetComponent<Rigidbody>();
    krb->isKinematic = true;

    Steps(50);  // one second

    EXPECT_NEAR(falling.GetComponent<Rigidbody>()->Velocity().y, -9.81f, 0.01f);
    // Stepping adds the speed before moving, so the fall comes to about 5.0 m instead of the exact
    // 4.9; the tolerance of 0.15 allows for that.
    EXPECT_NEAR(falling.GetTransform().Position().y, 50.0f - 0.5f * 9.81f, 0.15f);
    ExpectNear(floating.GetTransform().Position(), {5, 50, 0});
    // Drag divides the speed by 1 + 2 * 0.02 = 1.04 at each step, leaving about 1.41 after 50. A
    // continuous decay, 10 * exp(-2), would give 1.35 and fail this tolerance.
    EXPECT_NEAR(drb->Velocity().z, 10.0f * std::pow(1.0f / (1.0f + 2.0f * kStep), 50.0f), 1e-3f);
    ExpectNear(carried.GetTransform().Position(), {15, 50, 0});
    krb->AddForce({0, 100, 0}, ForceMode::Impulse);  // nothing moves a kinematic body
    ExpectNear(krb->Velocity(), {});
    carried.GetTransform().SetPosition({15, 40, 0});
    // The kinematic body ignores forces but must still follow its transform.
    Steps(1);
    ExpectNear(krb->Position(), {15, 40, 0});
}

TEST_F(BodyTest, TransformMovedByHandMovesTheBodyAndTheBodyMovesTheTransform) {
    GameObject& ball = Ball("Ball", {0, 0, 0});
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({1, 0, 0});
    Steps(10);
    EXPECT_NEAR(ball.GetTransform().Position().x, 0.2f, 1e-4f);

    ball.GetTransform().SetPosition({0, 3, 0});
    ball.GetTransform().SetEulerAngles({0, 90, 0});
    // Read without a step between, so a move of the transform must reach the body at once.
    ExpectNear(rb->Position(), {0, 3, 0});
    ExpectNear(rb->Rotation() * Vector3::Forward(), {1, 0, 0});
    Steps(10);
    ExpectNear(ball.GetTransform().Position(), {0.2f, 3, 0});
    // The velocity is kept in world axes: the 90 degree turn doesn't turn it either.
    ExpectNear(rb->Velocity(), {1, 0, 0});  // a teleport keeps the velocity

    // A static collider moved by hand is hit where it now is.
    GameObject& post = Box("Post", {0, 0, 10}, {1, 1, 1}, "GatePost");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20.0f, hit));
    EXPECT_EQ(hit.gameObject, &post);
    post.GetTransform().SetPosition({0, 0, 7});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20.0f, hit));
    // The post's near face lies half a metre before its centre at 7. No step runs after the move,
    // so the raycast must see the new place by itself.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
}

TEST_F(BodyTest, ABodyAtRestSleepsAndAVelocityWakesIt) {
    Box("Pitch", {0, -0.5f, 0}, {20, 1, 20}, "Ground");
    GameObject& ball = Ball("Ball", {0, 0.2f, 0});
    auto* rb = ball.GetComponent<Rigidbody>();
    // Four seconds, enough for the small drop to settle and the body to fall asleep.
    Steps(200);
    ASSERT_TRUE(rb->IsSleeping());
    rb->SetVelocity({0, 0, 2});
    // A sleeping body is skipped by the simulation, so a velocity that didn't wake it would have
    // no effect.
    EXPECT_FALSE(rb->IsSleeping());
    Steps(10);
    EXPECT_GT(ball.GetTransform().Position().z, 0.2f);
}

TEST_F(BodyTest, SwitchingTheBallsSphereForItsCapsuleChangesItsShape) {
    // The oblong ball: sphere off, capsule along z on, at run time.
    GameObject& ball = Ball("Ball", {0, 0, 0}, 0.11f);
    ball.GetComponent<Rigidbody>()->useGravity = false;
    auto* sphere = ball.GetComponent<SphereCollider>();
    auto& capsule = ball.AddComponent<CapsuleCollider>();
    capsule.radius = 0.08f;
    capsule.height = 0.6f;
    capsule.direction = 2;
    // Both shapes share a centre and the capsule reaches further along z, so left on it would be
    // hit before the sphere.
    capsule.SetEnabled(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10.0f, hit));
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_NEAR(hit.distance, 5.0f - 0.11f, 1e-3f);

    sphere->SetEnabled(false);
    capsule.SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10.0f, hit));
    EXPECT_EQ(hit.collider, &capsule);
    // The height of 0.6 includes the round ends, so the capsule reaches 0.3 from its centre.
    EXPECT_NEAR(hit.distance, 5.0f - 0.3f, 1e-3f);
}

TEST_F(BodyTest, SeveralCollidersOnOneBodyMoveTogetherAndAreHitOneByOne) {
    // A figure: a capsule body and a sphere head above it, one rigid body.
    GameObject& figure = Make("Figure");
    figure.GetTransform().SetPosition({0, 0, 5});
    auto& body = figure.AddComponent<CapsuleCollider>();
    body.radius = 0.3f;
    body.height = 1.6f;
    body.center = {0, 0.8f, 0};
    auto& head = figure.AddComponent<SphereCollider>();
    head.radius = 0.15f;
    head.center = {0, 1.8f, 0};
    auto& rb = figure.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.SetVelocity({1, 0, 0});
    Steps(25);  // half a metre to the right

    RaycastHit hit;
    // The body ends at a height of 1.6 and the head spans 1.65 to 1.95, so a ray at 1.8 can meet
    // only the head.
    ASSERT_TRUE(Physics::Raycast({0.5f, 1.8f, 0}, {0, 0, 1}, 10.0f, hit));
    EXPECT_EQ(hit.collider, &head);
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_NEAR(hit.distance, 5.0f - 0.15f, 1e-2f);
    ASSERT_TRUE(Physics::Raycast({0.5f, 0.8f, 0}, {0, 0, 1}, 10.0f, hit));
    EXPECT_EQ(hit.collider, &body);
    // After the move the head covers x from 0.35 to 0.65, so a hit at 0 would mean a collider had
    // stayed behind.
    EXPECT_FALSE(Physics::Raycast({0.0f, 1.8f, 0}, {0, 0, 1}, 10.0f, hit));  // where it was
}

TEST_F(BodyTest, BouncinessOfBallAndPitchAverage) {
    // The highest point after the first landing of a 1 m drop, for a ball's bounciness on a
    // dead pitch (their average is what counts).
    auto rebound = [this](float bounciness) {
        // The centre starts at 1.11, which leaves a drop of 1 m under a radius of 0.11.
        GameObject& ball = Ball("Ball", {0, 1.11f, 0});
        ball.GetComponent<SphereCollider>()->bounciness = bounciness;
        float highest = 0.0f;
        bool landed = false;
        for (int i = 0; i < 100; ++i) {
            Steps(1);
            const float y = ball.GetTransform().Position().y;
            if (y < 0.13f) landed = true;
            // Heights count only after the landing; otherwise the starting height of 1 m would be
            // the highest.
            if (landed) highest = std::max(highest, y - 0.11f);
        }
        GameObject::Destroy(&ball);
        // Lets the world drop the old ball, so that the next call starts with the pitch alone.
        Steps(1);
        return highest;
    };
    Box("Pitch", {0, -0.5f, 0}, {20, 1, 20}, "Ground");
    EXPECT_LT(rebound(0.0f), 0.02f);
    // Ideally 0.16 m for an average of 0.4; Bullet's discrete contact loses a little.
    const float lively = rebound(0.8f);
    // The average of 0.8 and 0 is 0.4, and the rebound height goes with its square: 0.4 * 0.4 * 1
    // m = 0.16 m.
    EXPECT_GT(lively, 0.09f);
    EXPECT_LT(lively, 0.2f);
}

TEST_F(BodyTest, FastBallDoesNotPassAThinNet) {
    // Twice the speed cap's threshold: 1.6 m per step against a 5 cm net.
    GameObject& net = Box("NetBack", {0, 0, 5}, {4, 4, 0.05f}, "GateNet");
    auto& netHears = net.AddComponent<Reporter>();
    GameObject& ball = Ball("Ball", {0, 0, 0});
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 80});
    // The steps would put the centre at 4.8 and then 6.4, on either side of the net with no
    // overlap at either point. Only a test along the path between steps can find the contact.
    Steps(10);
    EXPECT_LT(ball.GetTransform().Position().z, 5.0f);
    // The net must also hear of the hit, once, since stopping the ball alone would not tell the
    // game about it.
    EXPECT_EQ(netHears.collisions.size(), 1u);
}

TEST_F(BodyTest, FastShotComesBackOffThePost) {
    GameObject& post = Capsule("Post", {0, 0, 5}, 0.06f, 2.44f);
    post.GetComponent<CapsuleCollider>()->bounciness = 0.8f;
    GameObject& ball = Ball("Ball", {0, 0, 0});
    ball.GetComponent<SphereCollider>()->bounciness = 0.8f;
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 30});
    Steps(20);
    // Equal bounciness of 0.8 on both sides averages to 0.8, ideally a return at 24; the limit of
    // 15 leaves room for contact losses.
    EXPECT_LT(rb->Velocity().z, -15.0f);
    EXPECT_LT(ball.GetTransform().Position().z, 4.9f);
}

TEST_F(BodyTest, BallRestsOnAStaticTriangleMesh) {
    GameObject& pitch = Make("Pitch");
    pitch.tag = "Ground";
    auto& mesh = pitch.AddComponent<MeshCollider>();
    // Two triangles form a flat square, both wound so that their normals point up. They share the
    // diagonal x = z, and the ball comes down right on it at (1, 1).
    mesh.SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
    GameObject& ball = Ball("Ball", {1, 1, 1});
    auto& hears = ball.AddComponent<Reporter>();
    Steps(150);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.11f, 0.01f);
    // One entry is expected although the ball touches the shared edge of two triangles and goes on
    // resting there.
    ASSERT_EQ(hears.collisions.size(), 1u);
    EXPECT_EQ(hears.collisions[0].gameObject, &pitch);
}

}  // namespace
}  // namespace physics_test
