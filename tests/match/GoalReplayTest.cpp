// The goal replay: after a goal the flight plays again while the match stands still, and the
// match goes on exactly as it was; any tap, key, pad button, the skip button or Escape ends
// it; the tutorial and platform matches have none.
#include "engine/core/Camera.h"
#include "engine/input/InputEvent.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Selectable.h"
#include "game/actors/BallVariator.h"
#include "game/match/GoalReplay.h"
#include "game/profile/InventoryController.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

class GoalReplayTest : public MatchTest {
protected:
    GoalReplayTest() { replays = true; }

    // A straight shot into the open goal.
    void ScoreAGoal() {
        WaitForPlay();
        Swipe(360.0f, 0.0f, 9);
        ASSERT_TRUE(RunUntil([&] { return Logic()->bGoal; }, 240)) << "the shot went in";
    }
    bool RunUntilReplay() { return RunUntil([] { return Replay()->Playing(); }, 120); }
    static game::GoalReplay* Replay() { return game::GoalReplay::instance.Get(); }

    // What the match is: score, balls, clock, camera, the ball's place; and the coins.
    struct State {
        int score, xp, balls;
        float clock, matchTime;
        bool goal, stopTime, moveCamera;
        Vector3 camera, ball;
        int coins;
        bool operator==(const State&) const = default;
    };
    static State Now() {
        GameLogic& l = *Logic();
        BallController* b = l.m_LatestShotBC.Get();
        return {l.Score,          l.xpCount,  l.currentBallCount,
                l.currentTime,    l.MatchTime, l.bGoal,
                l.bStopTime,      l.bMoveCamera, GameObject::Find("Main Camera")->GetTransform().Position(),
                b ? b->GetTransform().Position() : Vector3{}, game::InventoryController::m_ObsCoins};
    }
};

TEST_F(GoalReplayTest, TheReplayPlaysWhileTheMatchStandsStillAndLeavesItAsItWas) {
    StartMatch(GameType::TimeAttack);
    ScoreAGoal();
    ASSERT_TRUE(RunUntilReplay());
    const State before = Now();
    const double gameTime = Time::GameTimeExact();
    BallController* ball = Logic()->m_LatestShotBC.Get();
    ASSERT_NE(ball, nullptr);
    MeshRenderer* look = ball->GetComponent<game::BallVariator>()->m_MeshRenderer.Get();
    EXPECT_FALSE(look->IsEnabled()) << "the copy flies; the real ball is out of sight";
    ASSERT_NE(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::Main()->GetGameObject().name, "ReplayCamera");
    ASSERT_TRUE(Replay()->overlay);
    EXPECT_TRUE(Replay()->overlay->ActiveSelf());

    // A flight of a second and a bit at half speed: two to three seconds of it.
    int frames = 0;
    while (Replay()->Playing() && frames < 400) Frames(1), ++frames;
    EXPECT_GE(frames, static_cast<int>(1.8f / kFrame));
    EXPECT_LE(frames, static_cast<int>(3.5f / kFrame));
    EXPECT_TRUE(Now() == before) << "no score, ball, second of the clock or coin changed";
    EXPECT_EQ(Time::GameTimeExact(), gameTime);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(look->IsEnabled());
    ASSERT_NE(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::Main()->GetGameObject().name, "Main Camera");
    EXPECT_FALSE(Replay()->overlay->ActiveSelf());
    EXPECT_EQ(GameObject::Find("ReplayBall"), nullptr);
    // The keeper's figure, drawn where he stood during the flight, is back on his spot.
    if (const GameObject* keeper = GameObject::FindWithTag("Goalkeeper")) {
        for (int i = 0; i < keeper->GetTransform().ChildCount(); ++i)
            EXPECT_EQ(keeper->GetTransform().GetChild(i)->LocalPosition(), Vector3::Zero());
    }
    EXPECT_EQ(Replay()->Played(), 1);
    // And the match goes on: the next ball comes, with one replay for one goal.
    const Handle<BallController> kicked(ball);
    ASSERT_TRUE(RunUntil([&] { return !kicked && Logic()->m_LatestBC && Logic()->bCanPlay; }, 600));
    EXPECT_EQ(Replay()->Played(), 1);
}

TEST_F(GoalReplayTest, TheKeepersFigureStandsWhereHeWasAndGoesBackAfter) {
    scenes::SetOpenPitch(false);
    StartMatch(GameType::Practice);
    WaitForPlay();
    GameObject* keeper = GameObject::FindWithTag("Goalkeeper");
    ASSERT_NE(keeper, nullptr);
    // A goal however the shot went: the keeper and the wall stay where they are for this.
    Swipe(360.0f, 0.0f, 9);
    ASSERT_TRUE(RunUntil([&] { return Ball() && Ball()->bKicked; }, 30));
    Frames(20);
    Ball()->OnTriggerEnter(*GameObject::Find("GoalTrigger")->GetComponent<Collider>());
    ASSERT_TRUE(RunUntilReplay());
    const Vector3 spot = keeper->GetTransform().Position();
    bool moved = false;
    while (Replay()->Playing()) {
        Frames(1);
        for (int i = 0; i < keeper->GetTransform().ChildCount(); ++i)
                moved = moved || !(keeper->GetTransform().GetChild(i)->LocalPosition() == Vector3::Zero());
    }
    EXPECT_TRUE(moved) << "the keeper slid during the flight; the replay shows him where he was";
    EXPECT_EQ(keeper->GetTransform().Position(), spot) << "his body never moved";
    for (int i = 0; i < keeper->GetTransform().ChildCount(); ++i)
        EXPECT_EQ(keeper->GetTransform().GetChild(i)->LocalPosition(), Vector3::Zero());
}

TEST_F(GoalReplayTest, ATapAKeyAPadButtonEscapeOrSkipEndsIt) {
    enum How { Tap, AKey, Back, PadButton, TheButton };
    const std::pair<How, const char*> cases[] = {
        {Tap, "a tap"}, {AKey, "a key"}, {Back, "Escape"}, {PadButton, "a pad's button"}, {TheButton, "the button"}};
    for (const auto& [how, what] : cases) {
        SCOPED_TRACE(what);
        StartMatch(GameType::Tournament);
        ScoreAGoal();
        ASSERT_TRUE(RunUntilReplay());
        const State before = Now();
        switch (how) {
            case Tap: Script().PressOnFrame(0, {100, 700}).ReleaseOnFrame(1, {100, 700}); break;
            case AKey: Script().KeyOnFrame(0, Key::Space); break;
            case Back: Script().KeyOnFrame(0, Key::Escape); break;
            case PadButton:
                Script()
                    .AddOnFrame(0, InputEvent::PadConnect(0))
                    .AddOnFrame(1, InputEvent::PadPress(0, engine::PadButton::X))
                    .AddOnFrame(2, InputEvent::PadRelease(0, engine::PadButton::X));
                break;
            case TheButton: EXPECT_TRUE(ui.ClickPath("Canvas/Replay/Btn_SkipReplay")); break;
        }
        Frames(3);
        EXPECT_FALSE(Replay()->Playing());
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_EQ(before.score, Now().score);
        // Escape skips the replay alone: the match is still on, and not paused.
        EXPECT_NE(GameLogic::instance.Get(), nullptr);
        EXPECT_EQ(engine.ActiveSceneIndex(), 1);
        EXPECT_FALSE(Pause()->m_PauseMenu->ActiveInHierarchy());
    }
}

TEST_F(GoalReplayTest, NoReplayInTheTutorialOrAPlatformMatch) {
    struct Case {
        const char* what;
        GameType type;
        bool platform;
        int replays;
    };
    const Case cases[] = {
        {"practice", GameType::Practice, false, 1},
        {"the tutorial", GameType::Tutorial, false, 0},
        {"a platform match", GameType::TimeAttack, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartMatch(c.type);
        Global::m_IsDUVTournament = c.platform;  // after the load: leaving a match ends its tournament
        ScoreAGoal();
        Frames(90);
        EXPECT_EQ(Replay()->Played(), c.replays);
        Global::m_IsDUVTournament = false;
    }
}

}  // namespace
}  // namespace matchtest
