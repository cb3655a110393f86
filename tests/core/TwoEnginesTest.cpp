// Two engines side by side: each has its own world, and stepping one moves only its bodies.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/core/Viewport.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// A ball over a slab of ground at `x`, in the current engine.
GameObject& BallOverGround(float x) {
    GameObject& ground = GameObject::Create("Ground");
    ground.GetTransform().SetPosition({x, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {2, 1, 2};
    GameObject& ball = GameObject::Create("Ball");
    ball.GetTransform().SetPosition({x, 1, 0});
    ball.AddComponent<SphereCollider>().radius = 0.11f;
    ball.AddComponent<Rigidbody>();
    return ball;
}

bool HitsBallAt(float x) {
    RaycastHit hit;
    return Physics::Raycast({x, 5, 0}, {0, -1, 0}, 10, hit) && hit.gameObject->name == "Ball";
}

TEST(TwoEnginesTest, EachEngineStepsItsOwnWorldAndSeesOnlyItsOwnBodies) {
    Engine a;
    GameObject& ballA = BallOverGround(0);
    Engine b;  // the newest is current
    GameObject& ballB = BallOverGround(5);

    a.RunFrames(30, 1.0f / 60.0f);
    EXPECT_LT(ballA.GetTransform().Position().y, 0.9f) << "a's ball fell";
    EXPECT_FLOAT_EQ(ballB.GetTransform().Position().y, 1.0f) << "b was not stepped";
    b.RunFrames(60, 1.0f / 60.0f);
    EXPECT_LT(ballB.GetTransform().Position().y, 0.5f);
    EXPECT_EQ(&Engine::Current(), &b) << "a frame hands the current engine back";

    a.MakeCurrent();
    PhysicsWorld* worldA = PhysicsWorld::Get();
    EXPECT_TRUE(HitsBallAt(0));
    EXPECT_FALSE(HitsBallAt(5));
    b.MakeCurrent();
    PhysicsWorld* worldB = PhysicsWorld::Get();
    EXPECT_NE(worldA, worldB);
    EXPECT_TRUE(HitsBallAt(5));
    EXPECT_FALSE(HitsBallAt(0));
    EXPECT_EQ(worldA->CollisionObjectCount(), worldB->CollisionObjectCount());

    // Each has its own view size, which its cameras and input read.
    Viewport::Set(600, 800);
    a.MakeCurrent();
    EXPECT_NE(Viewport::Width(), 600);
    Viewport::Set(320, 480);
    b.MakeCurrent();
    EXPECT_EQ(Camera::PixelWidth(), 600);
    a.MakeCurrent();
    EXPECT_EQ(Camera::PixelWidth(), 320);
}

}  // namespace
