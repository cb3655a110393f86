// The actors in the real stadium: the equipped skin's wall and goalkeeper, the ball in use, the
// pool of wall players, and a shot into the wall.
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/Animation.h"
#include "engine/render/Renderer.h"
#include "game/actors/AimArrow.h"
#include "game/actors/BallVariator.h"
#include "game/actors/EquipForRun.h"
#include "game/actors/Footballer.h"
#include "game/actors/Goalkeeper.h"
#include "scenes/Actors.h"
#include "tests/match/MatchFixture.h"

namespace {

using namespace matchtest;
using game::BallVariator;
using game::EquipForRun;
using game::InventoryLoader;

// Tests built on this fixture run in the real stadium scene. Equip writes a global choice and
// Start builds the level, so a test that wants a certain ball or skin calls Equip first. The
// helpers then look the figures and the keeper up from the current level each time, because a new
// level means new objects.
class EquippedSceneTest : public MatchTest {
protected:
    EquippedSceneTest() { scenes::SetOpenPitch(false); }
    // The choice is a global, so it would outlive the test. Clearing it here lets the next test
    // begin with nothing equipped.
    ~EquippedSceneTest() override { game::g_EquipForRun.reset(); }

    // Loads the stadium; the level's components start on the frame after its build.
    void Start(GameType type) {
        StartMatch(type);
        Frames(1);
    }
    // Joins the texts of the logged errors, one to a line. An empty result means no error was
    // logged, so it works both as a checked value and as a failure message.
    std::string Errors() const {
        std::string out;
        for (const auto& line : log.Lines())
            if (line.level == LogLevel::Error) out += line.text + "\n";
        return out;
    }
    // Both choices are replaced at once: Equip(std::nullopt, 3) also drops a ball set earlier.
    void Equip(std::optional<int> ball, std::optional<int> obstacle) {
        game::g_EquipForRun = EquipForRun{ball, obstacle};
    }
    static GameObject* Level() { return Logic()->level.Get(); }
    // Collects the first child of each point that has one, in child order. Empty points are
    // skipped, so an index here counts figures and not points: with points 0 and 2 filled, result
    // 1 stands at point 2. A level without this path gives an empty list. There must be a current
    // level.
    static std::vector<GameObject*> WallPlayers() {
        std::vector<GameObject*> out;
        Transform* points = Level()->GetTransform().Find("Wall/PlayerPoints");
        if (!points) return out;
        for (int i = 0; i < points->ChildCount(); ++i)
            if (points->GetChild(i)->ChildCount() > 0) out.push_back(&points->GetChild(i)->GetChild(0)->GetGameObject());
        return out;
    }
    static game::GoalKeeperVariator* Keeper() {
        return Level()->GetComponentInChildren<game::GoalKeeperVariator>();
    }
};

TEST_F(EquippedSceneTest, TheFourthSkinDressesTheWallFromItsOwnSetAndShowsTheFourthKeeper) {
    // Skins count from zero, so 3 is the fourth.
    Equip(std::nullopt, 3);
    Start(GameType::Tournament);
    ASSERT_EQ(game::InventoryController::GetCurrentItem(game::ShopProdType::Obstacle), 3);
    ASSERT_EQ(Logic()->m_AllObstacles.size(), 8u);
    const std::vector<GameObject*> wall = WallPlayers();
    ASSERT_FALSE(wall.empty());
    for (std::size_t i = 0; i < wall.size(); ++i) {
        // Compares addresses: the figures at the points are the set's own objects in the set's
        // order, not copies of them.
        EXPECT_EQ(wall[i], Logic()->m_VelmorObstacle[i].Get());
        EXPECT_TRUE(wall[i]->ActiveInHierarchy());
        EXPECT_EQ(wall[i]->tag, "FootballUnit");
    }
    game::GoalKeeperVariator* keeper = Keeper();
    ASSERT_NE(keeper, nullptr);
    ASSERT_EQ(keeper->m_GoalKeepers.size(), 8u);
    // Exactly one of the eight keepers may be switched on, the one with the skin's index.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(keeper->m_GoalKeepers[i]->ActiveSelf(), i == 3) << i;
}

TEST_F(EquippedSceneTest, PickupsStayOutOfTheWallAndMovingWallsCarryTheirFigures) {
    Start(GameType::Tournament);
    int movingWalls = 0;
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        WaitForPlay();
        const Vector3 pickup = GameObject::Find("Bonus_Ball")->GetTransform().Position();
        for (GameObject* f : WallPlayers()) {
            const Vector3 p = f->GetTransform().Position();
            // Measured on the ground, leaving height out. A pickup 1.0 to the side of a figure is
            // inside the 1.2 and must then hang at 2.3 or higher; one 1.5 away may have any
            // height.
            if (Vector2::Distance({p.x, p.z}, {pickup.x, pickup.z}) < 1.2f) {
                EXPECT_GE(pickup.y, 2.3f);
            }
        }
        const std::vector<GameObject*> wall = WallPlayers();
        // A moving wall is recognised by the Footballer on the point, the figure's parent. The
        // figure itself is only carried along, so its world position shows the movement.
        if (!wall.empty() && wall[0]->GetTransform().Parent()->GetGameObject().GetComponent<game::Footballer>()) {
            ++movingWalls;
            const Vector3 before = wall[0]->GetTransform().Position();
            Frames(20);
            EXPECT_GT(Vector3::Distance(wall[0]->GetTransform().Position(), before), 0.1f);
            Global::m_IsPaused = true;
            // Read after the pause is set and compared exactly, since not even a small drift is
            // allowed.
            const Vector3 paused = wall[0]->GetTransform().Position();
            Frames(20);
            EXPECT_EQ(wall[0]->GetTransform().Position(), paused);
            // The flag is global, so it has to be cleared before the shot below and the next pass
            // of the loop.
            Global::m_IsPaused = false;
        }
        // On to the next level: a shot wide of everything.
        Swipe(300.0f, -250.0f, 9);
        const Handle<GameObject> current = Logic()->level;
        // The handle turns false once the old level is destroyed. Testing Logic()->level alone
        // would succeed at once on the level still standing.
        ASSERT_TRUE(RunUntil([&] { return !current && Logic()->level; }, 900));
        Frames(2);
    }
    // Guards against an empty pass: if no level had a moving wall, the checks inside the branch
    // above would never have run.
    EXPECT_GT(movingWalls, 0);
}

TEST_F(EquippedSceneTest, TheBallInUseSetsItsSizeAndCollidersAndRegistersWithTheNet) {
    // The radius share is relative to the normal 0.11, and capsule tells which of the two
    // colliders has to be on.
    struct Case {
        int ball;
        float radiusShare;
        bool capsule;
    } cases[] = {{0, 1.0f, false}, {39, 0.5f, false}, {38, 1.0f / 3.0f, false}, {33, 1.0f, true}, {7, 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ball);
        Equip(c.ball, std::nullopt);
        Start(GameType::Practice);
        GameObject& ball = Ball()->GetGameObject();
        const BallVariator* look = ball.GetComponent<BallVariator>();
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->m_ID, c.ball);
        // Ball 39 gives 0.11 * 0.5 = 0.055, and ball 38 about 0.037.
        const float radius = 0.11f * c.radiusShare;
        EXPECT_NEAR(ball.GetComponent<SphereCollider>()->radius, radius, 1e-6f);
        // The drawn mesh is scaled by the collider's radius, so changing one without the other
        // makes the ball look larger or smaller than it collides.
        EXPECT_NEAR(look->m_MeshFilter->GetTransform().LocalScale().x, radius, 1e-6f);
        // Both colliders exist on the ball, with exactly one enabled. The sphere keeps its radius
        // even when it is off, which the check above relies on for ball 33.
        EXPECT_EQ(ball.GetComponent<SphereCollider>()->IsEnabled(), !c.capsule);
        EXPECT_EQ(ball.GetComponent<CapsuleCollider>()->IsEnabled(), c.capsule);
        EXPECT_EQ(look->m_MeshFilter->mesh, look->m_BallMeshes[static_cast<std::size_t>(c.ball)]);
        EXPECT_EQ(look->m_MeshRenderer->SharedMaterial(), look->m_Materials[static_cast<std::size_t>(c.ball)].get());
        // The net reacts to this ball, whichever of its colliders is on.
        const Cloth* cloth = Logic()->m_NetCloth.Get();
        ASSERT_NE(cloth, nullptr);
        ASSERT_EQ(cloth->sphereColliders.size(), 1u);
        EXPECT_EQ(cloth->sphereColliders[0].first.Get(), ball.GetComponent<SphereCollider>());
        ASSERT_EQ(cloth->capsuleColliders.size(), 1u);
        EXPECT_EQ(cloth->capsuleColliders[0].Get(), ball.GetComponent<CapsuleCollider>());
        // A waiting ball stays on its spot, the oblong one too (the small ones settle down).
        const Vector3 spot = ball.GetTransform().Position();
        Frames(90);
        const Vector3 now = ball.GetTransform().Position();
        EXPECT_LT(Vector2::Distance({now.x, now.z}, {spot.x, spot.z}), 0.02f);
        // At rest on a pitch at height 0, the centre lies one radius up. The half-size ball must
        // therefore end near 0.055.
        EXPECT_NEAR(now.y, radius, 0.01f);
    }
}

// The small balls are drawn smaller, but a press meant for a normal ball still takes them and
// their ready ring still lies on the ground around them.
TEST_F(EquippedSceneTest, TheSmallBallsTakeAPressAsLargeAsANormalBallsAndShowTheirRing) {
    const Vector2 offsets[] = {{12, 0}, {-12, 0}, {0, 12}, {0, -12}};
    // Ball 0 has the normal size and serves as the yardstick for the two small ones.
    for (int number : {0, 38, 39}) {
        for (const Vector2& offset : offsets) {
            SCOPED_TRACE(std::to_string(number) + " at " + std::to_string(offset.x) + "," + std::to_string(offset.y));
            Equip(number, std::nullopt);
            // Each pass ends with a kick, so each combination of ball and offset gets a fresh
            // match with a waiting ball.
            Start(GameType::Practice);
            WaitForPlay();
            Frames(30);  // the ball settles on its spot
            GameObject& ball = Ball()->GetGameObject();
            // The test expects the ring to be the ball's first child; putting another child before
            // it would break this lookup.
            Transform* ring = ball.GetTransform().GetChild(0);
            ASSERT_NE(ring, nullptr);
            EXPECT_TRUE(ring->GetGameObject().ActiveInHierarchy());
            EXPECT_NEAR(ring->Position().y, 0.01f, 0.005f);
            // The world scale is 0.11 * 2.2 = 0.242 for all three balls: the ring is sized from
            // the normal radius, not from the smaller drawn one.
            EXPECT_NEAR(ring->LossyScale().x, 0.11f * 2.2f, 1e-4f);

            Swipe(190.0f, 0.0f, 9, offset);
            EXPECT_TRUE(RunUntil([&] { return Ball()->bKicked; }, 30));
            EXPECT_FALSE(ring->GetGameObject().ActiveSelf());
        }
    }
    EXPECT_EQ(Errors(), "");
}

// A press on the ball makes the arrow at a point up on the ball's surface; the arrow still
// lies on the pitch and starts past the ready ring, so it never crosses the ball.
TEST_F(EquippedSceneTest, TheAimArrowLiesOnThePitchPastTheBall) {
    Start(GameType::Practice);
    WaitForPlay();
    GameObject* guide = GameObject::Find("AimGuide");
    ASSERT_NE(guide, nullptr);
    const game::ArrowController* aim = guide->GetComponent<game::ArrowController>();
    ASSERT_NE(aim, nullptr);
    // The ball's place and its point on the screen are read once for all three drags. That holds
    // only while no drag ends in a kick, which the last check of the loop confirms.
    const Vector3 ball = Ball()->GetTransform().Position();
    const Vector2 from = BallOnScreen();
    for (const Vector2& to : {Vector2{0, 90}, Vector2{-60, 80}, Vector2{70, 60}}) {
        SCOPED_TRACE(std::to_string(to.x) + "," + std::to_string(to.y));
        ScriptedInput& s = Script();
        s.PressOnFrame(0, from);
        s.MoveOnFrame(6, from + to);
        Frames(12);  // held, not released
        const GameObject* arrow = aim->arrowInst.Get();
        ASSERT_NE(arrow, nullptr);
        EXPECT_GT(aim->firsHitPoint.y, 0.05f);  // the press met the ball, not the pitch
        int parts = 0;
        for (const MeshRenderer* r : arrow->GetComponentsInChildren<MeshRenderer>()) {
            ++parts;
            EXPECT_NEAR(r->GetTransform().Position().y, scenes::kAimArrowHeight, 1e-4f) << r->GetGameObject().name;
        }
        // The count also proves that the height check above ran on both parts and not on an empty
        // list.
        EXPECT_EQ(parts, 2);
        // The shaft's near end stays outside the ready ring round the ball.
        const Transform* shaft = arrow->GetTransform().Find("Picture/Shaft");
        ASSERT_NE(shaft, nullptr);
        // Goes back from the shaft's centre by half its length, taking the z scale as that length.
        // With the centre 1.0 from the ball and a scale of 1.2, the near end is 0.4 away, clear of
        // the ring's 0.242.
        const Vector3 nearEnd = shaft->Position() - shaft->Forward() * (shaft->LossyScale().z * 0.5f);
        EXPECT_GT(Vector2::Distance({nearEnd.x, nearEnd.z}, {ball.x, ball.z}), 0.11f * 2.2f);
        // Let go lower than the press: no kick, the ball stays ready for the next case.
        input.RemoveSource(scripts.back().get());
        Script().ReleaseOnFrame(0, from - Vector2{0, 20});
        Frames(2);
        EXPECT_FALSE(aim->arrowInst);
        EXPECT_FALSE(Ball()->bKicked);
    }
}

TEST_F(EquippedSceneTest, AShopBallShowsItsOwnNumberAndSpinsWithinItsDrawnRange) {
    // The match is started only to borrow its ball's meshes and materials for the shop ball.
    Start(GameType::Practice);
    const BallVariator* match = Ball()->GetGameObject().GetComponent<BallVariator>();
    GameObject& product = GameObject::Create("ShopBall");
    GameObject& model = GameObject::Create("Model", &product.GetTransform());
    BallVariator& shop = product.AddComponent<BallVariator>();
    // The fields are filled in before a frame runs, because by the end of the next frame the ball
    // must already show its material.
    shop.m_VariatorType = game::VariatorType::Shop;
    shop.m_ID = 0 + 5;  // position 5 of the strip
    shop.m_BallMeshes = match->m_BallMeshes;
    shop.m_Materials = match->m_Materials;
    shop.m_MeshFilter = &model.AddComponent<MeshFilter>();
    shop.m_MeshRenderer = &model.AddComponent<MeshRenderer>();
    Frames(1);
    EXPECT_EQ(shop.m_MeshRenderer->SharedMaterial(), match->m_Materials[5].get());
    // The spin is drawn at random, so only its limits on each axis can be checked.
    EXPECT_LE(std::fabs(shop.m_Rotation.x), 15.0f);
    EXPECT_LE(std::fabs(shop.m_Rotation.y), 30.0f);
    EXPECT_LE(std::fabs(shop.m_Rotation.z), 45.0f);
    const Quaternion before = product.GetTransform().Rotation();
    Frames(10);
    // The dot product is the cosine of half the angle between the two rotations, so below 0.99999
    // means a turn of more than about half a degree. The absolute value is needed because q and -q
    // are the same rotation.
    EXPECT_LT(std::fabs(Quaternion::Dot(product.GetTransform().Rotation(), before)), 0.99999f);
}

TEST_F(EquippedSceneTest, AnArrangementTakesTheFirstPlayersInChildOrderAndGivesThemBack) {
    Equip(std::nullopt, 2);
    Start(GameType::Practice);
    GameLogic* logic = Logic();
    GameObject& level = GameObject::Create("Arrangement");
    GameObject& points = GameObject::Create("Points", &level.GetTransform());
    std::vector<GameObject*> spots;
    for (int i = 0; i < 4; ++i) {
        GameObject& p = GameObject::Create("P" + std::to_string(i), &points.GetTransform());
        // Each spot has its own place and turn, so a player at the wrong spot shows up: spot 3 is
        // at x 1.5, turned 30 degrees.
        p.GetTransform().SetPositionAndRotation({-1.5f + i, 0, -30}, Quaternion::Euler(0, 10.0f * i, 0));
        spots.push_back(&p);
    }
    game::Footballer& mover = spots[2]->AddComponent<game::Footballer>();
    // Added last, when the points and the mover are in place for it to find.
    level.AddComponent<InventoryLoader>();
    Frames(1);
    for (int i = 0; i < 4; ++i) {
        GameObject* player = logic->m_BodyBuilder[static_cast<std::size_t>(i)].Get();
        EXPECT_EQ(player->GetTransform().Parent(), &spots[static_cast<std::size_t>(i)]->GetTransform());
        EXPECT_LT(Vector3::Distance(player->GetTransform().Position(), spots[static_cast<std::size_t>(i)]->GetTransform().Position()), 1e-4f);
        EXPECT_TRUE(player->ActiveInHierarchy());
    }
    // The loader also hands the figure to a mover on the point, which needs it to notice when the
    // figure is tipped.
    EXPECT_EQ(mover.m_Child.Get(), logic->m_BodyBuilder[2].Get());

    // The match controller hands the players back as it clears the level.
    logic->level = &level;
    // The players are children of the level's points at this moment, so they must be moved out
    // before the level is destroyed or they would go with it. The null check below catches that.
    logic->DestroyLevel();
    Frames(1);
    EXPECT_FALSE(logic->level);
    for (int i = 0; i < 4; ++i) {
        GameObject* player = logic->m_BodyBuilder[static_cast<std::size_t>(i)].Get();
        ASSERT_NE(player, nullptr) << "the pool lost player " << i;
        EXPECT_EQ(player->GetTransform().Parent(), &logic->m_ObstaclesParent->GetTransform());
        EXPECT_FALSE(player->ActiveSelf());
        // Place and turn are reset exactly, so nothing from the last arrangement carries over into
        // the next one.
        EXPECT_EQ(player->GetTransform().LocalPosition(), Vector3{});
        EXPECT_EQ(player->GetTransform().LocalRotation(), Quaternion::Identity());
    }
}

TEST_F(EquippedSceneTest, AShotIntoTheWallTipsAFigureAndSoundsTheKeeperAndTheNextLevelGetsTheWallBack) {
    Start(GameType::Tournament);
    WaitForPlay();
    // The first level leaves a newcomer an open lane; the second puts a full wall across the
    // ball's line. The first shot goes in (or wide) to get there.
    const Handle<GameObject> opening = Logic()->level;
    Swipe(340.0f, 0.0f, 9);
    // Waits for a ball that has not been kicked as well as for the new level, so the second swipe
    // cannot meet the first shot's ball.
    ASSERT_TRUE(RunUntil([&] { return !opening && Logic()->level && Ball() && !Ball()->bKicked; }, 900));
    WaitForPlay();
    const std::vector<GameObject*> wall = WallPlayers();
    ASSERT_GE(wall.size(), 3u);
    Swipe(190.0f, 0.0f, 9);  // a short swipe stays low
    ASSERT_TRUE(RunUntil([&] { return Ball()->bKicked; }, 30));
    GameObject* tipped = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Which figure gets hit is not fixed, so the whole wall is polled each frame. If
            // several play the animation, the last in the list is kept.
            for (GameObject* f : wall)
                if (f->GetComponent<Animation>()->IsPlaying("ObstacleAnim")) tipped = f;
            return tipped != nullptr;
        },
        120));
    EXPECT_TRUE(Slot(&game::SoundController::m_GoalKeeper)->m_AudioSource->IsPlaying());
    Frames(40);
    // Subtracts the nearest full turn before measuring the tilt: 270 becomes -90 and passes, while
    // 350 becomes -10 and fails.
    EXPECT_GT(std::fabs(tipped->GetTransform().EulerAngles().x - 360.0f * std::round(tipped->GetTransform().EulerAngles().x / 360.0f)), 45.0f);
    EXPECT_LE(Logic()->Score, 1) << "the first shot may score; the wall stopped the second";

    // The missed shot clears the level; the next one stands the same figures up again.
    const Handle<GameObject> first = Logic()->level;
    ASSERT_TRUE(RunUntil([&] { return !first && Logic()->level; }, 600));
    Frames(1);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "InventoryLoader")) << Errors();
    const std::vector<GameObject*> again = WallPlayers();
    ASSERT_FALSE(again.empty());
    // Nothing was equipped, so the wall comes from the default set, and the address shows that the
    // pooled figure itself is back.
    EXPECT_EQ(again[0], Logic()->m_DefaultObstacle[0].Get());
    for (GameObject* f : again) {
        const float x = f->GetTransform().LocalEulerAngles().x;
        // Figures tipped in the last level must stand upright again. Adding 360 before the
        // remainder makes 0 and 360 count as the same angle.
        EXPECT_NEAR(std::fmod(x + 360.0f, 360.0f), 0.0f, 1e-3f);
    }
}

TEST(EquipForRunTest, ParsesTheBallAndSkinAndRefusesAnythingElse) {
    std::string error;
    auto both = EquipForRun::Parse("ball=33,obstacle=3", error);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->ball, 33);
    EXPECT_EQ(both->obstacle, 3);
    auto one = EquipForRun::Parse("obstacle=7", error);
    ASSERT_TRUE(one);
    // Either key may be given alone; the other choice then stays empty instead of becoming 0,
    // which is a real ball number.
    EXPECT_FALSE(one->ball);
    // In order: no equals sign, no value, a negative number, trailing letters, an unknown key, an
    // empty item between commas, and a number too large for a 32-bit int.
    for (const char* bad : {"ball", "ball=", "ball=-1", "ball=3x", "hat=2", "ball=1,,obstacle=2", "ball=99999999999"}) {
        // Cleared for each case, so a message left by the one before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(EquipForRun::Parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// The shop's coarser previews keep each ball's shape: the oblong one drawn out along z as the
// match ball is, the round ones round, with fewer triangles.
TEST(BallPreviewMeshesTest, EachBallKeepsItsShapeWithFewerTriangles) {
    const auto& full = scenes::BallMeshes();
    const auto& preview = scenes::BallPreviewMeshes();
    ASSERT_EQ(preview.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
        SCOPED_TRACE(i);
        Vector3 fullMin, fullMax, min, max;
        full[i]->Bounds(fullMin, fullMax);
        preview[i]->Bounds(min, max);
        // Comparing the extents along both z and x keeps the proportions: a preview that rounded
        // off the oblong ball would miss on z.
        EXPECT_NEAR(max.z, fullMax.z, 1e-4f);
        EXPECT_NEAR(max.x, fullMax.x, 1e-4f);
        EXPECT_LT(preview[i]->indices.size(), full[i]->indices.size());
        EXPECT_EQ(preview[i]->SubMeshCount(), full[i]->SubMeshCount());
    }
}

}  // namespace
