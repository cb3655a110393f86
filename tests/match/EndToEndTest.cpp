// A real swipe on the real ball in the real stadium.
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

TEST_F(MatchTest, ABriskStraightSwipeUpScoresAndTheHudShowsIt) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    ASSERT_EQ(Logic()->levelNum, 1);  // the first level, the closest spot, is being played

    BallController* ball = Ball();
    Swipe(360.0f, 0.0f, 9);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 30));
    EXPECT_EQ(Logic()->currentBallCount, 4);
    EXPECT_FALSE(Hud()->ballCounter->GetChild(4)->GetChild(0)->ActiveSelf());

    ASSERT_TRUE(RunUntil([&] { return Logic()->Score > 0; }, 240))
        << "ball at " << ToString(ball->GetTransform().Position());
    EXPECT_EQ(Logic()->Score, 1);
    EXPECT_EQ(Hud()->txt_Score->text, "1");
    EXPECT_EQ(Hud()->txt_MP->text, "2X");
    EXPECT_TRUE(Slot(&game::SoundController::m_Multiplier)->m_AudioSource->IsPlaying());

    // The shot resolves after the camera move, the fade clears the level and the next is built.
    const Handle<GameObject> first = Logic()->level;
    ASSERT_TRUE(RunUntil([&] { return !first && Logic()->level; }, 400));
    EXPECT_EQ(Logic()->levelNum, 2);
    EXPECT_EQ(Logic()->xpCount, 2);
    EXPECT_FALSE(Logic()->blackScreen->GetGameObject().ActiveSelf());
}

TEST_F(MatchTest, EveryStadiumIsItsOwnSceneAndPlaysTheSame) {
    EXPECT_EQ(engine.SceneIndexByName("main"), 1);
    for (int scene = 1; scene <= 4; ++scene) {
        SCOPED_TRACE(scene);
        Global::m_GameType = GameType::Tournament;
        ASSERT_TRUE(engine.LoadSceneNow(scene));
        Frames(1);
        WaitForPlay();
        BallController* ball = Ball();
        Swipe(360.0f, 0.0f, 9);
        ASSERT_TRUE(RunUntil([&] { return ball->bGoal || ball->bMissed; }, 240));
        EXPECT_EQ(Logic()->Score, 1);
        EXPECT_EQ(Hud()->txt_Score->text, "1");
    }
    EXPECT_EQ(engine.SceneCountInBuild(), 5);
}

}  // namespace
}  // namespace matchtest
