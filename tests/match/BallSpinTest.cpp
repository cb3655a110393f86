// The ball's picture turns in flight at a pace the eye can follow, frame after frame, however
// far the model's own turn per step has grown.
#include "game/match/RandomRotator.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

class BallSpinTest : public MatchTest {};

TEST_F(BallSpinTest, ThePictureTurnsSteadilyInFlight) {
    StartMatch(GameType::Practice);
    // Late in a session the model turns hundreds of degrees a step.
    Frames(static_cast<int>(40.0f / kFrame));
    WaitForPlay();
    BallController* ball = Ball();
    ASSERT_NE(ball, nullptr);
    Transform* look = ball->GetTransform().Find("Model/Look");
    ASSERT_NE(look, nullptr);
    Swipe(360.0f, 0.0f, 9);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
    Frames(2);
    Quaternion last = look->Rotation();
    int turning = 0;
    for (int i = 0; i < 20 && game::RandomRotator::m_Instance->m_RotationIsEnabled; ++i) {
        Frames(1);
        const float step = Quaternion::Angle(last, look->Rotation());
        EXPECT_LE(step, 41.0f) << "frame " << i;
        if (step > 5.0f) ++turning;
        last = look->Rotation();
    }
    EXPECT_GE(turning, 10) << "it turns, frame after frame";
}

}  // namespace
}  // namespace matchtest
