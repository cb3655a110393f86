// The cost of one 0.02 s physics step of a stadium-like world: the pitch, a goal frame with
// its solid net and a 20 x 10 cloth net, six capsule figures of a wall and a goalkeeper that
// move by hand every step, five trigger volumes and one ball in flight, kicked again every
// 1.5 s so it keeps hitting things. Goal: under 0.3 ms per step. Beside it: the net alone, and
// the rigid world on Bullet directly, as the baseline of the engine's own cost.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/RawStadium.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace {

using namespace engine;

GameObject& StaticBox(const char* name, const char* tag, const Vector3& pos, const Vector3& size, bool trigger = false) {
    GameObject& o = GameObject::Create(name);
    o.tag = tag;
    o.GetTransform().SetPosition(pos);
    auto& b = o.AddComponent<BoxCollider>();
    b.size = size;
    b.isTrigger = trigger;
    return o;
}

GameObject& Capsule(const char* name, const char* tag, const Vector3& pos, float radius, float height, int axis) {
    GameObject& o = GameObject::Create(name);
    o.tag = tag;
    o.GetTransform().SetPosition(pos);
    auto& c = o.AddComponent<CapsuleCollider>();
    c.radius = radius;
    c.height = height;
    c.direction = axis;
    return o;
}

struct Stadium {
    GameObject* ball = nullptr;
    GameObject* keeper = nullptr;
    std::vector<GameObject*> wall;
    Cloth* net = nullptr;

    Stadium() {
        StaticBox("Pitch", "Ground", {0, -0.5f, 0}, {60, 1, 100});
        StaticBox("Tribune", "Tribunes", {0, 3, 45}, {60, 6, 2});
        // The goal, 7.32 x 2.44 m, its mouth at z = 20.
        Capsule("PostL", "GatePost", {-3.66f, 1.22f, 20}, 0.06f, 2.44f, 1);
        Capsule("PostR", "GatePost", {3.66f, 1.22f, 20}, 0.06f, 2.44f, 1);
        Capsule("Bar", "GatePost", {0, 2.44f, 20}, 0.06f, 7.44f, 0);
        StaticBox("NetBack", "GateNet", {0, 1.22f, 22}, {7.32f, 2.44f, 0.05f});
        StaticBox("NetTop", "GateNet", {0, 2.46f, 21}, {7.32f, 0.05f, 2});
        StaticBox("NetL", "GateNet", {-3.7f, 1.22f, 21}, {0.05f, 2.44f, 2});
        StaticBox("NetR", "GateNet", {3.7f, 1.22f, 21}, {0.05f, 2.44f, 2});
        // Five volumes: goal, net zone, two out zones and the silent one behind the goal.
        StaticBox("Goal", "GoalTrigger", {0, 1.22f, 20.8f}, {7.2f, 2.4f, 1.2f}, true);
        StaticBox("NetZone", "GateNet", {0, 1.22f, 21.8f}, {7.2f, 2.4f, 0.3f}, true);
        StaticBox("OutL", "OutTrigger", {-18, 2, 20}, {20, 4, 4}, true);
        StaticBox("OutR", "OutTrigger", {18, 2, 20}, {20, 4, 4}, true);
        StaticBox("Back", "OutTrigger", {0, 2, 26}, {60, 4, 4}, true);

        GameObject& cloth = GameObject::Create("gate_net_cloth");
        cloth.GetTransform().SetPosition({0, 1.22f, 21.9f});
        net = &cloth.AddComponent<Cloth>();
        net->columns = 20;
        net->rows = 10;
        net->size = {7.32f, 2.44f};

        for (int i = 0; i < 6; ++i) {
            GameObject& f = Capsule("Figure", "FootballUnit", {-1.5f + 0.6f * static_cast<float>(i), 0.9f, 9.15f}, 0.25f, 1.8f, 1);
            wall.push_back(&f);
        }
        keeper = &Capsule("Goalkeeper", "Goalkeeper", {0, 1.0f, 19.5f}, 0.35f, 1.9f, 1);
        auto& arms = keeper->AddComponent<BoxCollider>();
        arms.size = {1.8f, 0.2f, 0.3f};
        arms.center = {0, 0.6f, 0};

        ball = &GameObject::Create("Ball");
        auto& sphere = ball->AddComponent<SphereCollider>();
        sphere.radius = 0.11f;
        auto& oblong = ball->AddComponent<CapsuleCollider>();
        oblong.radius = 0.1f;
        oblong.height = 0.3f;
        oblong.direction = 2;
        oblong.SetEnabled(false);
        ball->AddComponent<Rigidbody>().mass = 0.45f;
        net->sphereColliders = {ClothSphereColliderPair(&sphere)};
        net->capsuleColliders = {Handle<CapsuleCollider>(&oblong)};
    }

    void Kick(int n) {
        ball->GetTransform().SetPosition({0, 0.11f, 0});
        auto* rb = ball->GetComponent<Rigidbody>();
        const float side = static_cast<float>(n % 5 - 2) * 0.8f;
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
        rb->AddForce({side * 0.45f, 4.0f * 0.45f, 24.0f * 0.45f}, ForceMode::Impulse);
    }

    // What the movers do by hand each step: the keeper slides, the wall steps sideways.
    void MoveActors(int step) {
        const float t = static_cast<float>(step) * 0.02f;
        keeper->GetTransform().SetPosition({2.0f * std::sin(t), 1.0f, 19.5f});
        for (std::size_t i = 0; i < wall.size(); ++i) {
            Vector3 p = wall[i]->GetTransform().Position();
            p.x = -1.5f + 0.6f * static_cast<float>(i) + 0.5f * std::sin(t * 1.3f);
            wall[i]->GetTransform().SetPosition(p);
        }
    }
};

void BM_StadiumStep(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Warning);
    Engine engine;
    Stadium stadium;
    PhysicsWorld* world = PhysicsWorld::Get();
    int step = 0;
    stadium.Kick(0);
    for (auto _ : state) {
        if (step % 75 == 0) stadium.Kick(step / 75);
        stadium.MoveActors(step);
        world->PhysicsStep(0.02f);
        world->DispatchContacts();
        ++step;
    }
    state.counters["objects"] = world->CollisionObjectCount();
}
BENCHMARK(BM_StadiumStep)->Unit(benchmark::kMicrosecond);

// The same world without the cloth, to show what the net costs.
void BM_StadiumStepWithoutCloth(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Warning);
    Engine engine;
    Stadium stadium;
    stadium.net->SetEnabled(false);
    PhysicsWorld* world = PhysicsWorld::Get();
    int step = 0;
    stadium.Kick(0);
    for (auto _ : state) {
        if (step % 75 == 0) stadium.Kick(step / 75);
        stadium.MoveActors(step);
        world->PhysicsStep(0.02f);
        world->DispatchContacts();
        ++step;
    }
}
BENCHMARK(BM_StadiumStepWithoutCloth)->Unit(benchmark::kMicrosecond);

// The goal's net alone, 20 x 10 particles over the goal's mouth as in the stadium, stepped by
// hand and timed on its own. With a ball moving in and out of its middle it never rests; with
// the ball waiting at the kick spot, 20 m away, it hangs still (goal: 15 us and about 0).
struct NetScene {
    Cloth* net = nullptr;
    GameObject* ball = nullptr;
    NetScene() {
        GameObject& cloth = GameObject::Create("gate_net_cloth");
        cloth.GetTransform().SetPosition({0, 1.22f, 21.9f});
        net = &cloth.AddComponent<Cloth>();
        net->columns = 20;
        net->rows = 10;
        net->size = {7.32f, 2.44f};
        ball = &GameObject::Create("Ball");
        ball->GetTransform().SetPosition({0, 0.11f, 0});
        auto& sphere = ball->AddComponent<SphereCollider>();
        sphere.radius = 0.11f;
        net->sphereColliders = {ClothSphereColliderPair(&sphere)};
    }
};

void BM_ClothStep(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Warning);
    const bool ballInNet = state.range(0) != 0;
    Engine engine;
    NetScene scene;
    const Vector3 gravity{0, -9.81f, 0};
    for (int i = 0; i < 200; ++i) scene.net->Step(0.02f, gravity);  // hangs as it will
    int step = 0;
    for (auto _ : state) {
        if (ballInNet) {
            // Across the net and 0.3 m into it and out again, once a second.
            const float t = static_cast<float>(step) * 0.02f;
            scene.ball->GetTransform().SetPosition({2.5f * std::sin(t * 1.3f), 1.0f, 21.75f + 0.3f * std::sin(t * 6.2832f)});
        }
        scene.net->Step(0.02f, gravity);
        ++step;
    }
    state.counters["particles"] = scene.net->ParticleCount();
}
BENCHMARK(BM_ClothStep)->ArgName("ballInNet")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The rigid stadium of BM_StadiumStepWithoutCloth on Bullet directly (bench/RawStadium.h): the
// ratio of the two is what the engine's step costs beyond Bullet's (goal: at most 1.15).
using bench::RawStadium;

void BM_RawBulletStadiumStep(benchmark::State& state) {
    RawStadium stadium;
    int step = 0;
    stadium.Kick(0);
    for (auto _ : state) {
        if (step % 75 == 0) stadium.Kick(step / 75);
        stadium.MoveActors(step);
        stadium.Step(0.02f);
        ++step;
    }
    state.counters["objects"] = stadium.world.getNumCollisionObjects();
}
BENCHMARK(BM_RawBulletStadiumStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
