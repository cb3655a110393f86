// The floor of a headless match minute, whole process: what any program that plays the game's
// minute of physics must do at least. It starts, builds the stadium's rigid world on Bullet
// directly, the way scenes/Stadium.cpp lays it out (the pitch, the stands, the goal frame and
// its solid net as boxes, eight trigger volumes, a keeper and a wall of four as boxes moved by
// hand, one 0.11 m ball of 0.45 kg), and steps it as the engine does (0.02 s steps cut into
// sub-steps that no body crosses its own radius in, the ball's drag, its pose read back after
// every step), then exits: no engine, no scenes, no storage, no window.
//
// The bot's match of bench_match (seed 11, 3,600 frames of 1/60 s) makes 1,955 physics steps:
// the rest of its minute is the goal replays, where the match's clock and its physics wait.
// Its ten kicks are replayed at the steps, from the spots and with the speeds the match has,
// so the contact work (flight, the net, the ground, rolling out and falling asleep) is the
// match's. The headless TimeAttack process (bench_match) is put against it.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Kick {
    int step;
    btVector3 spot, velocity;
};

// The bot's shots of the seed-11 minute: step, ball spot, velocity just after the kick.
const Kick kKicks[] = {
    {59, {5.08f, 0.11f, -20.38f}, {-5.86f, 6.88f, 17.99f}},
    {242, {0.00f, 0.11f, -18.00f}, {1.44f, 6.88f, 13.84f}},
    {427, {5.08f, 0.11f, -20.38f}, {-1.96f, 6.88f, 13.66f}},
    {642, {-1.60f, 0.11f, -22.94f}, {-0.20f, 5.76f, 12.25f}},
    {832, {0.00f, 0.11f, -18.00f}, {0.24f, 6.88f, 18.87f}},
    {1021, {-4.18f, 0.11f, -29.71f}, {0.22f, 6.88f, 17.94f}},
    {1228, {0.00f, 0.11f, -18.00f}, {1.00f, 6.88f, 18.87f}},
    {1414, {-4.18f, 0.11f, -29.71f}, {4.00f, 6.88f, 12.60f}},
    {1596, {-1.60f, 0.11f, -22.94f}, {1.93f, 6.88f, 12.87f}},
    {1807, {8.99f, 0.11f, -22.25f}, {-5.24f, 6.88f, 18.23f}},
};
constexpr int kSteps = 1955;
constexpr float kStep = 0.02f;
constexpr float kBallRadius = 0.11f;
constexpr float kBallMass = 0.45f;
constexpr float kBallDrag = 0.05f;
constexpr float kFriction = 0.6f;

// As the engine's world: static colliders never pair with each other; surfaces average.
constexpr int kGroupMoving = 1, kGroupStatic = 2;
btScalar Average(const btCollisionObject* a, const btCollisionObject* b, btScalar (btCollisionObject::*get)() const) {
    return ((a->*get)() + (b->*get)()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return Average(a, b, &btCollisionObject::getRestitution);
}
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return Average(a, b, &btCollisionObject::getFriction);
}

btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

struct Stadium {
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btCollisionObject* keeper = nullptr;
    std::vector<btCollisionObject*> wall;
    std::unique_ptr<btRigidBody> ball;
    btVector3 ballPosition{0, 0, 0};
    btQuaternion ballRotation;

    // A box from its min and max corners.
    btCollisionObject* Volume(const btVector3& min, const btVector3& max, bool trigger = false) {
        shapes.emplace_back(new btBoxShape((max - min) * 0.5f));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes.back().get());
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), (min + max) * 0.5f));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o->setFriction(kFriction);
        o->setRestitution(0);
        world.addCollisionObject(o.get(), kGroupStatic, ~kGroupStatic);
        objects.push_back(std::move(o));
        return objects.back().get();
    }

    Stadium() {
        world.setGravity({0, -9.81f, 0});
        gCalculateCombinedRestitutionCallback = &AverageRestitution;
        gCalculateCombinedFrictionCallback = &AverageFriction;
        const float hw = 3.66f, t = 0.12f, h = 2.44f, d = 2.0f, n = 0.04f;
        Volume({-45, -1, -100}, {45, 0, 20});
        Volume({-45, 0, 16}, {45, 18, 22});
        Volume({-51, 0, -100}, {-45, 18, 22});
        Volume({45, 0, -100}, {51, 18, 22});
        Volume({-hw - t, 0, 0}, {-hw, h + t, t});
        Volume({hw, 0, 0}, {hw + t, h + t, t});
        Volume({-hw, h, 0}, {hw, h + t, t});
        Volume({-hw - t, 0, d}, {hw + t, h + t, d + n});
        Volume({-hw - t - n, 0, t}, {-hw - t, h + t, d});
        Volume({hw + t, 0, t}, {hw + t + n, h + t, d});
        Volume({-hw - t, h + t, t}, {hw + t, h + t + n, d});
        Volume({-hw, 0, d - 0.3f}, {hw, h, d - 0.02f}, true);
        Volume({-hw, 0, 0.22f}, {hw, h, d - 0.3f}, true);
        const float ow = hw + t + 0.08f;
        Volume({-45, 0, 0.3f}, {-ow, 30, 16}, true);
        Volume({ow, 0, 0.3f}, {45, 30, 16}, true);
        Volume({-ow, h + 0.2f, 0.3f}, {ow, 30, 16}, true);
        Volume({-ow, 0, d + 0.3f}, {ow, h + 0.2f, 16}, true);
        Volume({-45, 0, -100}, {-40, 30, 0.3f}, true);
        Volume({40, 0, -100}, {45, 30, 0.3f}, true);
        keeper = Volume({-0.43f, 0, -0.72f}, {0.43f, 1.9f, -0.18f});
        for (int i = 0; i < 4; ++i) wall.push_back(Volume({-0.27f, 0, -0.19f}, {0.27f, 1.8f, 0.19f}));
        shapes.emplace_back(new btSphereShape(kBallRadius));
        btVector3 inertia(0, 0, 0);
        shapes.back()->calculateLocalInertia(kBallMass, inertia);
        ball = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(kBallMass, nullptr, shapes.back().get(), inertia));
        ball->setFriction(kFriction);
        ball->setRestitution(0);
        ball->setWorldTransform(btTransform(btQuaternion::getIdentity(), kKicks[0].spot));
        world.addRigidBody(ball.get(), kGroupMoving, -1);
    }
    ~Stadium() {
        world.removeRigidBody(ball.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    void Move(btCollisionObject* o, const btVector3& pos) {
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        world.updateSingleAabb(o);
    }
    // A new level: the ball on its spot, the wall 9.15 m from it toward the goal.
    void Kick(const Kick& k) {
        ball->setWorldTransform(btTransform(btQuaternion::getIdentity(), k.spot));
        ball->setInterpolationWorldTransform(ball->getWorldTransform());
        ball->setLinearVelocity(k.velocity);
        ball->setAngularVelocity({0, 0, 0});
        ball->activate(true);
        world.updateSingleAabb(ball.get());
        const btVector3 toGoal = (btVector3(0, 0.11f, 0) - k.spot).normalized();
        const btVector3 side = btVector3(0, 1, 0).cross(toGoal).normalized();
        for (std::size_t i = 0; i < wall.size(); ++i)
            Move(wall[i], k.spot + toGoal * 9.15f + side * (0.54f * (static_cast<float>(i) - 1.5f)) + btVector3(0, 0.79f, 0));
    }
    // The keeper sways across the goal every step, as the match's does.
    void MoveKeeper(int step) {
        Move(keeper, {1.5f * std::sin(static_cast<float>(step) * 0.04f), 0.95f, -0.45f});
    }
    void Step() {
        if (ball->isActive()) ball->setLinearVelocity(ball->getLinearVelocity() / (1.0f + kBallDrag * kStep));
        const float travel = ball->isActive() ? ball->getLinearVelocity().length() * kStep : 0.0f;
        const int subSteps = std::min(16, travel > kBallRadius ? static_cast<int>(std::ceil(travel / kBallRadius)) : 1);
        const float h = kStep / static_cast<float>(subSteps);
        for (int i = 0; i < subSteps; ++i) world.stepSimulation(h, 0, h);
        const btTransform& pose = ball->getWorldTransform();
        ballPosition = pose.getOrigin();
        ballRotation = pose.getRotation();
    }
};

}  // namespace

int main() {
    Stadium stadium;
    std::size_t next = 0;
    for (int step = 0; step < kSteps; ++step) {
        if (next < std::size(kKicks) && kKicks[next].step == step) stadium.Kick(kKicks[next++]);
        stadium.MoveKeeper(step);
        stadium.Step();
    }
    // Read, so the steps are not optimised away.
    std::printf("%.3f\n", static_cast<double>(stadium.ballPosition.z()));
    return 0;
}
