// The one-way net cloth: pushed by the colliders of its lists only, never pushing back.
#include <algorithm>
#include <vector>

#include "tests/physics/PhysicsTest.h"

namespace physics_test {
namespace {

class ClothTest : public PhysicsTest {
protected:
    // A 2 x 1 m net facing the ball's path (+z), pinned on its top and sides like the back of
    // a goal, with the goal's usual 20 x 10 particles.
    Cloth& Net() {
        GameObject& o = Make("gate_net_cloth");
        Cloth& c = o.AddComponent<Cloth>();
        c.columns = 20;
        c.rows = 10;
        c.size = {2, 1};
        c.pinnedEdges = ClothEdgeTop | ClothEdgeLeft | ClothEdgeRight;
        return c;
    }
    Rigidbody& FlyingBall(GameObject& ball, float speed) {
        auto* rb = ball.GetComponent<Rigidbody>();
        rb->useGravity = false;
        rb->SetVelocity({0, 0, speed});
        return *rb;
    }
    static float MaxZ(const Cloth& c) {
        float z = 0.0f;
        for (const Vector3& p : c.WorldPositions()) z = std::max(z, p.z);
        return z;
    }
};

TEST_F(ClothTest, BallInTheListPushesTheParticlesOnItsPathAndKeepsItsVelocity) {
    Cloth& net = Net();
    GameObject& ball = Ball("Ball", {0, 0, -1});
    Rigidbody& rb = FlyingBall(ball, 20.0f);  // a shot: 0.4 m per step, more than the ball's size
    net.sphereColliders = {ClothSphereColliderPair(ball.GetComponent<SphereCollider>())};
    ASSERT_EQ(net.ParticleCount(), 200);

    Steps(6);  // the ball is 0.2 m beyond the net
    ASSERT_GT(ball.GetTransform().Position().z, 0.15f);
    // The particles in front of the ball went with it, those at the edges stayed pinned.
    EXPECT_GT(MaxZ(net), 0.08f);
    const int centre = net.Index(5, 10);
    EXPECT_GT(net.WorldPositions()[centre].z, 0.05f);
    EXPECT_NEAR(net.WorldPositions()[net.Index(0, 10)].z, 0.0f, 1e-6f);
    EXPECT_TRUE(net.IsPinned(net.Index(0, 10)));
    EXPECT_NEAR(net.LocalPositions()[centre].z, net.WorldPositions()[centre].z, 1e-5f);
    // One-way: the ball flies on as if the net were not there.
    EXPECT_NEAR(rb.Velocity().z, 20.0f, 1e-4f);
    EXPECT_NEAR(ball.GetTransform().Position().z, -1.0f + 6 * 0.4f, 1e-3f);
}

// A run that draws nothing (headless) leaves the cloth at rest; the ball, which the cloth never
// pushes, flies the same either way.
TEST_F(ClothTest, ARunThatDrawsNothingLeavesTheClothAtRestAndTheBallAsItWas) {
    Cloth& net = Net();
    GameObject& ball = Ball("Ball", {0, 0, -1});
    Rigidbody& rb = FlyingBall(ball, 20.0f);
    net.sphereColliders = {ClothSphereColliderPair(ball.GetComponent<SphereCollider>())};
    engine.drawsFrames = false;
    const std::vector<Vector3> rest = net.WorldPositions();
    Steps(6);
    EXPECT_EQ(net.WorldPositions(), rest);
    EXPECT_NEAR(rb.Velocity().z, 20.0f, 1e-4f);
    EXPECT_NEAR(ball.GetTransform().Position().z, -1.0f + 6 * 0.4f, 1e-3f);
    // Drawn again: it steps again.
    engine.drawsFrames = true;
    ball.GetTransform().SetPosition({0, 0, -1});
    rb.SetVelocity({0, 0, 20.0f});
    Steps(6);
    EXPECT_GT(MaxZ(net), 0.08f);
}

TEST_F(ClothTest, BallNotInTheListLeavesTheClothStill) {
    Cloth& net = Net();
    GameObject& listed = Ball("Listed", {5, 0, -1});  // far aside, never near the net
    net.sphereColliders = {ClothSphereColliderPair(listed.GetComponent<SphereCollider>())};
    GameObject& ball = Ball("Ball", {0, 0, -1});
    FlyingBall(ball, 20.0f);
    Steps(6);
    EXPECT_NEAR(MaxZ(net), 0.0f, 1e-6f);
}

TEST_F(ClothTest, ReplacingTheListsMovesTheReactionToTheNewBall) {
    Cloth& net = Net();
    net.useGravity = false;
    GameObject& old = Ball("OldBall", {-0.5f, 0, -1});
    GameObject& fresh = Ball("NewBall", {0.5f, 0, -1});
    auto& capsule = fresh.AddComponent<CapsuleCollider>();  // the oblong skin's collider
    capsule.radius = 0.1f;
    capsule.height = 0.4f;
    capsule.direction = 2;
    capsule.SetEnabled(false);
    net.sphereColliders = {ClothSphereColliderPair(old.GetComponent<SphereCollider>())};
    net.capsuleColliders = {Handle<CapsuleCollider>(old.AddComponent<CapsuleCollider>())};
    old.GetComponent<CapsuleCollider>()->SetEnabled(false);

    // The next ball's colliders replace the old ball's, as each new ball does.
    net.sphereColliders = {ClothSphereColliderPair(fresh.GetComponent<SphereCollider>())};
    net.capsuleColliders = {Handle<CapsuleCollider>(&capsule)};
    FlyingBall(old, 10.0f);
    FlyingBall(fresh, 10.0f);
    Steps(12);
    const auto& p = net.WorldPositions();
    float oldSide = 0.0f, newSide = 0.0f;
    for (int r = 0; r < net.rows; ++r) {
        oldSide = std::max(oldSide, p[net.Index(r, 5)].z);   // x = -0.47
        newSide = std::max(newSide, p[net.Index(r, 14)].z);  // x = +0.47
    }
    EXPECT_GT(newSide, 0.05f);
    EXPECT_LT(oldSide, newSide * 0.25f);

    // With the sphere off and the capsule on (the oblong ball), the net still reacts.
    net.ResetParticles();
    fresh.GetComponent<SphereCollider>()->SetEnabled(false);
    capsule.SetEnabled(true);
    fresh.GetTransform().SetPosition({0.5f, 0, -1});
    Steps(12);
    newSide = 0.0f;
    for (int r = 0; r < net.rows; ++r) newSide = std::max(newSide, net.WorldPositions()[net.Index(r, 14)].z);
    EXPECT_GT(newSide, 0.05f);
}

TEST_F(ClothTest, PinnedEdgesFollowTheFrameAndTheRestHangs) {
    Cloth& net = Net();
    net.pinnedEdges = ClothEdgeTop;
    net.damping = 0.2f;
    Steps(100);
    // Hanging from its top edge under gravity: the bottom stays about 1 m below it.
    const float top = net.WorldPositions()[net.Index(0, 10)].y;
    const float bottom = net.WorldPositions()[net.Index(9, 10)].y;
    EXPECT_NEAR(top, 0.5f, 1e-5f);
    EXPECT_NEAR(top - bottom, 1.0f, 0.1f);
    net.GetTransform().SetPosition({0, 0, 3});
    Steps(1);
    EXPECT_NEAR(net.WorldPositions()[net.Index(0, 3)].z, 3.0f, 1e-5f);
}

TEST_F(ClothTest, TwoSpheresPushAsTheCapsuleBetweenThem) {
    Cloth& net = Net();
    net.useGravity = false;
    GameObject& a = Ball("A", {0, 0.3f, -1});
    GameObject& b = Ball("B", {0, -0.3f, -1});
    net.sphereColliders = {ClothSphereColliderPair(a.GetComponent<SphereCollider>(), b.GetComponent<SphereCollider>())};
    FlyingBall(a, 10.0f);
    FlyingBall(b, 10.0f);
    Steps(12);
    EXPECT_GT(net.WorldPositions()[net.Index(5, 10)].z, 0.05f);  // between the two spheres
}

TEST_F(ClothTest, AStillNetSleepsUntilItsBallComesNearThenCatchesIt) {
    Cloth& net = Net();
    GameObject& ball = Ball("Ball", {0, 0, -3});
    FlyingBall(ball, 0.0f);
    net.sphereColliders = {ClothSphereColliderPair(ball.GetComponent<SphereCollider>())};
    Steps(200);
    ASSERT_TRUE(net.IsSleeping());
    const std::vector<Vector3> resting = net.WorldPositions();
    Steps(5);
    EXPECT_EQ(net.WorldPositions(), resting);

    FlyingBall(ball, 20.0f);
    Steps(10);  // through the net and 1 m beyond
    EXPECT_FALSE(net.IsSleeping());
    EXPECT_GT(MaxZ(net), 0.08f);

    // The ball taken back to the spot: the net stops swaying soon after, with no sway left
    // that a step would still show.
    ball.GetTransform().SetPosition({0, 0, -20});
    FlyingBall(ball, 0.0f);
    Steps(100);
    EXPECT_TRUE(net.IsSleeping()) << "asleep within two seconds of the ball leaving";
}

TEST_F(ClothTest, APatchWithoutRowsIsRefused) {
    GameObject& o = Make("Broken");
    Cloth& c = o.AddComponent<Cloth>();
    c.rows = 1;
    Steps(1);
    EXPECT_EQ(c.ParticleCount(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is not a patch"));
}

}  // namespace
}  // namespace physics_test
