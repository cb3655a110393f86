// The swipe rules on the real ball: where a swipe starts, which way and how fast it goes, how
// the bend is read, the wind after the kick and the speed cap.
#include <cmath>

#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

class SwipeTest : public MatchTest {
protected:
    void SetUp() override {
        StartMatch(GameType::Tournament);
        WaitForPlay();
        ball = Ball();
        ASSERT_NE(ball, nullptr);
        origin = BallOnScreen();
    }
    bool KickSoundPlaying() { return Slot(&game::SoundController::m_KickSound)->m_AudioSource->IsPlaying(); }

    BallController* ball = nullptr;
    Vector2 origin;
};

TEST_F(SwipeTest, SwipesThatDoNotKick) {
    struct Case {
        const char* name;
        Vector2 start;  // from the ball's centre
        Vector2 end;
        int frames;
    };
    // Beside the ball (below it, then right across it), downward, and longer than the timeout.
    const Case cases[] = {{"beside the ball", {0, -70}, {0, 300}, 9},
                          {"downward", {0, 0}, {0, -120}, 9},
                          {"slower than the timeout", {0, 0}, {0, 300}, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Swipe(c.end.y - c.start.y, c.end.x - c.start.x, c.frames, c.start);
        Frames(c.frames + 3);
        EXPECT_FALSE(ball->bKicked);
        EXPECT_TRUE(ball->bCanKick);
        EXPECT_FALSE(ball->bClicked);
        EXPECT_FALSE(KickSoundPlaying());
        EXPECT_EQ(Logic()->currentBallCount, 5);
    }
}

struct ScreenSize {
    int w, h;
};

// The swipe rules count reference pixels: the 540 x 960 window's pixels over its UI scale.
const float kRef = Canvas::UiScale(540, 960);

TEST_F(SwipeTest, TheFirstSidewaysMoveOfMoreThanTenPixelsFixesTheBendSide) {
    struct Case {
        float dx;  // reference pixels
        const char* side;
    };
    const Case cases[] = {{10, ""}, {-10, ""}, {11, "Left"}, {-11, "Right"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        ScriptedInput& s = Script();
        s.PressOnFrame(0, origin);
        s.MoveOnFrame(1, origin + Vector2{c.dx * kRef, 30});
        Frames(2);
        EXPECT_TRUE(ball->bClicked);
        EXPECT_EQ(ball->windResistanceSide, c.side);
        // Let go downward: no kick, the ball stays ready for the next case.
        s.ReleaseOnFrame(2, origin + Vector2{0, -40});
        Frames(1);
        ASSERT_FALSE(ball->bKicked);
    }
}

TEST_F(SwipeTest, AStraightSwipeHasNoBendAndNoWind) {
    // Drifting less than the bend step in all: the side part comes from the release point.
    Swipe(340, 8, 9);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
    EXPECT_EQ(ball->windResistanceSide, "");
    EXPECT_EQ(ball->middlePoint, ball->lastHitPoint);
    EXPECT_EQ(ball->windResistance, 0.0f);
    EXPECT_FALSE(ball->bCanKick);
    EXPECT_FALSE(ball->GetGameObject().GetChild(0)->ActiveSelf()) << "the kick hides the ready marker";
    EXPECT_TRUE(KickSoundPlaying());
}

TEST_F(SwipeTest, ASwingLeftAndBackGivesALeftKickAndAWindToTheRight) {
    // The bend point 80 reference pixels left of the press, the release 30 right of it.
    ScriptedInput& s = Script();
    s.PressOnFrame(0, origin);
    s.MoveOnFrame(2, origin + Vector2{-80 * kRef, 60});
    s.MoveOnFrame(5, origin + Vector2{-50 * kRef, 200});
    s.ReleaseOnFrame(6, origin + Vector2{-50 * kRef, 200});
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
    EXPECT_EQ(ball->windResistanceSide, "Right");
    EXPECT_NEAR(ball->middlePoint.x - ball->clickPos.x, -80.0f, 1e-3f);

    const float side = ball->sideKick.Clamp(-80.0f * ball->widthScale * ball->sideKick.capacity);
    const float wind = ball->windRes.Clamp(30.0f * ball->windRes.capacity);
    ASSERT_LT(side, 0.0f);
    ASSERT_GT(wind, 0.0f);
    // The wind blows from the next physics step on; the kick's frame has had none since.
    EXPECT_NEAR(ball->windResistance, wind, 1e-4f);
    const Vector3 right = ball->startRot * Vector3::Right();
    const float mass = ball->m_Rbdoy->mass;
    EXPECT_NEAR(Vector3::Dot(ball->m_Rbdoy->Velocity(), right), side / mass, 1e-3f);

    // It starts to the left and curls back to the right.
    const float startX = Vector3::Dot(ball->GetTransform().Position(), right);
    Frames(20);
    const float v20 = Vector3::Dot(ball->m_Rbdoy->Velocity(), right);
    EXPECT_GT(v20, side / mass);
    EXPECT_LT(Vector3::Dot(ball->GetTransform().Position(), right), startX);
}

// The rules read reference pixels: one gesture, scaled with the picture, kicks the same in a
// window of any size, also one resized during the match.
TEST_F(SwipeTest, OneGestureKicksTheSameAtEveryWindowSize) {
    struct Kick {
        float up, side, wind;
    };
    std::vector<Kick> kicks;
    const ScreenSize sizes[] = {{540, 960}, {1080, 1920}, {1920, 1080}, {1366, 768}, {1080, 2520}};
    for (const ScreenSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Screen::SetSize(size.w, size.h);
        Camera::SetScreenSize(size.w, size.h);
        StartMatch(GameType::Tournament);
        WaitForPlay();
        BallController* b = Ball();
        const Vector2 at = BallOnScreen();
        const float k = Canvas::UiScale(static_cast<float>(size.w), static_cast<float>(size.h));
        ScriptedInput& script = Script();
        script.PressOnFrame(0, at);
        script.MoveOnFrame(2, at + Vector2{-60, 150} * k);
        script.MoveOnFrame(4, at + Vector2{-20, 300} * k);
        script.ReleaseOnFrame(5, at + Vector2{-20, 300} * k);
        ASSERT_TRUE(RunUntil([&] { return b->bKicked; }, 20));
        kicks.push_back({b->m_LastKick.up, b->m_LastKick.side, b->m_LastKick.wind});
        EXPECT_NEAR(kicks.back().up, kicks.front().up, 1e-3f);
        EXPECT_NEAR(kicks.back().side, kicks.front().side, 1e-3f);
        EXPECT_NEAR(kicks.back().wind, kicks.front().wind, 1e-3f);
    }
    EXPECT_NE(kicks.front().side, 0.0f);
    EXPECT_NE(kicks.front().wind, 0.0f);
}

TEST_F(SwipeTest, AKickedBallIgnoresASecondSwipe) {
    Swipe(340, 0, 9);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
    Frames(3);
    const Vector3 v = ball->m_Rbdoy->Velocity();
    Swipe(340, 100, 9, Vector2{});
    Frames(12);
    EXPECT_FALSE(ball->bClicked);
    EXPECT_EQ(Logic()->currentBallCount, 4);
    EXPECT_NEAR(ball->m_Rbdoy->Velocity().x, v.x, 0.5f);
}

TEST_F(SwipeTest, AWindOfFiveDiesOutInAboutHalfASecond) {
    Swipe(340, 0, 9);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
    ball->windResistance = 5.0f;
    int frames = 0;
    while (ball->windResistance != 0.0f && frames < 60) {
        Frames(1);
        ++frames;
    }
    // 5 - 10 t falls to 0.1 at 0.49 s: the 30th frame at 1/60 s clears it.
    EXPECT_EQ(frames, 30);
}

TEST_F(SwipeTest, ASpeedAboveTheThresholdBecomesTwiceTheThreshold) {
    ASSERT_EQ(ball->maxVelocityMagnitude, 40.0f);
    ball->m_Rbdoy->SetVelocity({0, 0, 41});
    ball->OnUpdate();
    const Vector3 v = ball->m_Rbdoy->Velocity();
    EXPECT_NEAR(v.z, 80.0f, 1e-3f);
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    ball->m_Rbdoy->SetVelocity({0, 0, 39});
    ball->OnUpdate();
    EXPECT_NEAR(ball->m_Rbdoy->Velocity().z, 39.0f, 1e-3f);
}

// --- the start of a match --------------------------------------------------------------------

TEST_F(MatchTest, TheTimedTypesWhistleAboutOneSecondAfterTheFirstBuildAndIgnoreSwipesBefore) {
    for (GameType type : {GameType::Tournament, GameType::TimeAttack}) {
        SCOPED_TRACE(static_cast<int>(type));
        StartMatch(type);
        const double built = Time::GameTimeExact();
        EXPECT_FALSE(Logic()->bCanPlay);
        Slot(&game::SoundController::m_StartWhistle)->m_AudioSource->Stop();  // the last case's whistle
        BallController* ball = Ball();
        Frames(1);
        Swipe(340, 0, 9);
        Frames(15);
        EXPECT_FALSE(ball->bKicked);
        EXPECT_FALSE(Slot(&game::SoundController::m_StartWhistle)->m_AudioSource->IsPlaying());

        ASSERT_TRUE(RunUntil([&] { return Logic()->bCanPlay; }, 120));
        EXPECT_NEAR(Time::GameTimeExact() - built, 1.0, 2.5 * kFrame);
        EXPECT_TRUE(Slot(&game::SoundController::m_StartWhistle)->m_AudioSource->IsPlaying());
        Swipe(340, 0, 9);
        EXPECT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
    }
}

TEST_F(MatchTest, PracticeAndTheTutorialStartHalfASecondAfterTheirFirstBuild) {
    for (GameType type : {GameType::Practice, GameType::Tutorial}) {
        SCOPED_TRACE(static_cast<int>(type));
        StartMatch(type);
        const double built = Time::GameTimeExact();
        ASSERT_TRUE(RunUntil([&] { return Logic()->bCanPlay; }, 120));
        EXPECT_NEAR(Time::GameTimeExact() - built, 0.5, 2.5 * kFrame);
    }
}

}  // namespace
}  // namespace matchtest
