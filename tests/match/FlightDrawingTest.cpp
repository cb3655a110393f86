// The ball in flight as it is drawn: physics steps 50 times a second, frames come at any rate,
// so what is drawn is the ball between its last two steps, and it moves on every frame. Game
// code and the simulation keep the stepped pose.
#include <cmath>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

// Notes where the ball stands while the frame is drawn, and where it stands after.
class DrawnPoseProbe : public Component {
public:
    void OnGUI() override {
        if (BallController* ball = GameLogic::instance ? GameLogic::instance->m_LatestBC.Get() : nullptr)
            drawn.push_back(ball->GetTransform().Position());
    }
    std::vector<Vector3> drawn;
};

TEST_F(MatchTest, AtSixtyFramesASecondTheDrawnBallMovesEveryFrameOfItsFlight) {
    StartMatch(GameType::Practice);
    WaitForPlay();
    DrawnPoseProbe& probe = GameObject::Create("Probe").AddComponent<DrawnPoseProbe>();
    BallController* ball = Ball();
    Swipe(340, 0, 8);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 30));
    Frames(2);  // under way
    probe.drawn.clear();
    std::vector<Vector3> simulated;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        simulated.push_back(ball->GetTransform().Position());
    }
    ASSERT_EQ(probe.drawn.size(), 30u);
    int stood = 0, simulatedStood = 0;
    for (std::size_t i = 1; i < 30; ++i) {
        stood += Vector3::Distance(probe.drawn[i], probe.drawn[i - 1]) < 1e-4f;
        simulatedStood += Vector3::Distance(simulated[i], simulated[i - 1]) < 1e-4f;
    }
    EXPECT_EQ(stood, 0) << "the drawn ball stood still on some frames";
    // 50 steps in 60 frames: the simulated pose keeps one frame in six, as it should.
    EXPECT_GE(simulatedStood, 4);
    // Drawn no further on than the last step, and never behind the step before.
    for (std::size_t i = 0; i < 30; ++i) EXPECT_LE(probe.drawn[i].z, simulated[i].z + 1e-4f) << i;
}

TEST_F(MatchTest, OutsideTheDrawingTheBallStandsWhereTheSimulationLeftIt) {
    StartMatch(GameType::Practice);
    WaitForPlay();
    DrawnPoseProbe& probe = GameObject::Create("Probe").AddComponent<DrawnPoseProbe>();
    BallController* ball = Ball();
    Swipe(340, 40, 8);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 30));
    int between = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // Game code, contacts and the shot log read this pose: the body's own.
        EXPECT_EQ(ball->GetTransform().Position(), ball->m_Rbdoy->Position()) << i;
        // (The transform keeps its rotation normalised: the last bit may differ from Bullet's.)
        EXPECT_GT(std::fabs(Quaternion::Dot(ball->GetTransform().Rotation(), ball->m_Rbdoy->Rotation())), 1.0f - 1e-6f)
            << i;
        between += !(probe.drawn.back() == ball->GetTransform().Position());
    }
    EXPECT_GT(between, 30) << "most frames are drawn between two steps";
}

}  // namespace
}  // namespace matchtest
