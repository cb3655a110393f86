// What the player sees after a shot and while aiming: the result's word, the swipe hint, the
// tutorial's finger and the ball's two trails, in the real stadium.
#include "engine/render/ParticleSystem.h"
#include "game/ui/ShotResultBanner.h"
#include "game/ui/SwipeHint.h"
#include "game/ui/TutorialFinger.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

using game::ShotResultBanner;
using game::SwipeHint;
using game::TutorialFinger;
using Result = ShotResultBanner::Result;

// Plays shots in the loaded stadium and reads back what the feedback components show after them.
// Some tests swipe and let physics decide the shot; others mark the ball kicked and call its
// trigger or collision handler directly, which gives a chosen outcome without a flight. The banner
// takes up a result on a frame update, so a test runs a frame between the event and reading the
// word. The component lookups search again on each call, so they still work after a new match has
// reloaded the scene.
class FeedbackTest : public MatchTest {
protected:
    static ShotResultBanner* Banner() { return GameObject::FindObjectOfType<ShotResultBanner>(true); }
    static SwipeHint* Hint() { return GameObject::FindObjectOfType<SwipeHint>(true); }
    static TutorialFinger* Finger() { return GameObject::FindObjectOfType<TutorialFinger>(true); }
    static std::string Points() { return Banner()->m_DetailText->text; }
    static bool PointsShown() { return Banner()->m_Detail->ActiveInHierarchy(); }
    static bool BannerShown() { return Banner()->m_Banner->ActiveInHierarchy(); }

    static Collider& Volume(const std::string& name) {
        GameObject* o = GameObject::Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o->GetComponent<Collider>();
    }
    // Fills in just the collider and the object touched, which lets a test hand the ball's
    // collision handler a contact that physics did not produce.
    static Collision Touch(GameObject& other) {
        Collision c;
        c.collider = other.GetComponent<Collider>();
        c.gameObject = &other;
        return c;
    }
    // Begins a match and marks its first ball kicked, so its contacts count.
    BallController* KickedBall(GameType type) {
        StartMatch(type);
        WaitForPlay();
        BallController* ball = Ball();
        // The two flags stand in for a swipe. The ball has not been launched, so the test supplies
        // the goal, out or touch event itself.
        ball->bKicked = true;
        ball->bCanKick = false;
        return ball;
    }
};

// --- the result's word ----------------------------------------------------------------------

TEST_F(FeedbackTest, ARealGoalShowsGoalWithThePointsItGaveAndTheMultiplierThatGaveThem) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    Logic()->xpCount = 3;  // as after two goals in a row
    // The first goal pays 1 and raises the multiplier to 2, the second pays 2 and raises it to 3,
    // so the score stands at 1 + 2 = 3 before this shot.
    Logic()->Score = 3;
    BallController* ball = Ball();
    Swipe(360.0f, 0.0f, 9);
    // Waiting for either outcome ends the run early on a miss, and the next line then reports it
    // as a miss instead of a timeout.
    ASSERT_TRUE(RunUntil([&] { return ball->bGoal || ball->bMissed; }, 240));
    ASSERT_TRUE(ball->bGoal);
    Frames(1);
    EXPECT_EQ(Banner()->Shown(), Result::Goal);
    EXPECT_TRUE(BannerShown());
    EXPECT_TRUE(PointsShown());
    // The banner must keep the multiplier the goal was paid with. By now xpCount has already gone
    // up to 4, which is what the HUD shows, so reading it late would give x4 here.
    EXPECT_EQ(Points(), "+3  x3");
    EXPECT_EQ(Hud()->txt_MP->text, "4X") << "the HUD has moved on to the next goal's points";
}

TEST_F(FeedbackTest, ThePointsLineFollowsWhatTheGameTypeScores) {
    // An empty text goes with the game types that score no points; the word Goal is still expected
    // for them.
    struct Case {
        GameType type;
        int multiplier;
        bool points;
        const char* text;
    };
    const Case cases[] = {{GameType::Tournament, 1, true, "+1  x1"},
                          {GameType::TimeAttack, 5, true, "+5  x5"},
                          {GameType::Practice, 1, false, ""},
                          {GameType::Tutorial, 1, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        BallController* ball = KickedBall(c.type);
        // Set after the match has started and before the trigger, so that the goal is paid with
        // the multiplier of the case: 5 in time attack reads +5 x5.
        Logic()->xpCount = c.multiplier;
        Frames(1);
        ball->OnTriggerEnter(Volume("GoalTrigger"));
        Frames(1);
        EXPECT_EQ(Banner()->Shown(), Result::Goal);
        EXPECT_EQ(PointsShown(), c.points);
        EXPECT_EQ(Points(), c.text);
    }
}

TEST_F(FeedbackTest, TheWordPopsAndGoesWithinAboutASecondOfGameTimeAndWaitsOutAPause) {
    BallController* ball = KickedBall(GameType::Tournament);
    ball->OnTriggerEnter(Volume("GoalTrigger"));
    Frames(1);
    ASSERT_EQ(Banner()->Shown(), Result::Goal);
    Frames(30);
    // The pause is the global flag alone, with the time scale left as it is. The 120 frames are
    // two seconds, longer than the word lasts, so a banner that ignored the flag would be gone by
    // the next check.
    Global::m_IsPaused = true;
    Frames(120);
    EXPECT_EQ(Banner()->Shown(), Result::Goal) << "it stands still while paused";
    Global::m_IsPaused = false;
    Frames(30);
    EXPECT_EQ(Banner()->Shown(), Result::Goal);
    // Without the paused frames the word has had about 1 + 30 + 30 = 61 frames, just over a
    // second, and is still up. These 14 bring it to about 75, or 1.25 seconds, by which time it
    // must have gone.
    Frames(14);
    EXPECT_EQ(Banner()->Shown(), Result::None);
    EXPECT_FALSE(BannerShown());
}

TEST_F(FeedbackTest, ARealShotFarWideShowsMissAtTheOutVolume) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    BallController* ball = Ball();
    // 420 pixels sideways against 300 up sends the ball well past the post.
    Swipe(300, 420, 9);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 30));
    EXPECT_EQ(Banner()->Shown(), Result::None) << "nothing before the shot is decided";
    ASSERT_TRUE(RunUntil([&] { return ball->bMissed || ball->bGoal; }, 240));
    ASSERT_TRUE(ball->bMissed);
    Frames(1);
    EXPECT_EQ(Banner()->Shown(), Result::Miss);
    EXPECT_FALSE(PointsShown());
    // The shot is resolved later; the word is not shown a second time, nor another one.
    ASSERT_TRUE(RunUntil([&] { return Logic()->blackScreen->GetGameObject().ActiveSelf(); }, 240));
    Frames(1);
    // By this time the word may still be Miss or may have run out, and both are fine; what must
    // not appear is a goal.
    EXPECT_NE(Banner()->Shown(), Result::Goal);
}

class FeedbackWithKeeperTest : public FeedbackTest {
protected:
    // The base constructor has already asked for an open pitch. Undoing that here, before a test
    // loads the stadium, puts the keeper and the wall into the levels it builds; the base
    // destructor leaves the setting at false as well.
    FeedbackWithKeeperTest() { scenes::SetOpenPitch(false); }
    // Looked up from the current level at each call, because a new level brings a new keeper and
    // wall.
    static GameObject& Keeper() { return *Logic()->level->FindChild("GoalKeeper"); }
    static GameObject& WallPlayer() { return *Logic()->level->FindChild("Wall/PlayerPoints/Point_0")->GetChild(0); }
};

TEST_F(FeedbackWithKeeperTest, TheKeepersTouchReadsSavedUnlessAGoalFollows) {
    // What the ball touches and how its shot ends are varied separately, since the word depends on
    // both: a keeper's touch gives Saved when the shot is resolved or goes out, but a goal after
    // it still reads Goal. A touch of the wall does not count as a save.
    enum class Touched { Nothing, Keeper, Wall };
    enum class End { Resolved, Out, Goal };
    struct Case {
        const char* name;
        Touched touched;
        End end;
        Result shown;
    };
    const Case cases[] = {
        {"keeper, then the camera move ends", Touched::Keeper, End::Resolved, Result::Saved},
        {"keeper, then out", Touched::Keeper, End::Out, Result::Saved},
        {"keeper, then in", Touched::Keeper, End::Goal, Result::Goal},
        {"wall, then the camera move ends", Touched::Wall, End::Resolved, Result::Miss},
        {"nothing, the ball stops short", Touched::Nothing, End::Resolved, Result::Miss},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BallController* ball = KickedBall(GameType::Practice);
        if (c.touched == Touched::Keeper) ball->OnCollisionEnter(Touch(Keeper()));
        if (c.touched == Touched::Wall) ball->OnCollisionEnter(Touch(WallPlayer()));
        Frames(1);
        EXPECT_EQ(Banner()->Shown(), Result::None) << "a touch alone decides nothing";
        switch (c.end) {
            case End::Resolved:
                Logic()->RespawnBall();  // what the end of the camera move calls
                break;
            case End::Out:
                ball->OnTriggerEnter(Volume("Left"));
                break;
            case End::Goal:
                ball->OnTriggerEnter(Volume("GoalTrigger"));
                break;
        }
        Frames(1);
        EXPECT_EQ(Banner()->Shown(), c.shown);
        // One word per ball: resolving it later changes nothing.
        if (c.end != End::Resolved) {
            // Out and goal have given their word before the shot is resolved, so the respawn that
            // follows must leave it alone. The Resolved cases have already been through this call
            // above.
            Logic()->RespawnBall();
            Frames(1);
            EXPECT_EQ(Banner()->Shown(), c.shown);
        }
    }
}

TEST_F(FeedbackTest, TheLastTournamentBallSpentWithoutAGoalReadsMissAsTheMatchEnds) {
    KickedBall(GameType::Tournament);
    // With no balls left, the respawn ends the match instead of building another level, and the
    // word has to be given on that path too.
    Logic()->currentBallCount = 0;
    Logic()->RespawnBall();
    ASSERT_TRUE(Global::m_GameOver);
    Frames(1);
    EXPECT_EQ(Banner()->Shown(), Result::Miss);
}

TEST_F(FeedbackTest, AWordGivenAsTheCameraMoveEndsPlaysOnOverTheFadeUntilTheNextBallsOwn) {
    KickedBall(GameType::Practice);
    Logic()->RespawnBall();
    Frames(1);
    ASSERT_EQ(Banner()->Shown(), Result::Miss);
    const Handle<GameObject> old = Logic()->level;
    // The handle turns false once the old level is destroyed. Checking it together with the new
    // level keeps the old one from satisfying the wait. The 40 frames are about 0.67 seconds, less
    // than the word lasts, so Miss must still be up.
    ASSERT_TRUE(RunUntil([&] { return !old && Logic()->level; }, 40));
    EXPECT_EQ(Banner()->Shown(), Result::Miss) << "still fading out over the next shot";
    BallController* next = Ball();
    next->bKicked = true;
    next->OnTriggerEnter(Volume("GoalTrigger"));
    Frames(1);
    EXPECT_EQ(Banner()->Shown(), Result::Goal);
}

// --- the swipe hint -------------------------------------------------------------------------

TEST_F(FeedbackTest, ASwipeTheBallDidNotTakeShowsTheHintWithItsReason) {
    // Start and end are offsets in pixels from the ball. The refused swipes leave the ball where
    // it is, so one match serves the three cases.
    struct Case {
        const char* name;
        Vector2 start;
        Vector2 end;
        int frames;
        const char* reason;
    };
    const Case cases[] = {{"downward", {0, 0}, {0, -120}, 9, "Swipe upward"},
                          {"too slow", {0, 0}, {0, 300}, 36, "Too slow: swipe faster"},
                          {"beside the ball", {0, -70}, {0, 300}, 9, "Start the swipe on the ball"}};
    StartMatch(GameType::Tournament);
    WaitForPlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(Hint()->IsShowing());
        // Swipe takes distances, not an end point. Beside the ball, from -70 to 300, becomes 370
        // up from 70 below the ball. Too slow covers 300 pixels in 36 frames, or 0.6 seconds,
        // where the other swipes take 9 frames.
        Swipe(c.end.y - c.start.y, c.end.x - c.start.x, c.frames, c.start);
        ASSERT_TRUE(RunUntil([&] { return Hint()->IsShowing(); }, c.frames + 5));
        EXPECT_TRUE(Hint()->m_Hint->ActiveInHierarchy());
        EXPECT_EQ(Hint()->m_Message->text, "Swipe up from the ball");
        EXPECT_EQ(Hint()->m_Reason->text, c.reason);
        // About two seconds, then gone by itself.
        Frames(110);
        EXPECT_TRUE(Hint()->IsShowing());
        // The hint is still up after 110 frames, about 1.83 seconds, and must be gone after 125,
        // about 2.08.
        Frames(15);
        EXPECT_FALSE(Hint()->IsShowing());
        EXPECT_FALSE(Hint()->m_Hint->ActiveInHierarchy());
    }
}

TEST_F(FeedbackTest, TheHintWaitsOutAPauseAndAKickTakesItAwayAtOnce) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    BallController* ball = Ball();
    Swipe(-120, 0, 9);
    ASSERT_TRUE(RunUntil([&] { return Hint()->IsShowing(); }, 20));
    Global::m_IsPaused = true;
    // 200 frames are 3.3 seconds, more than the hint's two, so it survives only if its clock stops
    // with the pause.
    Frames(200);
    EXPECT_TRUE(Hint()->IsShowing());
    Global::m_IsPaused = false;
    Swipe(360, 0, 9);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
    // No frame is run after the kick is seen, so the hint has to be hidden by then and not on a
    // later update.
    EXPECT_FALSE(Hint()->IsShowing());
    EXPECT_FALSE(Hint()->m_Hint->ActiveInHierarchy());
}

// --- the tutorial's finger ------------------------------------------------------------------

TEST_F(FeedbackTest, TheTutorialFingerShowsTheSwipeUntilThePressAndReturnsForEachStep) {
    StartMatch(GameType::Tutorial);
    WaitForPlay();
    Frames(1);
    // The same pointer is used after the level has been replaced twice, as the finger belongs to
    // the scene and not to the level.
    TutorialFinger* finger = Finger();
    ASSERT_TRUE(finger->IsShowing());
    EXPECT_TRUE(finger->m_Finger->ActiveInHierarchy());
    // From the ball, up toward the goal.
    const UiFrame layer = PlacementOf(finger->GetGameObject()).frame;
    const Vector2 ball = BallOnScreen();
    // The swipe's ends are in the units of the finger's own layer, so the start is converted to
    // screen pixels before it is compared with the ball.
    EXPECT_LT(Vector2::Distance(layer.ToScreen(finger->SwipeFrom()), ball), 1.0f);
    const Vector2 way = finger->SwipeTo() - finger->SwipeFrom();
    EXPECT_GT(way.y, 300.0f);
    EXPECT_LT(std::fabs(way.x), 60.0f);

    // It keeps showing, cycle after cycle, until the press on the ball.
    Frames(240);
    EXPECT_TRUE(finger->IsShowing());
    ScriptedInput& press = Script();
    press.PressOnFrame(0, ball);
    // Runs script frames 0 and 1, the press and one more. The same script then gets its release on
    // frame 3, which falls within the next three frames run, 2 to 4.
    Frames(2);
    EXPECT_FALSE(finger->IsShowing());
    EXPECT_FALSE(finger->m_Finger->ActiveInHierarchy());
    // A swipe the ball did not take brings it back.
    press.ReleaseOnFrame(3, ball + Vector2{0, -120});
    Frames(3);
    EXPECT_TRUE(finger->IsShowing());

    // The next step's ball shows it again; the bonus step points at the bonus ball.
    for (int step = 1; step <= 2; ++step) {
        Logic()->RespawnBall();
        const Handle<GameObject> old = Logic()->level;
        ASSERT_TRUE(RunUntil([&] { return !old && Logic()->level; }, 40));
        Frames(1);
        EXPECT_TRUE(finger->IsShowing()) << step;
    }
    const Vector3 bonus = Logic()->level->FindChild("Bonus_Ball")->GetTransform().Position();
    const Vector3 bonusOnScreen = Camera::Main()->WorldToScreenPoint(bonus);
    const Vector2 toBonus = Vector2{bonusOnScreen.x, bonusOnScreen.y} - BallOnScreen();
    const Vector2 shown = (finger->SwipeTo() - finger->SwipeFrom()).Normalized();
    // Both directions are normalized, so layer units and screen pixels can be compared without
    // converting. A dot product above 0.999 allows about 2.5 degrees between them.
    EXPECT_GT(Vector2::Dot(shown, toBonus.Normalized()), 0.999f);
}

TEST_F(FeedbackTest, OnlyTheTutorialShowsTheFinger) {
    StartMatch(GameType::Practice);
    WaitForPlay();
    Frames(30);
    EXPECT_FALSE(Finger()->IsShowing());
    EXPECT_FALSE(Finger()->m_Finger->ActiveInHierarchy());
}

// --- layering and the pointer ---------------------------------------------------------------

TEST_F(FeedbackTest, TheFeedbackLiesBetweenTheHudAndThePanelsAndLetsThePressThrough) {
    StartMatch(GameType::Tutorial);
    WaitForPlay();
    BallController* ball = Ball();
    // Shown by hand so that the word, the hint and the finger are up together. The downward swipe
    // below brings the hint, and because the ball refuses it the finger returns as well.
    Banner()->Show(Result::Goal, 3, 3);
    Swipe(-120, 0, 9);
    ASSERT_TRUE(RunUntil([&] { return Hint()->IsShowing(); }, 20));
    ASSERT_TRUE(Finger()->IsShowing());
    ASSERT_TRUE(BannerShown());

    GameObject* canvas = GameObject::Find("Canvas");
    // Gives the position among the canvas's children, where a later child is drawn over an earlier
    // one.
    auto index = [&](const char* name) {
        for (int i = 0; i < canvas->ChildCount(); ++i)
            if (canvas->GetChild(i)->name == name) return i;
        return -1;
    };
    // The fade covers the match; the feedback, the pause panel and the match-end panel lie over
    // it, in that order.
    EXPECT_LT(index("GameplayMenu"), index("BlackScreen"));
    EXPECT_LT(index("BlackScreen"), index("ShotFeedback"));
    EXPECT_LT(index("ShotFeedback"), index("PauseMenu"));
    EXPECT_LT(index("ShotFeedback"), index("GameOver"));

    // Nothing of it takes the pointer: a press on the ball still reaches the ball.
    for (const Vector2 at : {BallOnScreen(), Finger()->m_Hand->GetComponent<RectTransform>()->ScreenPosition(),
                             Hint()->m_Hint->GetComponent<RectTransform>()->ScreenRect().Center(),
                             Banner()->m_Word->GetComponent<RectTransform>()->ScreenRect().Center()})
        EXPECT_FALSE(ui.Raycast(at).has_value()) << ToString(at);
    // The raycasts show that no interface element claims those points; a real swipe then shows
    // that the ball receives it with the three still on screen.
    Swipe(360, 0, 9);
    EXPECT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
}

// --- the trails -----------------------------------------------------------------------------

TEST_F(FeedbackTest, TheTrailsFollowTheBallInFlightAndGoAtTheNet) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    BallController* ball = Ball();
    Swipe(360.0f, 0.0f, 9);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 30));
    ASSERT_TRUE(RunUntil([&] { return ball->smokeTrailInst && ball->betTrailInst; }, 12)) << "after the trail delay";
    // Gives both trails time to build up behind the moving ball before they are measured.
    Frames(10);
    for (GameObject* trail : {ball->smokeTrailInst.Get(), ball->betTrailInst.Get()}) {
        SCOPED_TRACE(trail->name);
        EXPECT_EQ(trail->Parent(), &ball->GetGameObject());
        EXPECT_LT(trail->GetTransform().LocalPosition().Magnitude(), 1e-4f);
    }
    const ParticleSystem* smoke = ball->smokeTrailInst->GetComponent<ParticleSystem>();
    ASSERT_NE(smoke, nullptr);
    // The emitter moves with the ball as its child. World space is what leaves the puffs behind
    // along the path instead of carrying them with it.
    EXPECT_TRUE(smoke->worldSpace);
    EXPECT_GT(smoke->ParticleCount(), 10) << "puffs left along the way";
    const TrailRenderer* ribbon = ball->betTrailInst->GetComponent<TrailRenderer>();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_GE(ribbon->Points().size(), 5u);
    EXPECT_GT(Vector3::Distance(ribbon->Points().front().position, ribbon->Points().back().position), 2.0f);

    // Copied before the net is touched, so the test follows the trail objects themselves whatever
    // the ball does with its own fields; the handles turn false once the objects are destroyed.
    const Handle<GameObject> smokeObject = ball->smokeTrailInst, ribbonObject = ball->betTrailInst;
    ASSERT_TRUE(RunUntil([&] { return ball->bNetTouched; }, 240));
    Frames(1);
    EXPECT_FALSE(smokeObject);
    EXPECT_FALSE(ribbonObject);
}

}  // namespace
}  // namespace matchtest
