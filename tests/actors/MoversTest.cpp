// The moving actors on their own: goalkeeper, pickup, wall player, spin, arrow, effects.
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "game/actors/AimArrow.h"
#include "game/actors/Footballer.h"
#include "game/actors/Goalkeeper.h"
#include "game/actors/NetShape.h"
#include "engine/physics/Cloth.h"
#include "engine/render/Renderer.h"
#include "game/match/BonusMover.h"
#include "game/match/RandomRotator.h"
#include "tests/match/MatchFixture.h"

namespace {

using namespace matchtest;
using game::ArrowController;
using game::BonusMover;
using game::Footballer;
using game::Goalkeeper;

// These tests build bare objects by hand and step them with Frames, without starting a match, so
// each actor is seen apart from the stadium.
class MoversTest : public MatchTest {
protected:
    float X(GameObject& o) { return o.GetTransform().Position().x; }
};

TEST_F(MoversTest, TheGoalkeeperSlidesBetweenItsLimitsAndStandsWhilePaused) {
    GameObject& keeper = GameObject::Create("Keeper");
    keeper.GetTransform().SetPosition({3, 0, 0});
    keeper.AddComponent<Goalkeeper>();
    // Both extremes start outside the possible range, so the first frame replaces them.
    float lo = 100, hi = -100;
    // Twelve seconds at 1 unit per second. From x 3 the keeper needs 2 units to one limit and 4
    // more to the other, so both are reached whichever way it sets off.
    for (int f = 0; f < 60 * 12; ++f) {
        Frames(1);
        lo = std::min(lo, X(keeper));
        hi = std::max(hi, X(keeper));
    }
    // One step is 1/60, about 0.017, so the tolerance of 0.02 leaves room for a single step around
    // the limit.
    EXPECT_NEAR(lo, 1.0f, 0.02f);
    EXPECT_NEAR(hi, 5.0f, 0.02f);
    const float before = X(keeper);
    Frames(1);
    // After 12 units of travel the keeper is near the middle again, far from a turn that could
    // shorten this step.
    EXPECT_NEAR(std::fabs(X(keeper) - before), 1.0f / 60.0f, 1e-4f);  // 1 unit per second

    Global::m_IsPaused = true;
    const float paused = X(keeper);
    Frames(30);
    EXPECT_EQ(X(keeper), paused);
}

TEST_F(MoversTest, APickupPlacedOutsideSlidesBackIntoTheMiddleRangePausedOrNot) {
    GameObject& pickup = GameObject::Create("Pickup");
    pickup.GetTransform().SetPosition({7, 1.4f, -10});
    BonusMover& mover = pickup.AddComponent<BonusMover>();
    Frames(1);
    // Forced on by hand, because whether a pickup moves is otherwise left to a draw.
    mover.bCanMove = true;
    // The range is centred on x 0 and not on the 7 where the pickup was placed, which is why it
    // has to slide in.
    EXPECT_EQ(mover.startPos.x, 0.0f);
    Global::m_IsPaused = true;  // pickups do not stop for the pause
    Frames(60 * 3);
    EXPECT_LT(X(pickup), 7.0f - 2.9f);
    Frames(60 * 3);  // past 2 on the way in, it flips at -2 and stays within the range
    float lo = 100, hi = -100;
    // After six seconds the pickup is near x 1. Going down to -2 and up to 2 takes 7 units, so
    // eight seconds show both ends.
    for (int f = 0; f < 60 * 8; ++f) {
        Frames(1);
        lo = std::min(lo, X(pickup));
        hi = std::max(hi, X(pickup));
    }
    EXPECT_NEAR(lo, -2.0f, 0.02f);
    EXPECT_NEAR(hi, 2.0f, 0.02f);

    // This flag wins over bCanMove, which is still true here.
    mover.bNotMove = true;
    const float still = X(pickup);
    Frames(10);
    EXPECT_EQ(X(pickup), still);
}

TEST_F(MoversTest, APickupMovesOnAboutOneLevelInElevenDraws) {
    GameObject& pickup = GameObject::Create("Pickup");
    BonusMover& mover = pickup.AddComponent<BonusMover>();
    int moving = 0;
    for (int i = 0; i < 2000; ++i) {
        mover.Reactivate();
        moving += mover.bCanMove ? 1 : 0;
    }
    // The tolerance accepts 130 to 230 moving pickups out of 2000, nearly four standard deviations
    // to either side, so chance alone will rarely fail the test.
    EXPECT_NEAR(moving / 2000.0, 0.09, 0.025);  // 9 of the 100 draws, 21 to 29
}

// Sets up one wall player as a level does: the mover sits on the point and the figure is its
// child. The mover is told of the figure by hand, a job the arrangement's loader does in the
// stadium.
class WallPlayerTest : public MoversTest {
protected:
    void SetUp() override {
        point = &GameObject::Create("Point");
        point->GetTransform().SetPositionAndRotation({0, 0, -10}, Quaternion::Euler(0, yaw, 0));
        figure = &GameObject::Create("Figure", &point->GetTransform());
        mover = &point->AddComponent<Footballer>();
        mover->m_Child = figure;
        Frames(1);
    }
    // A plain distance from the start, without a sign, so it reads the same on either side.
    float Moved() const { return Vector3::Distance(mover->startPos, point->GetTransform().Position()); }
    // SetUp reads this, so a derived fixture has to set it in its constructor; in a test body it
    // would be too late.
    float yaw = 0.0f;
    GameObject* point = nullptr;
    GameObject* figure = nullptr;
    Footballer* mover = nullptr;
};

TEST_F(WallPlayerTest, ATippedFigureStopsItsPlayerUntilItStandsAgain) {
    Frames(30);
    const Vector3 standing = point->GetTransform().Position();
    EXPECT_GT(Moved(), 0.4f);
    // The point's rotation times 90 degrees about x tips the figure relative to its point,
    // whatever way the point faces.
    figure->GetTransform().SetRotation(point->GetTransform().Rotation() * Quaternion::Euler(90, 0, 0));
    Frames(30);
    EXPECT_EQ(point->GetTransform().Position(), standing);
    figure->GetTransform().SetLocalRotation(Quaternion::Identity());
    Frames(5);
    EXPECT_NE(point->GetTransform().Position(), standing);
}

TEST_F(WallPlayerTest, AStepPastTheRangeIsPutBackOnTheLimitInTheSameFrame) {
    mover->moveRange = 1.0f;
    // 0.95 out, then a step of 0.1 would end 0.05 beyond the limit.
    point->GetTransform().Translate(Vector3{-0.95f, 0, 0}, Space::Self);
    // 6 units per second is 0.1 per frame at 60 frames a second.
    mover->moveSpeed = 0.1f * 60.0f;
    const bool side = mover->bChangeSide;
    Frames(1);
    // 0.95 + 0.1 would be 1.05; the mover is set back to 1.0 and changes direction in that same
    // frame.
    EXPECT_NEAR(Moved(), 1.0f, 1e-4f);
    EXPECT_NE(mover->bChangeSide, side);
    Frames(1);
    EXPECT_NEAR(Moved(), 0.9f, 1e-4f);  // and steps back in
}

// The figure is upright but its world rotation is 17 degrees about y. A tipping test that compared
// world rotation with no rotation at all would wrongly stop this player.
class TurnedWallPlayerTest : public WallPlayerTest {
protected:
    TurnedWallPlayerTest() { yaw = 17.0f; }
};

TEST_F(TurnedWallPlayerTest, AnUprightFigureOnATurnedPointStillMoves) {
    Frames(10);
    EXPECT_GT(Moved(), 0.1f);
}

TEST_F(MoversTest, TheSpinPerStepIsTheSpinFactorTimesTheGameTime) {
    GameObject& ball = GameObject::Create("Ball");
    game::RandomRotator& spin = ball.AddComponent<game::RandomRotator>();
    EXPECT_EQ(game::RandomRotator::m_Instance.Get(), &spin);
    // The spin stays off while the clock runs to 3000 * 0.02 = 60 seconds, so the one step
    // measured later has a large, known time.
    engine.RunFrames(3000, 0.02f);  // one step a frame, to a game time of 60 s
    spin.m_RotationIsEnabled = true;
    const Quaternion before = ball.GetTransform().Rotation();
    engine.RunFrames(1, 0.02f);
    // The angle grows with the total game time and not with the step's length: 10 * 60.02 = 600.2
    // degrees on each axis in a single step.
    const float m = 10.0f * 60.02f;  // the time of that step
    // Multiplying on the right applies the turn about the ball's own axes; the other order would
    // turn it about the world's.
    const Quaternion expected = before * Quaternion::Euler(m, m, m);
    EXPECT_GT(std::fabs(Quaternion::Dot(ball.GetTransform().Rotation(), expected)), 0.9999f);
    spin.m_RotationIsEnabled = false;
    const Quaternion off = ball.GetTransform().Rotation();
    engine.RunFrames(5, 0.02f);
    EXPECT_EQ(ball.GetTransform().Rotation(), off);
}

TEST_F(MoversTest, TheArrowFollowsAPressOnTheGroundAndNeverAppearsWithoutAHit) {
    GameObject& cameraObject = GameObject::Create("Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.AddComponent<Camera>();
    cameraObject.GetTransform().SetPositionAndRotation({0, 3, -6}, Quaternion::Euler(30, 0, 0));
    int made = 0;
    ArrowController& arrow = GameObject::Create("Aim").AddComponent<ArrowController>();
    // The counter goes up when a copy is made from the template and not when the template is
    // defined, so it tells how many arrows have appeared.
    arrow.arrow = MakeTemplate("Arrow", [&made](GameObject&) { ++made; });

    // Nothing under the pointer yet: no ground.
    Script().PressOnFrame(0, {270, 300}).ReleaseOnFrame(2, {270, 300});
    Frames(4);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(arrow.arrowInst);

    GameObject& ground = GameObject::Create("Ground");
    // The box is 1 high and centred at -0.5, which puts its top at height 0, where the hit point
    // is expected.
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {100, 1, 100};
    Script().PressOnFrame(0, {270, 300}).MoveOnFrame(2, {400, 300});
    // Only the press has been played so far. The drag comes on frame 2 of the script, so the arrow
    // is first seen before it turns.
    Frames(1);
    ASSERT_EQ(made, 1);
    ASSERT_TRUE(arrow.arrowInst);
    EXPECT_NEAR(arrow.firsHitPoint.y, 0.0f, 1e-3f);
    EXPECT_EQ(arrow.arrowInst->GetTransform().Position(), arrow.firsHitPoint);
    Frames(2);
    // Dragged to the right, the arrow turned about y only.
    const Vector3 e = arrow.arrowInst->GetTransform().EulerAngles();
    EXPECT_NE(e.y, arrow.startAngle);
    EXPECT_NEAR(std::fmod(e.x + 360.0f, 360.0f), 0.0f, 1e-3f);
    Script().ReleaseOnFrame(0, {400, 300});
    Frames(2);
    EXPECT_FALSE(arrow.arrowInst);
}

// Angles run from 0 up to 360 and are never negative. For the hit at x 3 the cross term is 0*0 -
// 5*3 = -15, giving 90; for x -3 it is 15, giving 270 and not -90.
TEST_F(MoversTest, TheTurnAngleMeasuresClockwiseInTheGroundPlane) {
    struct Case {
        Vector3 control, hit;
        float expected;
    } cases[] = {
        {{0, 0, 5}, {0, 0, 3}, 0.0f},     // same way
        {{0, 0, 5}, {3, 0, 0}, 90.0f},    // to the right: a.x*b.z - a.z*b.x < 0
        {{0, 0, 5}, {-3, 0, 0}, 270.0f},  // to the left
        {{0, 0, 5}, {0, 0, -1}, 180.0f},
        {{0, 0, 0}, {1, 0, 1}, 0.0f},     // no direction to measure from
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ArrowController::TurnAngle({0, 0, 0}, c.control, c.hit), c.expected, 1e-3f);
}

TEST_F(MoversTest, AnEffectRemovesItselfOrItsParentWhenItsParticlesAreOver) {
    int sounds = 0;
    TemplateRef sfx = MakeTemplate("Sfx", [&sounds](GameObject&) { ++sounds; });
    GameObject& parent = GameObject::Create("Holder");
    TemplateRef effect = MakeTemplate("Effect", [sfx](GameObject& root) {
        ParticleSystem& p = root.AddComponent<ParticleSystem>();
        p.duration = 0.2f;
        // Emission and the last particle's life add up to at most 0.4 seconds, or 24 frames.
        p.startLifetime = 0.2f;
        game::ParticleController& c = root.AddComponent<game::ParticleController>();
        c.SFX_Object = sfx;
        c.bKillParent = true;
    });
    GameObject* made = Instantiate(effect, &parent.GetTransform());
    ASSERT_NE(made, nullptr);
    // The sound is made while the effect is being instantiated, before a frame has run.
    EXPECT_EQ(sounds, 1);
    // Handles are taken while both objects live, because the raw pointers may no longer be used
    // once the objects are destroyed.
    const Handle<GameObject> holder(&parent), self(made);
    // 0.1 seconds in, particles are still due, so the holder must stand. The 60 frames after that
    // go well past the 0.4.
    Frames(6);
    EXPECT_TRUE(holder);
    Frames(60);
    EXPECT_FALSE(holder);
    EXPECT_FALSE(self);

    // Without a parent it takes itself away.
    const Handle<GameObject> lone(Instantiate(effect));
    Frames(60);
    EXPECT_FALSE(lone);
}

TEST_F(MoversTest, TheRotationResetIsAHalfTurnAboutX) {
    GameObject& o = GameObject::Create("Tipped");
    o.GetTransform().SetRotation(Quaternion::Euler(10, 20, 30));
    game::AnimationController& c = o.AddComponent<game::AnimationController>();
    c.Call("ChangeAnimState");
    const Quaternion q = o.GetTransform().Rotation();
    // A half turn about x is the quaternion (1, 0, 0, 0) or its negative, hence the absolute
    // value. The starting angles leave no trace, so the call sets the rotation and does not add to
    // it.
    EXPECT_NEAR(std::fabs(q.x), 1.0f, 1e-5f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, 0.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
}

// The back net is drawn where its cloth is: a ball through it bulges the drawn nodes by the
// particles' offsets (the cloth hangs a little in front of the drawn net), and once the net has
// settled and sleeps the mesh is back at rest exactly.
TEST_F(MoversTest, TheDrawnNetFollowsItsClothAndSettlesBackAtRest) {
    GameObject& gate = GameObject::Create("Gate");
    GameObject& frame = GameObject::Create("gate_net_cloth", &gate.GetTransform());
    frame.GetTransform().SetLocalPosition({0, 1, 1.95f});
    Cloth& cloth = frame.AddComponent<Cloth>();
    cloth.rows = 8;
    cloth.columns = 24;
    cloth.size = {6, 2};
    cloth.pinnedEdges = ClothEdgeTop | ClothEdgeLeft | ClothEdgeRight | ClothEdgeBottom;
    GameObject& look = GameObject::Create("NetBackModel", &gate.GetTransform());
    look.GetTransform().SetLocalPosition({0, 1, 2});
    // The grid is given in cells and the cloth in particles: 23 by 7 cells have 24 by 8 corners,
    // one for each particle.
    MeshRef mesh = Mesh::Grid(6, 2, cloth.columns - 1, cloth.rows - 1);
    mesh->dynamic = true;
    look.AddComponent<MeshFilter>(mesh);
    look.AddComponent<game::NetShape>().cloth = &cloth;
    // A copy, since the mesh's own vertices are rewritten as the net moves.
    const std::vector<Vector3> rest = mesh->vertices;

    GameObject& ball = GameObject::Create("Ball");
    // Straight at the node of row 3, column 12 (the cords' knots are what a ball pushes).
    ball.GetTransform().SetPosition({-3.0f + 12 * 6.0f / 23, 2.0f - 3 * 2.0f / 7, 0.5f});
    ball.AddComponent<SphereCollider>().radius = 0.11f;
    auto& body = ball.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.SetVelocity({0, 0, 12});
    cloth.sphereColliders = {ClothSphereColliderPair(ball.GetComponent<SphereCollider>())};
    // Ten frames at 12 units per second carry the ball 2 units, from z 0.5 to about 2.5, past the
    // cloth at 1.95.
    Frames(10);  // through the net and beyond

    ASSERT_FALSE(cloth.IsSleeping());
    float deepest = 0.0f;
    for (int row = 0; row < cloth.rows; ++row)
        for (int column = 0; column < cloth.columns; ++column) {
            // The cloth counts its rows from the top and the mesh from the bottom, so the row is
            // flipped: row 3, column 12 is vertex (8 - 1 - 3) * 24 + 12 = 108.
            const std::size_t node = static_cast<std::size_t>((cloth.rows - 1 - row) * cloth.columns + column);
            // How far the particle is from its own rest place, both in world space. Comparing
            // positions instead would bring in the 0.05 between the cloth and the drawn net.
            const Vector3 pushed = cloth.WorldPositions()[cloth.Index(row, column)] -
                                   frame.GetTransform().TransformPoint(cloth.RestLocalPosition(row, column));
            const Vector3 drawn = mesh->vertices[node] - rest[node];
            EXPECT_NEAR(drawn.z, pushed.z, 1e-4f) << "row " << row << ", column " << column;
            deepest = std::max(deepest, drawn.z);
        }
    // Without this, a net that never moved would pass, as both offsets would be zero at each node.
    EXPECT_GT(deepest, 0.05f) << "the cords the ball went through are drawn bulging back";

    ball.GetTransform().SetPosition({0, 1, -20});
    // Left at 12 units per second, the ball would fly back from z -20 into the net in under two
    // seconds, well within the wait below.
    body.SetVelocity({0, 0, 0});
    ASSERT_TRUE(engine.RunUntil([&] { return cloth.IsSleeping(); }, 300, kFrame));
    // One more frame lets the drawn net take in that the cloth has gone to sleep. The comparison
    // is exact, so leftover tiny offsets would fail it.
    Frames(1);
    EXPECT_EQ(mesh->vertices, rest);
}

// A run that draws no frames (headless) leaves its cloth unstepped and awake: the drawn net is
// left alone, not copied node by node at every frame for nobody to see.
TEST_F(MoversTest, ARunThatDrawsNoFramesLeavesTheDrawnNetAlone) {
    engine.drawsFrames = false;
    GameObject& frame = GameObject::Create("gate_net_cloth");
    Cloth& cloth = frame.AddComponent<Cloth>();  // its particles made at its own rows and columns
    GameObject& look = GameObject::Create("NetBackModel");
    MeshRef mesh = Mesh::Grid(6, 2, cloth.columns - 1, cloth.rows - 1);
    mesh->dynamic = true;
    look.AddComponent<MeshFilter>(mesh);
    look.AddComponent<game::NetShape>().cloth = &cloth;
    const std::uint32_t version = mesh->Version();
    Frames(30);
    // These two checks rule out other reasons for an untouched mesh: the cloth is awake, and its
    // particles match the vertices one for one.
    ASSERT_FALSE(cloth.IsSleeping());
    ASSERT_EQ(cloth.ParticleCount(), static_cast<int>(mesh->vertices.size()));
    EXPECT_EQ(mesh->Version(), version);
    engine.drawsFrames = true;
}

}  // namespace
