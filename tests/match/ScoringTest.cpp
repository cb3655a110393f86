// What a ball's contacts decide: goals, misses, the silent "Back", pickups, the multiplier,
// and the bodies that damp the flight.
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/rewards/GameOverController.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

// Puts a started match into a chosen state, then hands the ball's contact handlers the scene's own
// named volumes and checks the score, flags, HUD text and sounds that follow. Begin comes first in
// every test on this fixture: it supplies the ball and marks it kicked, so a contact counts
// without a flight. Ball and match logic keep separate goal and miss flags, and several tests turn
// on the two disagreeing. One test on the plain MatchTest fixture swipes a real shot instead.
class ScoringTest : public MatchTest {
protected:
    // Returns void because ASSERT_NE can only be used in a function that returns nothing. Calling
    // it again starts a new match and fetches that match's ball, which is how the looping tests
    // separate their cases.
    void Begin(GameType type) {
        StartMatch(type);
        WaitForPlay();
        ball = Ball();
        ASSERT_NE(ball, nullptr);
        ball->bKicked = true;  // contacts count only for a kicked ball
    }
    static Collider& Volume(const char* name) {
        GameObject* o = GameObject::Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o->GetComponent<Collider>();
    }
    // Fills in just the collider and its object; the rest of the Collision keeps its default
    // values.
    static Collision Touch(const char* name) {
        Collision c;
        c.collider = &Volume(name);
        c.gameObject = &c.collider->GetGameObject();
        return c;
    }
    static bool Playing(game::SoundSlot slot) { return Slot(slot)->m_AudioSource->IsPlaying(); }
    // Stopping the source first means a later Playing check reports only a sound started since.
    static void Silence(game::SoundSlot slot) { Slot(slot)->m_AudioSource->Stop(); }

    BallController* ball = nullptr;
};

TEST_F(ScoringTest, ConsecutiveGoalsScoreOneToFiveThenFiveAgain) {
    Begin(GameType::Tournament);
    const int points[] = {1, 2, 3, 4, 5, 5, 5};
    // The HUD shows what the next goal will be worth, so this runs one step ahead of the points:
    // the first goal scores 1 and leaves "2X". From the fourth goal on it stays at "5X", and the
    // seven goals total 25.
    const char* shown[] = {"2X", "3X", "4X", "5X", "5X", "5X", "5X"};
    int total = 0;
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i + 1);
        Silence(&game::SoundController::m_Multiplier);
        // Calling Goal directly lets one ball score seven times in a row, with no new shot
        // between.
        Logic()->Goal(ball);
        total += points[i];
        EXPECT_EQ(Logic()->Score, total);
        EXPECT_EQ(Hud()->txt_Score->text, std::to_string(total));
        EXPECT_EQ(Hud()->txt_MP->text, shown[i]);
        // The multiplier sound plays only while the multiplier rises.
        EXPECT_EQ(Playing(&game::SoundController::m_Multiplier), i < 4);
    }
}

TEST_F(ScoringTest, ABallThatGoesInAfterTheMatchEndedChangesNothing) {
    // A slow last ball still rolls when its shot is resolved and the match ends; the panel has
    // already read the score by the time it crosses the line.
    for (GameType type : {GameType::Tournament, GameType::TimeAttack}) {
        SCOPED_TRACE(static_cast<int>(type));
        Begin(type);
        Logic()->Goal(ball);
        // Clears the marks the first goal left on the ball and the match, so that only the ended
        // match can turn the second entry away.
        ball->bGoal = false;
        Logic()->bGoal = false;
        Logic()->bStopTime = false;
        Logic()->GameOver();
        ball->OnTriggerEnter(Volume("GoalTrigger"));
        // These are the first goal's results. A second goal counted at 2X would have made the
        // score 3.
        EXPECT_EQ(Logic()->Score, 1);
        EXPECT_EQ(Logic()->xpCount, 2);
        EXPECT_EQ(Hud()->txt_Score->text, "1");
        EXPECT_EQ(Hud()->txt_MP->text, "2X");
        EXPECT_FALSE(Logic()->bGoal);
        EXPECT_FALSE(Logic()->bStopTime);
    }
}

TEST_F(ScoringTest, AGoalInPracticeScoresNothingButEndsTheShotAsAGoal) {
    Begin(GameType::Practice);
    ball->OnTriggerEnter(Volume("GoalTrigger"));
    EXPECT_TRUE(ball->bGoal);
    EXPECT_TRUE(Logic()->bGoal);
    EXPECT_TRUE(Logic()->bStopTime);
    EXPECT_EQ(Logic()->Score, 0);
    // The multiplier stays at its starting value too, so practice goals build no streak.
    EXPECT_EQ(Logic()->xpCount, 1);
}

TEST_F(ScoringTest, TheFirstOfOutAndGoalDecides) {
    struct Case {
        const char* first;
        const char* second;
        int score;
        bool missed;
    };
    // Whichever contact comes first settles the shot: out and then goal scores 0, while goal and
    // then out keeps the 1 point and records no miss.
    const Case cases[] = {{"Left", "GoalTrigger", 0, true}, {"GoalTrigger", "Left", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Begin(GameType::Tournament);
        ball->OnTriggerEnter(Volume(c.first));
        ball->OnTriggerEnter(Volume(c.second));
        EXPECT_EQ(Logic()->Score, c.score);
        EXPECT_EQ(ball->bMissed, c.missed);
        EXPECT_EQ(ball->bGoal, !c.missed);
        EXPECT_EQ(Logic()->bMissed, c.missed);
    }
}

TEST_F(ScoringTest, BehindTheGoalIsOutButSilent) {
    Begin(GameType::Tournament);
    Silence(&game::SoundController::m_GoalMissedCrowd);
    ball->OnTriggerEnter(Volume("Back"));
    EXPECT_TRUE(ball->bMissed);
    EXPECT_FALSE(Logic()->bMissed) << "no miss report, so no crowd";
    EXPECT_FALSE(Playing(&game::SoundController::m_GoalMissedCrowd));
    // The silent out still settles the shot, so a ball coming into the goal afterwards earns
    // nothing.
    ball->OnTriggerEnter(Volume("GoalTrigger"));
    EXPECT_EQ(Logic()->Score, 0);
}

TEST_F(ScoringTest, AnUnkickedBallAndAnOlderBallScoreNothing) {
    Begin(GameType::Tournament);
    ball->bKicked = false;
    ball->OnTriggerEnter(Volume("GoalTrigger"));
    EXPECT_FALSE(ball->bGoal);

    // A second ball that is not the match's current one. It takes the goal mark on itself, but the
    // match's flag and score stay as they were.
    GameObject* older = Instantiate(Logic()->ball, {30, 0.11f, -30}, Quaternion::Identity());
    BallController* other = older->GetComponent<BallController>();
    other->bKicked = true;
    other->OnTriggerEnter(Volume("GoalTrigger"));
    EXPECT_TRUE(other->bGoal);
    EXPECT_FALSE(Logic()->bGoal);
    EXPECT_EQ(Logic()->Score, 0);
}

TEST_F(ScoringTest, PickupsAndTheNet) {
    Begin(GameType::Tournament);
    GameObject* pickup = Logic()->bonusBall.Get();
    ASSERT_TRUE(pickup->ActiveSelf()) << "a tournament level shows the extra ball";

    // At the most balls the pickup only disappears.
    ball->OnTriggerEnter(Volume("Bonus_Ball"));
    EXPECT_FALSE(pickup->ActiveSelf());
    EXPECT_EQ(Logic()->currentBallCount, 5);

    // Below it, it gives a ball back and shows its mark...
    Logic()->currentBallCount = 3;
    // Hides the fourth mark so its return can be seen: the count goes from 3 to 4, and the fourth
    // mark is child 3, counting from zero.
    Hud()->HideBall(4);
    Logic()->Bonus("Ball");
    EXPECT_EQ(Logic()->currentBallCount, 4);
    EXPECT_TRUE(Hud()->ballCounter->GetChild(3)->GetChild(0)->ActiveSelf());

    // ...but not to a ball that has touched the net first.
    pickup->SetActive(true);
    // The pickup is showing again and the count, 4, is below 5, so a ball could be given here; the
    // net touch alone prevents it.
    ball->OnTriggerEnter(Volume("Net_Zone"));
    EXPECT_TRUE(ball->bNetTouched);
    ball->OnTriggerEnter(Volume("Bonus_Ball"));
    EXPECT_TRUE(pickup->ActiveSelf());
    EXPECT_EQ(Logic()->currentBallCount, 4);
}

// The end-of-tournament count: gold at each HUD ball mark as it turns into points, then the
// confetti, which clears itself so the match can go on.
TEST_F(ScoringTest, TheBonusCountBurstsAtEachBallMarkThenConfettiThatClearsItself) {
    Begin(GameType::Tournament);
    GameLogic& logic = *Logic();
    // Read before the count starts, because the expected total depends on it: 5 balls would give
    // 500.
    const int balls = logic.currentBallCount;
    ASSERT_GT(balls, 1);
    Transform& camera = Camera::Main()->GetTransform();
    // Looks only at the camera's direct children and skips those already waiting to be destroyed,
    // which can still be listed.
    auto copies = [&camera](const std::string& name) {
        std::vector<GameObject*> found;
        for (int i = 0; i < camera.ChildCount(); ++i)
            if (GameObject* c = &camera.GetChild(i)->GetGameObject(); c->name == name && !c->IsDestroyPending())
                found.push_back(c);
        return found;
    };
    auto screenOf = [](const Vector3& world) {
        const Vector3 p = Camera::Main()->WorldToScreenPoint(world);
        return Vector2{p.x, p.y};
    };

    ASSERT_TRUE(logic.Call("AddBonusScore"));
    // The first burst stands under the last ball's mark from the start.
    std::vector<GameObject*> coins = copies("BonusScore");
    ASSERT_EQ(coins.size(), 1u);
    Transform* mark = Hud()->ballCounter->GetTransform().Find("Ball_" + std::to_string(balls));
    ASSERT_NE(mark, nullptr);
    const Vector2 markOnScreen = mark->GetGameObject().GetComponent<RectTransform>()->ScreenPosition();
    // The burst stands in the world and the mark in the HUD, so they are compared on the screen,
    // to within one pixel.
    EXPECT_LT(Vector2::Distance(screenOf(coins[0]->GetTransform().Position()), markOnScreen), 1.0f);
    Frames(1);
    const ParticleSystem* sparkles = coins[0]->GetComponent<ParticleSystem>();
    ASSERT_NE(sparkles, nullptr);
    EXPECT_GT(sparkles->ParticleCount(), 10);

    ASSERT_TRUE(RunUntil([&] { return bool(logic.particleInstance); }, 200));
    EXPECT_EQ(logic.Score, 100 * balls);
    GameObject& confetti = *logic.particleInstance;
    EXPECT_EQ(confetti.GetTransform().Parent(), &camera);
    Frames(2);
    int flakes = 0;
    for (const ParticleSystem* ps : confetti.GetComponentsInChildren<ParticleSystem>(true)) flakes += ps->ParticleCount();
    EXPECT_GT(flakes, 100);
    // Every burst has gone by itself once its sparkles or flakes are done.
    ASSERT_TRUE(RunUntil([&] { return !logic.particleInstance; }, 400));
    EXPECT_TRUE(copies("BonusScore").empty());
    EXPECT_TRUE(game::GameOverController::instance->gameOverMenu->ActiveSelf());
}

TEST_F(ScoringTest, ExtraTimeHasNoUpperLimit) {
    Begin(GameType::TimeAttack);
    Logic()->currentTime = 2.0f;
    ball->OnTriggerEnter(Volume("Bonus_Time"));
    // The pickup adds 5 seconds to the 2 that were left.
    EXPECT_FLOAT_EQ(Logic()->currentTime, 7.0f);
    EXPECT_FALSE(Logic()->bonusTime->ActiveSelf());
}

TEST_F(ScoringTest, TheStandsAlmostStopTheBallAndTheNetCatchesIt) {
    Begin(GameType::Tournament);
    ball->m_Rbdoy->SetVelocity({0, 0, 20});
    ball->OnCollisionEnter(Touch("Tribune_Back"));
    // From 20 down to 0.4, a fiftieth of the speed.
    EXPECT_NEAR(ball->m_Rbdoy->Velocity().z, 0.4f, 1e-4f);

    // Given a value other than zero so that the net's clearing of it shows.
    ball->windResistance = 3.0f;
    ball->m_Rbdoy->SetVelocity({0, 0, 23});
    Silence(&game::SoundController::m_GoalGate);
    ball->OnCollisionEnter(Touch("Net_Back"));
    EXPECT_NEAR(ball->m_Rbdoy->Velocity().z, 2.0f, 1e-4f);
    EXPECT_EQ(ball->windResistance, 0.0f);
    EXPECT_TRUE(ball->bNetTouched);
    EXPECT_FALSE(Playing(&game::SoundController::m_GoalGate)) << "the solid net sounds only after a goal";
}

// --- with real flights ---------------------------------------------------------------------

TEST_F(MatchTest, AShotFarWideGoesOutAndTheNextShotStartsAtOneX) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    // Raised above 1 so that the drop back to "1X" can be seen.
    Logic()->xpCount = 3;
    BallController* ball = Ball();
    Swipe(300, 420, 9);
    // Stops on either outcome, so an unexpected goal fails at the next check instead of running
    // out the frames.
    ASSERT_TRUE(RunUntil([&] { return ball->bMissed || ball->bGoal; }, 240));
    EXPECT_TRUE(ball->bMissed);
    EXPECT_TRUE(Logic()->bMissed);
    // The miss flag is checked before this wait because it is cleared again by the time the black
    // screen shows.
    ASSERT_TRUE(RunUntil([&] { return Logic()->blackScreen->GetGameObject().ActiveSelf(); }, 240));
    EXPECT_EQ(Logic()->xpCount, 1);
    EXPECT_EQ(Hud()->txt_MP->text, "1X");
    EXPECT_FALSE(Logic()->bMissed);
}

TEST_F(ScoringTest, APickupsPictureBobsWhileItsTriggerStaysAtItsHeight) {
    Begin(GameType::Tournament);
    GameObject* pickup = Logic()->bonusBall.Get();
    ASSERT_TRUE(pickup->ActiveSelf());
    GameObject* picture = pickup->FindChild("Model");
    ASSERT_NE(picture, nullptr);
    const float triggerY = pickup->GetTransform().Position().y;
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        EXPECT_FLOAT_EQ(pickup->GetTransform().Position().y, triggerY);
        low = std::min(low, picture->GetTransform().LocalPosition().y);
        high = std::max(high, picture->GetTransform().LocalPosition().y);
    }
    // The placement test allows a bob of 0.05 each way, a full swing of 0.1, so 0.06 leaves some
    // room.
    EXPECT_GT(high - low, 0.06f) << "the picture rises and falls";
}

}  // namespace
}  // namespace matchtest
