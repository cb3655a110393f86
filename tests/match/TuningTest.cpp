// The tuning makes it a game: straight swipes score from the nearer spots, an early wobble does
// not spoil one, and a bent one curls. Real flights through the tournament's first levels.
#include <cmath>

#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

class TuningTest : public MatchTest {
protected:
    void SetUp() override {
        StartMatch(GameType::Tournament);
        WaitForPlay();
    }
    // The next level's ball, with the pickup out of the way.
    BallController* NextBall() {
        EXPECT_TRUE(
            RunUntil([&] { return Logic()->level && Ball() && Ball()->HasStarted() && !Ball()->bKicked; }, 600));
        Logic()->bonusBall->GetComponent<Collider>()->SetEnabled(false);
        return Ball();
    }
    // Runs the shot until it is decided or the ball is gone; true for a goal.
    bool Flight(BallController* ball, const std::function<void(BallController&)>& eachFrame = {}) {
        const Handle<BallController> shot(ball);
        EXPECT_TRUE(RunUntil([&] { return ball->bKicked; }, 40));
        for (int i = 0; i < 400 && shot && !ball->bGoal && !ball->bMissed; ++i) {
            if (eachFrame) eachFrame(*ball);
            Frames(1);
        }
        const bool goal = shot && ball->bGoal;
        EXPECT_TRUE(RunUntil([&] { return !shot; }, 600));
        return goal;
    }
};

TEST_F(TuningTest, StraightSwipesScoreAWobbleDoesNotSpoilOneBentOnesCurl) {
    // Level 0, 18 m straight in front; level 1, 20 m and 12 degrees left.
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        BallController* ball = NextBall();
        Swipe(350, 0, 9);  // 0.15 s
        EXPECT_TRUE(Flight(ball));
    }

    // Level 2, 21 m: a 15 pixel wobble early in a straight swipe still lifts the ball enough.
    {
        BallController* ball = NextBall();
        const Vector2 from = BallOnScreen();
        ScriptedInput& s = Script();
        s.PressOnFrame(0, from);
        s.MoveOnFrame(1, from + Vector2{15, 30});
        for (int f = 2; f <= 13; ++f) s.MoveOnFrame(f, from + Vector2{0, 30.0f * f});
        s.ReleaseOnFrame(13, from + Vector2{0, 400});
        std::string side;
        EXPECT_TRUE(Flight(ball, [&](BallController& b) { side = b.windResistanceSide; }));
        EXPECT_EQ(side, "Left") << "the wobble counted as a bend";
    }

    // Level 3, 23 m: a swing to the left and back sets off left and curls back right.
    {
        BallController* ball = NextBall();
        const Vector2 from = BallOnScreen();
        ScriptedInput& s = Script();
        s.PressOnFrame(0, from);
        for (int f = 1; f <= 12; ++f) {
            const float x = f <= 6 ? -15.0f * f : -90.0f + 15.0f * (f - 6);
            s.MoveOnFrame(f, from + Vector2{x, 30.0f * f});
        }
        s.ReleaseOnFrame(12, from + Vector2{0, 360});
        const Vector3 right = ball->GetTransform().Rotation() * Vector3::Right();
        float earliest = 0.0f, latest = 0.0f;
        int frame = 0;
        Flight(ball, [&](BallController& b) {
            const float side = Vector3::Dot(b.m_Rbdoy->Velocity(), right);
            if (frame++ == 1) earliest = side;
            latest = side;
        });
        EXPECT_LT(earliest, 0.0f);
        EXPECT_GT(latest - earliest, 2.0f) << "the wind pushed it back to the right";
    }
}

}  // namespace
}  // namespace matchtest
