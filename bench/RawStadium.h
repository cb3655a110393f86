#pragma once
// The rigid stadium on Bullet directly, as a game with no engine of its own would build it: the
// pitch, the goal frame and its solid net, five trigger volumes, six capsule figures of a wall
// and a goalkeeper moved by hand every step, and one ball kicked again and again, stepped with
// the engine's sub-steps. The baseline of the engine's physics step (bench_physics); the headless
// match's floor program (bench/floor/floor_match.cpp) builds the stadium's own layout instead.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace bench {

struct RawStadium {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btCollisionObject*> wall;
    btCollisionObject* keeper = nullptr;
    btCollisionObject* arms = nullptr;
    std::unique_ptr<btRigidBody> ball;

    btCollisionObject* Static(btCollisionShape* shape, const btVector3& pos, bool trigger = false) {
        shapes.emplace_back(shape);
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        // Static objects never pair with each other.
        world.addCollisionObject(o.get(), 2, ~2);
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    btCollisionObject* Box(const btVector3& pos, const btVector3& size, bool trigger = false) {
        return Static(new btBoxShape(size * 0.5f), pos, trigger);
    }
    btCollisionObject* Capsule(const btVector3& pos, float radius, float height, int axis) {
        const float cylinder = std::max(0.0f, height - 2 * radius);
        btCollisionShape* shape = axis == 0 ? static_cast<btCollisionShape*>(new btCapsuleShapeX(radius, cylinder))
                                            : static_cast<btCollisionShape*>(new btCapsuleShape(radius, cylinder));
        return Static(shape, pos);
    }

    RawStadium() {
        world.setGravity({0, -9.81f, 0});
        Box({0, -0.5f, 0}, {60, 1, 100});
        Box({0, 3, 45}, {60, 6, 2});
        Capsule({-3.66f, 1.22f, 20}, 0.06f, 2.44f, 1);
        Capsule({3.66f, 1.22f, 20}, 0.06f, 2.44f, 1);
        Capsule({0, 2.44f, 20}, 0.06f, 7.44f, 0);
        Box({0, 1.22f, 22}, {7.32f, 2.44f, 0.05f});
        Box({0, 2.46f, 21}, {7.32f, 0.05f, 2});
        Box({-3.7f, 1.22f, 21}, {0.05f, 2.44f, 2});
        Box({3.7f, 1.22f, 21}, {0.05f, 2.44f, 2});
        Box({0, 1.22f, 20.8f}, {7.2f, 2.4f, 1.2f}, true);
        Box({0, 1.22f, 21.8f}, {7.2f, 2.4f, 0.3f}, true);
        Box({-18, 2, 20}, {20, 4, 4}, true);
        Box({18, 2, 20}, {20, 4, 4}, true);
        Box({0, 2, 26}, {60, 4, 4}, true);
        for (int i = 0; i < 6; ++i) wall.push_back(Capsule({-1.5f + 0.6f * static_cast<float>(i), 0.9f, 9.15f}, 0.25f, 1.8f, 1));
        keeper = Capsule({0, 1.0f, 19.5f}, 0.35f, 1.9f, 1);
        arms = Box({0, 1.6f, 19.5f}, {1.8f, 0.2f, 0.3f});
        shapes.emplace_back(new btSphereShape(0.11f));
        btVector3 inertia(0, 0, 0);
        shapes.back()->calculateLocalInertia(0.45f, inertia);
        ball = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.45f, nullptr, shapes.back().get(), inertia));
        world.addRigidBody(ball.get(), 1, -1);
    }
    ~RawStadium() {
        world.removeRigidBody(ball.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    void Kick(int n) {
        const float side = static_cast<float>(n % 5 - 2) * 0.8f;
        ball->setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, 0.11f, 0}));
        ball->setLinearVelocity({0, 0, 0});
        ball->setAngularVelocity({0, 0, 0});
        ball->applyCentralImpulse({side * 0.45f, 4.0f * 0.45f, 24.0f * 0.45f});
        ball->activate(true);
    }
    void Move(btCollisionObject* o, const btVector3& pos) {
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        world.updateSingleAabb(o);
    }
    void MoveActors(int step) {
        const float t = static_cast<float>(step) * 0.02f;
        Move(keeper, {2.0f * std::sin(t), 1.0f, 19.5f});
        Move(arms, {2.0f * std::sin(t), 1.6f, 19.5f});
        for (std::size_t i = 0; i < wall.size(); ++i)
            Move(wall[i], {-1.5f + 0.6f * static_cast<float>(i) + 0.5f * std::sin(t * 1.3f), 0.9f, 9.15f});
    }
    // The engine's sub-steps: none moves more than its smallest half extent in one. Then the
    // ball's pose is read, as a game must to draw it and judge the shot.
    void Step(float dt) {
        const float travel = ball->getLinearVelocity().length() * dt;
        const int subSteps = std::min(16, travel > 0.11f ? static_cast<int>(std::ceil(travel / 0.11f)) : 1);
        const float h = dt / static_cast<float>(subSteps);
        for (int i = 0; i < subSteps; ++i) world.stepSimulation(h, 0, h);
        const btTransform& pose = ball->getWorldTransform();
        ballPosition = pose.getOrigin();
        ballRotation = pose.getRotation();
    }
    btVector3 ballPosition;
    btQuaternion ballRotation;
};

}  // namespace bench
