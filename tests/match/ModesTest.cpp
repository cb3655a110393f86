// The game types: what each builds, what ends it, the clock, revive, the match-end panel and
// the high scores.
#include <set>

#include "game/rewards/GameOverController.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

// Drives whole matches of each game type and checks when they advance, end and resume. A test
// starts a match, waits for play, then either swipes a real ball or calls the match logic
// directly, and runs frames until the expected state appears. The helpers pace this: one kicks the
// next fresh ball, the other replaces the level without a shot. Tests hold levels and balls
// through handles, which read false once the object is destroyed; that is how they see that a
// replacement took place.
class ModesTest : public MatchTest {
protected:
    // Waits for a fresh ball that has started, then swipes it straight up.
    BallController* KickNextBall() {
        // Right after a shot the current ball may still be the kicked one, so the wait also asks
        // for a ball that is not yet kicked.
        EXPECT_TRUE(
            RunUntil([&] { return Logic()->level && Ball() && Ball()->HasStarted() && !Ball()->bKicked; }, 600));
        BallController* ball = Ball();
        // A straight shot could collect the extra ball and give back the one just spent, so tests
        // that count shots switch its collider off before the swipe.
        if (!pickups) Logic()->bonusBall->GetComponent<Collider>()->SetEnabled(false);
        Swipe(340, 0, 9);
        // The kick follows the swipe within some frames. Watching the pointer taken before the
        // swipe ties the check to this very ball.
        EXPECT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
        return ball;
    }
    // Ends the current level as the fade does, and runs until the next one is built.
    void NextLevel() {
        // Taken before the destroy call, so the wait can tell the old level from the new one: the
        // old handle must be empty and a level must be present.
        const Handle<GameObject> old = Logic()->level;
        GameObject::Destroy(old.Get());
        ASSERT_TRUE(RunUntil([&] { return !old && Logic()->level; }, 5));
    }
    bool pickups = true;
    // Slots count from 1 and children from 0, so slot 5 reads child 4. The active state of the
    // mark's own first child tells whether the ball is shown.
    static bool Mark(int slot) { return Hud()->ballCounter->GetChild(slot - 1)->GetChild(0)->ActiveSelf(); }
};

TEST_F(ModesTest, ATournamentEndsWhenItsFifthShotIsResolvedNotAtTheKick) {
    pickups = false;
    StartMatch(GameType::Tournament);
    WaitForPlay();
    for (int shot = 1; shot <= 4; ++shot) {
        SCOPED_TRACE(shot);
        KickNextBall();
        // The count drops at the kick: 4 after the first shot, 1 after the fourth.
        EXPECT_EQ(Logic()->currentBallCount, 5 - shot);
        EXPECT_EQ(Logic()->levelNum, shot);  // the list in order
    }
    KickNextBall();
    const double kicked = Time::GameTimeExact();
    // The count is already 0 here while the match still runs, so an empty count alone must not end
    // it; the shot has to be resolved first.
    EXPECT_EQ(Logic()->currentBallCount, 0);
    EXPECT_FALSE(Mark(1));
    EXPECT_FALSE(Global::m_GameOver);
    ASSERT_TRUE(RunUntil([] { return Global::m_GameOver; }, 400));
    // The camera move of the last shot ran its course first.
    EXPECT_GT(Time::GameTimeExact() - kicked, 1.0);
    EXPECT_TRUE(Slot(&game::SoundController::m_EndtWhistle)->m_AudioSource->IsPlaying());
    // Nothing is built or kicked after the end.
    Frames(120);
    EXPECT_FALSE(Logic()->blackScreen->GetGameObject().ActiveSelf());
}

TEST_F(ModesTest, TheExtraBallWonWithTheLastBallKeepsTheTournamentGoing) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    Logic()->currentBallCount = 1;
    BallController* ball = KickNextBall();
    EXPECT_EQ(Logic()->currentBallCount, 0);
    // Awarded while the last ball is still in play, so the count is back at 1 before the shot is
    // resolved and the match has a ball to go on with.
    Logic()->Bonus("Ball");
    EXPECT_EQ(Logic()->currentBallCount, 1);
    EXPECT_TRUE(Mark(1));
    const Handle<BallController> shot(ball);
    ASSERT_TRUE(RunUntil([&] { return !shot && Logic()->level && Ball(); }, 400));
    EXPECT_FALSE(Global::m_GameOver);
}

TEST_F(ModesTest, TheTimeAttackClockStandsStillFromAGoalUntilTheNextLevel) {
    StartMatch(GameType::TimeAttack);
    const float atStart = Logic()->currentTime;
    Frames(20);
    EXPECT_EQ(Logic()->currentTime, atStart) << "still before the whistle";
    WaitForPlay();
    Frames(30);
    // Thirty frames take half a second off the clock; the tolerance is worth about three frames.
    EXPECT_NEAR(Logic()->currentTime, atStart - 0.5f, 0.05f);
    EXPECT_EQ(Hud()->txt_Time->text, "59");

    Logic()->Goal(Ball());
    const float atGoal = Logic()->currentTime;
    Frames(30);
    EXPECT_EQ(Logic()->currentTime, atGoal);
    Logic()->RespawnBall();  // the shot resolved as a goal: fade, then the next level
    Frames(10);
    EXPECT_EQ(Logic()->currentTime, atGoal) << "still during the fade after a goal";
    // Resolving the shot only starts the fade. The old level is still there, so its handle can be
    // taken after the call.
    const Handle<GameObject> old = Logic()->level;
    ASSERT_TRUE(RunUntil([&] { return !old && Logic()->level; }, 40));
    Frames(30);
    EXPECT_LT(Logic()->currentTime, atGoal - 0.4f);

    // After a shot without a goal it runs on through the fade.
    const float beforeFade = Logic()->currentTime;
    Logic()->RespawnBall();
    Frames(10);
    EXPECT_LT(Logic()->currentTime, beforeFade - 0.1f);
}

TEST_F(ModesTest, TheTimeAttackEndsAtZeroEvenWithABallInFlight) {
    StartMatch(GameType::TimeAttack);
    WaitForPlay();
    KickNextBall();
    // At sixty frames a second 0.05 is three frames, so four frames pass zero. The clock must then
    // read exactly 0, not a small negative number.
    Logic()->currentTime = 0.05f;
    Frames(4);
    EXPECT_TRUE(Global::m_GameOver);
    EXPECT_EQ(Logic()->currentTime, 0.0f);
    EXPECT_EQ(Hud()->txt_Time->text, "0");
}

TEST_F(ModesTest, TimeAttackStartsOnOneOfTheFirstFourAndNeverRepeatsALevel) {
    std::set<int> firsts;
    for (int seed = 1; seed <= 24; ++seed) {
        Random::InitState(seed);
        StartMatch(GameType::TimeAttack);
        firsts.insert(Logic()->levelNum);
    }
    // Comparing whole sets checks both directions: no start outside 0 to 3, and each of the four
    // reached within the 24 seeds.
    EXPECT_EQ(firsts, (std::set<int>{0, 1, 2, 3}));

    WaitForPlay();
    int previous = Logic()->levelNum;
    for (int i = 0; i < 60; ++i) {
        NextLevel();
        // Only neighbours are compared, so a level may come back later, just not twice in a row.
        ASSERT_NE(Logic()->levelNum, previous);
        previous = Logic()->levelNum;
    }
}

TEST_F(ModesTest, PracticeMayRepeatALevel) {
    StartMatch(GameType::Practice);
    EXPECT_EQ(Logic()->levelNum, 0);
    WaitForPlay();
    int previous = Logic()->levelNum;
    int repeats = 0;
    for (int i = 0; i < 40; ++i) {
        NextLevel();
        // Adds 1 when the new level equals the one before it. One such pair in forty changes is
        // enough to pass.
        repeats += Logic()->levelNum == previous;
        previous = Logic()->levelNum;
    }
    EXPECT_GT(repeats, 0);
}

TEST_F(ModesTest, TheTutorialWalksItsThreeStepsAndRepeatsTheBonusStepAfterAPlainGoal) {
    StartMatch(GameType::Tutorial);
    WaitForPlay();
    EXPECT_EQ(Logic()->levelNum, 0);

    // A miss on step 0 still leads to step 1, and step 1 to step 2.
    for (int step = 1; step <= 2; ++step) {
        Logic()->RespawnBall();
        const Handle<GameObject> old = Logic()->level;
        ASSERT_TRUE(RunUntil([&] { return !old && Logic()->level; }, 40));
        EXPECT_EQ(Logic()->levelNum, step);
    }
    GameObject* bonus = Logic()->level->FindChild("Bonus_Ball");
    ASSERT_NE(bonus, nullptr);
    EXPECT_TRUE(bonus->ActiveSelf());

    // A goal without the bonus ball: a new ball on the same level, no fade.
    const Handle<GameObject> step2 = Logic()->level;
    const Handle<BallController> first(Ball());
    // Set by hand while the bonus ball is still untaken, which makes the next resolution a plain
    // goal.
    Logic()->bGoal = true;
    Logic()->RespawnBall();
    EXPECT_FALSE(Logic()->blackScreen->GetGameObject().ActiveSelf());
    Frames(2);
    EXPECT_TRUE(step2);
    EXPECT_FALSE(first);
    EXPECT_TRUE(Ball() && Ball()->bCanKick);

    // The bonus ball hides itself and its arrow when taken; a miss then ends the tutorial.
    Logic()->Bonus("Ball");
    EXPECT_TRUE(Logic()->bTutorialBonus);
    EXPECT_FALSE(bonus->ActiveSelf());
    EXPECT_FALSE(Logic()->level->FindChild("Arrow")->ActiveSelf());
    Logic()->RespawnBall();
    ASSERT_TRUE(RunUntil([&] { return engine.ActiveSceneIndex() == 0; }, 60));
    // The tutorial finishes by loading scene 0, not through the game-over state.
    EXPECT_FALSE(Global::m_GameOver);
}

TEST_F(ModesTest, AMissOnTheBonusStepEndsTheTutorial) {
    StartMatch(GameType::Tutorial);
    WaitForPlay();
    for (int step = 1; step <= 2; ++step) {
        Logic()->RespawnBall();
        const Handle<GameObject> old = Logic()->level;
        ASSERT_TRUE(RunUntil([&] { return !old && Logic()->level; }, 40));
    }
    Logic()->RespawnBall();
    ASSERT_TRUE(RunUntil([&] { return engine.ActiveSceneIndex() == 0; }, 60));
}

TEST_F(ModesTest, ReviveGivesATournamentTwoBallsAndATimeAttackTenSeconds) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    Logic()->Score = 7;
    Logic()->currentBallCount = 0;
    Logic()->xpCount = 4;
    Logic()->GameOver();
    // Must be taken before the revive, which replaces the level; the wait below needs the old one
    // to compare with.
    const Handle<GameObject> old = Logic()->level;
    Logic()->Revive();
    EXPECT_FALSE(Global::m_GameOver);
    EXPECT_EQ(Logic()->currentBallCount, 2);
    EXPECT_EQ(Logic()->xpCount, 1);
    EXPECT_EQ(Logic()->Score, 7);
    // Marks 1 and 2 must be lit and 3 to 5 dark, matching the two balls given back.
    for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(Mark(slot), slot <= 2) << slot;
    ASSERT_TRUE(RunUntil([&] { return !old && Logic()->level; }, 5));
    EXPECT_TRUE(Logic()->bCanPlay);

    StartMatch(GameType::TimeAttack);
    // A match length of 90 makes the later check telling: the clock returns at 10 whatever the
    // full length is.
    Logic()->timeForTimeAttackMode = 90.0f;
    WaitForPlay();
    // Less than one frame of time, so the match is over within the two frames that follow.
    Logic()->currentTime = 0.01f;
    Frames(2);
    ASSERT_TRUE(Global::m_GameOver);
    Logic()->Revive();
    EXPECT_EQ(Logic()->currentTime, 10.0f);
    Frames(1);
    // The display drops the fraction: one frame below 10 already shows 9.
    EXPECT_EQ(Hud()->txt_Time->text, "9");
    EXPECT_FALSE(Global::m_GameOver);
}

TEST_F(ModesTest, TheMatchEndPanelOpensAfterOneSecondPerWhistleClipAndAHalf) {
    for (int clips : {1, 3}) {
        SCOPED_TRACE(clips);
        StartMatch(GameType::Tournament);
        GameObject& panelObject = GameObject::Create("GameOverPanel");
        GameObject& menu = GameObject::Create("Menu", &panelObject.GetTransform());
        menu.SetActive(false);
        game::GameOverController& panel = panelObject.AddComponent<game::GameOverController>();
        panel.OnCreate();
        panel.gameOverMenu = &menu;
        game::SoundProperties* whistle = Slot(&game::SoundController::m_EndtWhistle);
        // The added entries are copies of the first clip, so the list length alone changes the
        // wait: 1.5 seconds for one clip, 3.5 for three.
        whistle->m_AudioClip.resize(static_cast<std::size_t>(clips), whistle->m_AudioClip.front());

        Logic()->GameOver();
        const double over = Time::GameTimeExact();
        ASSERT_TRUE(RunUntil([&] { return menu.ActiveSelf(); }, 400));
        EXPECT_NEAR(Time::GameTimeExact() - over, clips + 0.5, 1.5 * kFrame);
        whistle->m_AudioClip.resize(1);
    }
}

TEST_F(MatchTest, SubmitScoreKeepsTheBestOfItsOwnType) {
    struct Case {
        GameType type;
        int score;
        int tour;
        int time;
    };
    // Stored bests start at 10 each.
    const Case cases[] = {{GameType::Tournament, 12, 12, 10},
                          {GameType::Tournament, 10, 10, 10},
                          {GameType::TimeAttack, 15, 10, 15},
                          {GameType::Practice, 30, 10, 10},
                          {GameType::Tutorial, 30, 10, 10}};
    StartMatch(GameType::Tournament);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Both bests are reset for each case; otherwise the 12 stored by the first case would
        // spoil the second, which expects 10.
        game::InventoryController::m_ObsTourHighScore = 10;
        game::InventoryController::m_ObsTimeHighScore = 10;
        Logic()->gameType = c.type;
        Logic()->Score = c.score;
        Logic()->SubmitScore();
        EXPECT_EQ(game::InventoryController::m_ObsTourHighScore, c.tour);
        EXPECT_EQ(game::InventoryController::m_ObsTimeHighScore, c.time);
    }
}

TEST(RoundTest, RoundsHalvesToEven) {
    struct Case {
        float value;
        int digits;
        float expected;
    };
    // 0.125, 0.375, 2.5 and 3.5 are exact in binary and so are true ties: 12.5 hundredths goes to
    // 12, but 37.5 goes to 38. The values that are not ties go to the nearest step, as 998.7
    // hundredths goes to 999.
    const Case cases[] = {{0.125f, 2, 0.12f}, {0.375f, 2, 0.38f}, {-0.125f, 2, -0.12f}, {2.5f, 0, 2.0f},
                          {3.5f, 0, 4.0f},    {9.987f, 2, 9.99f}, {-1.26f, 1, -1.3f},   {59.994f, 2, 59.99f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(GameLogic::Round(c.value, c.digits), c.expected) << c.value;
}

}  // namespace
}  // namespace matchtest
