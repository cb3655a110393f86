/*
 * Tests particle systems and trails by moving time in controlled steps and counting what is alive.
 * Most particle tests start from a silent system, switch on one kind of emission, call Play or
 * Emit, and advance with Simulate; those that depend on the engine loop use Frames instead. Trails
 * are stepped with an absolute time, not a time difference. The final test destroys an object and
 * builds another, to check that list memory is reused without its contents.
 */
#include <algorithm>

#include "tests/harness/Harness.h"

#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

class Particles : public harness::EngineTest {
protected:
    // Returns a system that emits nothing by itself: no automatic start, no rate, and known times
    // of 1 s lifetime and 0.5 s duration. Each test then adds just the emission it checks. The
    // component belongs to the new object; the reference doesn't own it.
    ParticleSystem& MakeSystem(const std::string& name = "Effect", Transform* parent = nullptr) {
        ParticleSystem& ps = Make(name, parent).AddComponent<ParticleSystem>();
        ps.playOnAwake = false;
        ps.rateOverTime = 0;
        ps.startLifetime = 1.0f;
        ps.duration = 0.5f;
        return ps;
    }
};

TEST_F(Particles, ABurstPlaysUntilItsLastParticleDies) {
    ParticleSystem& ps = MakeSystem();
    ps.bursts = {{0.0f, 10}};
    // A range, so each particle gets its own lifetime between half a second and a second.
    ps.startLifetime = {0.5f, 1.0f};
    ps.Play();
    // Nothing has been simulated yet, so Play itself must fire the burst at time 0.
    EXPECT_EQ(ps.ParticleCount(), 10) << "a burst at 0 shows at once";
    EXPECT_TRUE(ps.IsPlaying());
    ps.Simulate(0.6f);  // emission is over (duration 0.5), some particles live on
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsPlaying());
    ps.Simulate(0.39f);
    // At 0.99 s it depends on the chosen lifetimes whether a particle is left, so the test checks
    // just that both answers agree.
    EXPECT_EQ(ps.IsPlaying(), ps.ParticleCount() > 0);
    ps.Simulate(0.02f);  // past the longest lifetime
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
}

TEST_F(Particles, ARateEmitsThatManyPerSecondAndBurstsFireOncePerCycle) {
    struct Case {
        float rate, duration;
        bool loop;
        std::vector<ParticleSystem::Burst> bursts;
        float run;
        int expected;
    };
    const Case cases[] = {
        {20, 1.0f, false, {}, 1.0f, 20},
        {20, 1.0f, false, {}, 3.0f, 20},             // stops after its duration
        {10, 1.0f, true, {}, 2.5f, 25},              // looping keeps going
        {0, 1.0f, true, {{0.5f, 3}}, 2.6f, 9},       // bursts at 0.5, 1.5 and 2.5
        {0, 1.0f, false, {{0.2f, 4}, {0.8f, 2}}, 1.0f, 6},
    };
    for (const Case& c : cases) {
        ParticleSystem& ps = MakeSystem();
        ps.rateOverTime = c.rate;
        ps.duration = c.duration;
        ps.loop = c.loop;
        ps.bursts = c.bursts;
        ps.startLifetime = 100.0f;  // nothing dies, so the count is what was emitted
        ps.Play();
        // Steps of 0.05 s at 10 per second are half a particle each, so 50 steps give 25 only if
        // fractions carry over. The 1e-4 margin prevents an extra step when the summed time rounds
        // just below the run length.
        for (float t = 0; t < c.run - 1e-4f; t += 0.05f) ps.Simulate(0.05f);
        EXPECT_EQ(ps.ParticleCount(), c.expected) << "rate " << c.rate << " loop " << c.loop << " run " << c.run;
    }
}

TEST_F(Particles, StopEndsEmissionButLetsParticlesFinish) {
    ParticleSystem& ps = MakeSystem();
    ps.loop = true;
    ps.rateOverTime = 50;
    ps.Play();
    ps.Simulate(0.5f);
    ps.Stop();
    EXPECT_TRUE(ps.IsPlaying());
    // Slightly more than the 1 s lifetime, so even a particle emitted right before Stop has died.
    ps.Simulate(1.01f);
    EXPECT_FALSE(ps.IsPlaying());
    ps.Play();
    ps.Simulate(0.1f);
    // With true the living particles are removed as well: playing ends with no further simulation.
    ps.Stop(true);
    EXPECT_FALSE(ps.IsPlaying());
}

TEST_F(Particles, AnEffectPlaysWhileAnyOfItsChildSystemsDoes) {
    ParticleSystem& root = MakeSystem("Root");
    ParticleSystem& child = MakeSystem("Sparks", &root.GetTransform());
    child.bursts = {{0, 5}};
    child.startLifetime = 2.0f;
    child.Play();
    EXPECT_TRUE(root.IsPlaying());
    // With false the root answers for itself alone, and it was never played.
    EXPECT_FALSE(root.IsPlaying(false));
    child.Simulate(2.1f);
    EXPECT_FALSE(root.IsPlaying());
}

TEST_F(Particles, PlayOnAwakeRunsWithTheFramesAndGravityPullsParticlesDown) {
    // Made without MakeSystem, so playOnAwake keeps its default and the first frame starts the
    // system. The settings below must therefore be in place before that frame.
    ParticleSystem& ps = Make("Fountain").AddComponent<ParticleSystem>();
    ps.bursts = {{0, 20}};
    ps.rateOverTime = 0;
    ps.duration = 0.1f;
    ps.startLifetime = 0.5f;
    // With no starting speed, gravity is what moves the particles.
    ps.startSpeed = 0.0f;
    ps.gravityModifier = 1.0f;
    Frames(1);
    ASSERT_TRUE(ps.IsPlaying());
    ASSERT_GT(ps.ParticleCount(), 0);
    Frames(12);
    for (const Particle& p : ps.Particles()) EXPECT_LT(p.position.y, 0.0f);
    Frames(30);  // half a second later every particle is gone
    EXPECT_FALSE(ps.IsPlaying());
}

TEST_F(Particles, ParticlesInATurnedObjectsOwnSpaceStillFallDownInTheWorld) {
    GameObject& holder = Make("Holder");
    // The quarter turn lays the holder's own y axis flat in the world. Gravity applied along local
    // y by mistake would move the particles along world z and leave world y unchanged, which is
    // what the two checks in the loop tell apart.
    holder.GetTransform().SetRotation(Quaternion::Euler(-90.0f, 0.0f, 0.0f));
    ParticleSystem& ps = MakeSystem("Confetti", &holder.GetTransform());
    ps.worldSpace = false;
    ps.shape = EmitShape::Point;
    ps.startSpeed = 0.0f;
    ps.gravityModifier = 1.0f;
    ps.Emit(5);
    Frames(12);
    ASSERT_EQ(ps.ParticleCount(), 5);
    for (const Particle& p : ps.Particles()) {
        // Positions are stored in the object's space here, so they are converted before comparing
        // with the world's down.
        const Vector3 world = ps.GetTransform().TransformPoint(p.position);
        EXPECT_LT(world.y, -0.1f);
        EXPECT_NEAR(world.z, 0.0f, 1e-3f);
    }
}

TEST_F(Particles, ARateOverDistanceSpreadsParticlesAlongTheWayTheEmitterWent) {
    ParticleSystem& ps = MakeSystem();
    ps.loop = true;
    ps.rateOverDistance = 5.0f;
    ps.startSpeed = 0.0f;
    ps.shape = EmitShape::Point;
    Transform& t = ps.GetTransform();
    // Placed before Play, so this jump from the origin must not count as distance travelled.
    t.SetPosition({0, 0, 10});
    ps.Play();
    ps.Simulate(0.05f);
    EXPECT_EQ(ps.ParticleCount(), 0) << "standing still, or where it started playing, emits nothing";

    // Two metres at 5 per metre give 10 particles, at z = 10.2, 10.4 and so on up to 12.0. Their
    // ages are spread over the 0.05 s step as well: the first appears a tenth of the way in and is
    // 0.045 s old at the end, the last is new.
    t.SetPosition({0, 0, 12});
    ps.Simulate(0.05f);
    ASSERT_EQ(ps.ParticleCount(), 10);
    float nearest = 1e9f, farthest = -1e9f;
    for (const Particle& p : ps.Particles()) {
        nearest = std::min(nearest, p.position.z);
        farthest = std::max(farthest, p.position.z);
    }
    EXPECT_NEAR(nearest, 10.2f, 1e-3f) << "one every fifth of a metre, not all at the end";
    EXPECT_NEAR(farthest, 12.0f, 1e-3f);
    // The ones left furthest back are the oldest.
    EXPECT_NEAR(ps.Particles().front().age, 0.045f, 1e-4f);
    EXPECT_EQ(ps.Particles().back().age, 0.0f);

    // A fraction of a particle carries over to the next step.
    t.SetPosition({0, 0, 12.1f});
    ps.Simulate(0.05f);
    // 0.1 m gives half a particle, so nothing appears yet; the next 0.1 m completes it and makes
    // 11.
    EXPECT_EQ(ps.ParticleCount(), 10);
    t.SetPosition({0, 0, 12.2f});
    ps.Simulate(0.05f);
    EXPECT_EQ(ps.ParticleCount(), 11);

    // A stopped system, moved and played again, starts counting afresh where it is.
    ps.Stop(true);
    t.SetPosition({0, 0, 50});
    ps.Play();
    ps.Simulate(0.05f);
    // Measured from the old place at 12.2, the jump to 50 would ask for 189 particles.
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(Particles, NoMoreThanMaxParticlesLive) {
    ParticleSystem& ps = MakeSystem();
    ps.maxParticles = 8;
    ps.Emit(50);
    EXPECT_EQ(ps.ParticleCount(), 8);
}

TEST_F(Particles, ColourFadesToTheEndTint) {
    Particle p;
    p.startColor = {1, 0.5f, 0, 1};
    p.lifetime = 2;
    p.age = 1;
    // At half of its lifetime the tint is halfway from white to the end tint: alpha falls from 1
    // to 0.5, while green keeps its starting 0.5 because the end tint's green is 1.
    const Color c = p.CurrentColor({1, 1, 1, 0});
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
}

class Trails : public harness::EngineTest {};

TEST_F(Trails, PointsAreDroppedAsTheObjectMovesAndExpireAfterTheirTime) {
    GameObject& ball = Make("Ball");
    TrailRenderer& trail = ball.AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.minVertexDistance = 0.1f;
    // One metre per step is far above minVertexDistance, so each step leaves its own point.
    for (int i = 0; i <= 10; ++i) {
        ball.GetTransform().SetPosition({0, 0, static_cast<float>(i)});
        trail.Step(i * 0.1);
    }
    // Points younger than half a second: t = 0.6 .. 1.0.
    ASSERT_EQ(trail.Points().size(), 5u);
    // The step at 0.5 is exactly half a second old at 1.0 and already gone, so positions 6 to 10
    // remain.
    EXPECT_EQ(trail.Points().back().position, Vector3(0, 0, 10));
    EXPECT_EQ(trail.Points().front().position, Vector3(0, 0, 6));
    // The newest point follows the object; moves shorter than minVertexDistance slide it
    // instead of adding another.
    ball.GetTransform().SetPosition({0, 0, 10.05f});
    // The point at 10 is a full metre from the one before and stays, so this step opens a sixth.
    // The next position is still just 0.08 from 10, so it moves that sixth point.
    trail.Step(1.01);
    ball.GetTransform().SetPosition({0, 0, 10.08f});
    trail.Step(1.02);
    EXPECT_EQ(trail.Points().size(), 6u);
    EXPECT_EQ(trail.Points().back().position, Vector3(0, 0, 10.08f));
    // At rest, the trail shrinks to the one point under the object.
    for (int i = 0; i < 10; ++i) trail.Step(1.1 + i * 0.1);
    // The last step is at 2.0, well over half a second after the last move at 1.02.
    EXPECT_EQ(trail.Points().size(), 1u);
}

}  // namespace

// A level's ball is built again after the last one is destroyed, and its effects take the room
// of the lists the old ones grew: only the room passes on, never a particle, a point or a name.
TEST_F(Trails, EffectsAndNamesBuiltAfterOnesDestroyedStartEmptyWithRoomToSpare) {
    GameObject& old = Make("Ball_of_the_last_level_with_effects");
    ParticleSystem& sparks = old.AddComponent<ParticleSystem>();
    sparks.playOnAwake = false;
    sparks.Emit(50);
    TrailRenderer& trail = old.AddComponent<TrailRenderer>();
    // Twenty points within 0.19 s, so the list grows to hold them together.
    for (int i = 0; i < 20; ++i) {
        old.GetTransform().SetPosition({0, 0, static_cast<float>(i)});
        trail.Step(i * 0.01);
    }
    ASSERT_EQ(sparks.ParticleCount(), 50);
    GameObject::Destroy(&old);
    // Lets the engine finish the destruction. The references old, sparks and trail must not be
    // used from here on.
    Frames(1);

    const std::string name = GameObject::NameBuffer(30);
    EXPECT_TRUE(name.empty());
    EXPECT_GE(name.capacity(), 30u);
    GameObject& next = Make("Ball_of_the_next_level");
    EXPECT_EQ(next.name, "Ball_of_the_next_level");
    const ParticleSystem& newSparks = next.AddComponent<ParticleSystem>();
    const TrailRenderer& newTrail = next.AddComponent<TrailRenderer>();
    EXPECT_EQ(newSparks.ParticleCount(), 0);
    EXPECT_TRUE(newTrail.Points().empty());
    // Nothing was added to either list, so the room was there from the start. The limits match the
    // 50 particles and 20 points made above; change them together.
    EXPECT_GE(newSparks.Particles().capacity(), 50u);
    EXPECT_GE(newTrail.Points().capacity(), 20u);
}
