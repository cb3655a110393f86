// The camera move and the fade between shots, the HUD, the pause panel and Escape.
#include "game/profile/InventoryController.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

// Runs whole matches through the shared fixture and checks what surrounds the shot, from the end
// of one level to the arrival of the next, and how pausing and leaving fit in. Tests set fields on
// the match logic directly or click buttons by path, then step frames until the expected state
// shows. Many effects come some frames after their cause, so the tests check both that nothing has
// happened yet and that it happens within a limit. Handles to levels, balls and the match turn
// false when their object is gone, which is how a replacement is noticed.
GameObject* CameraObject() {
    return &Camera::Main()->GetGameObject();
}
// The view point is a child of the camera, so its world position also follows the camera. A check
// that the view returned has to look at both objects.
GameObject* ViewPoint() {
    return CameraObject()->GetChild(0);
}

TEST_F(MatchTest, TheFadeTakesAboutTwentyFramesAtSixtyAndClearsTheLevel) {
    StartMatch(GameType::Practice);
    WaitForPlay();
    const Handle<GameObject> level = Logic()->level;
    // Set by hand so that the check after the loop shows the fade clearing it.
    Logic()->bStopTime = true;
    Logic()->ActiveBlackScreen();
    int frames = 0;
    // Ends when the old level is destroyed. The limit of 60 keeps a fade that never finishes from
    // looping forever; the count then fails the upper bound below.
    while (level && frames < 60) {
        Frames(1);
        ++frames;
    }
    // Twenty frames at 1/60 s are a third of a second, and one frame either way is accepted.
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 21);
    EXPECT_FALSE(Logic()->bStopTime);
    // The next build removes the black at once.
    Frames(1);
    EXPECT_TRUE(Logic()->level);
    EXPECT_FALSE(Logic()->blackScreen->GetGameObject().ActiveSelf());
    EXPECT_EQ(Logic()->blackScreen->color.a, 0.0f);
}

TEST_F(MatchTest, TheCameraMoveLastsAsManySecondsAsItsStartSpeedThenTheViewReturns) {
    StartMatch(GameType::Practice);
    WaitForPlay();
    // Both objects that a move can act on are covered: the camera itself, then its child.
    for (bool moveChild : {false, true}) {
        SCOPED_TRACE(moveChild);
        // In the second pass this waits for the new level's ball to be ready, as the first pass
        // ended with a fresh level.
        ASSERT_TRUE(RunUntil([&] { return Ball() && Ball()->HasStarted() && !Ball()->bKicked; }, 400));
        Logic()->cameraMoveSpeed = 2.0f;
        const Vector3 start = Logic()->cameraStartPos;
        Logic()->bMoveCamera = moveChild;
        // What a kick does, with the draw of which object moves fixed.
        Logic()->currentCameraMoveSpeed = Logic()->cameraMoveSpeed;
        Logic()->distanceFromCameraToMiddlePoint = Vector3::Distance(Logic()->gate->GetTransform().Position(), start);
        Logic()->MoveCamera();
        const double began = Time::GameTimeExact();
        ASSERT_TRUE(RunUntil([&] { return Logic()->blackScreen->GetGameObject().ActiveSelf(); }, 200));
        // The start speed of 2 is expected to give a move of 2 seconds. The slack of 2.5 frames is
        // about 0.042 s, so 1.96 s to 2.04 s passes.
        EXPECT_NEAR(Time::GameTimeExact() - began, 2.0, 2.5 * kFrame);
        GameObject* moved = moveChild ? ViewPoint() : CameraObject();
        EXPECT_GT(Vector3::Distance(moved->GetTransform().Position(), start), 1.0f);

        const Handle<GameObject> old = Logic()->level;
        // Both halves are needed: the old level can be gone a frame before the next one is built.
        ASSERT_TRUE(RunUntil([&] { return !old && Logic()->level; }, 40));
        EXPECT_EQ(CameraObject()->GetTransform().Position(), Logic()->cameraStartPos);
        EXPECT_EQ(ViewPoint()->GetTransform().Position(), Logic()->cameraStartPos);
    }
}

TEST_F(MatchTest, APauseStopsTheMatchButNotTheBallTheCameraOrTheFade) {
    StartMatch(GameType::TimeAttack);
    WaitForPlay();
    BallController* ball = Ball();
    Swipe(340, 0, 9);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
    Pause()->ShowPause_Invoke();
    ASSERT_TRUE(Global::m_IsPaused);
    // Values taken at the moment of pausing: the match clock must stay equal to its own, while the
    // ball and the camera speed must move away from theirs.
    const float clock = Logic()->currentTime;
    const Vector3 at = ball->GetTransform().Position();
    const float speed = Logic()->currentCameraMoveSpeed;
    Frames(20);
    EXPECT_EQ(Logic()->currentTime, clock);
    EXPECT_GT(Vector3::Distance(ball->GetTransform().Position(), at), 3.0f);
    // Twenty frames are a third of a second. A speed of 2 that lasts 2 seconds falls by one a
    // second, so about 0.33 is lost here, clearly more than the 0.2 asked for.
    EXPECT_LT(Logic()->currentCameraMoveSpeed, speed - 0.2f);

    // A swipe on a new ball does nothing while paused.
    Pause()->HidePause_Invoke();
    // Tells the kicked ball from its successor. The raw pointer would not show that the ball was
    // destroyed.
    const Handle<BallController> shot(ball);
    ASSERT_TRUE(RunUntil([&] { return !shot && Logic()->level && Ball() && Ball()->HasStarted(); }, 400));
    Pause()->ShowPause_Invoke();
    Swipe(340, 0, 9);
    Frames(15);
    EXPECT_FALSE(Ball()->bKicked);
}

TEST_F(MatchTest, EscapeClosesAnOpenPauseAfterTheClickOtherwiseGoesToTheMenu) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    ASSERT_TRUE(ui.ClickPath("Canvas/GameplayMenu/Btn_Pause"));
    EXPECT_FALSE(Pause()->m_PauseMenu->ActiveSelf()) << "only after the click";
    ASSERT_TRUE(RunUntil([&] { return Pause()->m_PauseMenu->ActiveSelf(); }, 20));
    EXPECT_TRUE(Global::m_IsPaused);

    Script().KeyOnFrame(0, Key::Escape);
    Frames(1);
    // Escape closes the panel with the same kind of delay as a click, so it is still open one
    // frame after the key.
    EXPECT_TRUE(Pause()->m_PauseMenu->ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return !Pause()->m_PauseMenu->ActiveSelf(); }, 20));
    EXPECT_FALSE(Global::m_IsPaused);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);

    // Without the panel, also after the end of the match, Escape leaves at once.
    Logic()->GameOver();
    Script().KeyOnFrame(0, Key::Escape);
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 0);
}

TEST_F(MatchTest, ThePauseButtonHidesWhilePausedAndComesBackOnlyWhereItWasShown) {
    const auto button = [] { return Hud()->gameplayMenu->FindChild("Btn_Pause"); };
    // Tournament shows the button and Tutorial does not, so closing the pause is tried both where
    // it must bring the button back and where it must leave it hidden.
    for (GameType type : {GameType::Tournament, GameType::Tutorial}) {
        SCOPED_TRACE(static_cast<int>(type));
        StartMatch(type);
        Frames(1);
        const bool shown = button()->ActiveSelf();
        Pause()->ShowPause_Invoke();
        EXPECT_FALSE(button()->ActiveSelf());
        Pause()->HidePause_Invoke();
        EXPECT_EQ(button()->ActiveSelf(), shown);
    }
}

TEST_F(MatchTest, TheHudLayoutFollowsTheGameType) {
    struct Case {
        GameType type;
        // The columns follow the order of the checks in the loop. Tournament counts balls and
        // shows no time, while TimeAttack does the reverse.
        bool pauseButton, score, panel, balls, time;
    };
    const Case cases[] = {{GameType::Tutorial, false, false, false, false, false},
                          {GameType::Practice, true, false, false, false, false},
                          {GameType::Tournament, true, true, true, true, false},
                          {GameType::TimeAttack, true, true, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        StartMatch(c.type);
        Frames(1);
        EXPECT_EQ(Hud()->gameplayMenu->FindChild("Btn_Pause")->ActiveSelf(), c.pauseButton);
        EXPECT_EQ(Hud()->score->ActiveSelf(), c.score);
        EXPECT_EQ(Hud()->m_StatPanel->ActiveSelf(), c.panel);
        EXPECT_EQ(Hud()->ballCounter->ActiveSelf(), c.balls);
        EXPECT_EQ(Hud()->timeCounter->ActiveSelf(), c.time);
    }
}

TEST_F(MatchTest, APlatformMatchShowsNoPauseButton) {
    // Set before the match starts. TimeAttack normally shows the button, so its absence here comes
    // from this flag.
    Global::m_IsDUVTournament = true;
    StartMatch(GameType::TimeAttack);
    Frames(1);
    EXPECT_FALSE(Hud()->gameplayMenu->FindChild("Btn_Pause")->ActiveSelf());
}

TEST_F(MatchTest, HudTextsAndBallMarks) {
    StartMatch(GameType::Tournament);
    game::GameplayMenuController& hud = *Hud();
    struct TimeCase {
        float time;
        const char* shown;
    };
    // Seconds are cut, not rounded: 9.99 shows as 9 and 0.4 as 0.
    for (const TimeCase& c : {TimeCase{9.99f, "9"}, TimeCase{0.4f, "0"}, TimeCase{60.0f, "60"}}) {
        hud.SetTime(c.time);
        EXPECT_EQ(hud.txt_Time->text, c.shown) << c.time;
    }
    hud.SetMP(5);
    EXPECT_EQ(hud.txt_MP->text, "5X");
    hud.SetMP(1);
    EXPECT_EQ(hud.txt_MP->text, "1X");
    hud.SetScore(120);
    EXPECT_EQ(hud.txt_Score->text, "120");

    // Reads the ball slots from left to right as one digit each, 1 where the slot's first child is
    // active, so a whole row compares as a string.
    auto marks = [&] {
        std::string shown;
        for (int i = 0; i < hud.ballCounter->ChildCount(); ++i)
            shown += hud.ballCounter->GetChild(i)->GetChild(0)->ActiveSelf() ? '1' : '0';
        return shown;
    };
    // Slots are numbered from 1: hiding 1 clears the first digit. With five slots, 0, 6 and -1 all
    // fall outside.
    hud.HideBall(1);
    EXPECT_EQ(marks(), "01111");
    hud.HideBall(0);
    hud.HideBall(6);
    hud.ShowBall(-1);
    EXPECT_EQ(marks(), "01111") << "no such slot, nothing changes";
    // Hiding slot 4 gives 01101, then showing slot 1 gives 11101.
    hud.HideBall(4);
    hud.ShowBall(1);
    EXPECT_EQ(marks(), "11101");
    // Showing the counter lights every slot again, including slot 4 hidden just above.
    hud.ShowBallCounter();
    EXPECT_EQ(marks(), "11111");
}

TEST_F(MatchTest, TheSoundButtonSwitchesAfterTheClickAndStoresTheSetting) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    game::SoundProperties* ambience = Slot(&game::SoundController::m_InGame);
    // Must be above zero, or the later checks could not tell muted from restored.
    const float volume = ambience->m_AudioSource->Volume();
    ASSERT_GT(volume, 0.0f);
    Pause()->ShowPause_Invoke();

    ASSERT_TRUE(ui.ClickPath("Canvas/PauseMenu/Btn_Sound"));
    EXPECT_TRUE(game::InventoryController::m_SoundOption) << "only after the click";
    ASSERT_TRUE(RunUntil([] { return !game::InventoryController::m_SoundOption; }, 20));
    EXPECT_FALSE(Pause()->m_SoundOn->ActiveSelf());
    EXPECT_TRUE(Pause()->m_SoundOff->ActiveSelf());
    EXPECT_EQ(ambience->m_AudioSource->Volume(), 0.0f);
    // The setting lives twice, as a static option and in the player data, and the switch has to
    // change both.
    ASSERT_TRUE(game::InventoryController::m_PlayerData);
    EXPECT_FALSE(game::InventoryController::m_PlayerData->m_SoundOption);

    ASSERT_TRUE(ui.ClickPath("Canvas/PauseMenu/Btn_Sound"));
    ASSERT_TRUE(RunUntil([] { return game::InventoryController::m_SoundOption; }, 20));
    EXPECT_EQ(ambience->m_AudioSource->Volume(), volume);
    EXPECT_TRUE(ambience->m_AudioSource->IsPlaying());

    // Closed between the press and its run: the on-icon is not visible then, so sound goes on.
    Pause()->ChangeSound(false);
    Pause()->SoundUpdate();
    Pause()->HidePause_Invoke();
    ASSERT_TRUE(RunUntil([] { return game::InventoryController::m_SoundOption; }, 20));
}

TEST_F(MatchTest, ThePausePanelLeavesAfterItsClickForTheStadiumInUseOrTheMenu) {
    struct Case {
        const char* button;
        std::size_t equipped;  // the stadium in use, 0 for the first
        // The menu is scene 0 and stadiums follow it, so the equipped index 3 leads to scene 4.
        int scene;
    };
    const Case cases[] = {{"Btn_Restart", 0, 1}, {"Btn_Restart", 1, 2}, {"Btn_Restart", 3, 4}, {"Btn_Menu", 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " with stadium " + std::to_string(c.equipped + 1));
        StartMatch(GameType::Tournament);
        WaitForPlay();
        auto& stadiums = game::InventoryController::m_PlayerData->m_Stadiums;
        ASSERT_GT(stadiums.size(), c.equipped);
        // Leaves exactly one stadium equipped, so the scene that Restart picks is unambiguous.
        for (std::size_t i = 0; i < stadiums.size(); ++i) stadiums[i].m_IsEquiped = i == c.equipped;
        Pause()->ShowPause_Invoke();
        game::SoundProperties* click = Slot(&game::SoundController::m_ButtonClick);
        // Silences any earlier click, so that the source playing afterwards is due to this button.
        click->m_AudioSource->Stop();
        const float delay = game::ClickDelay();
        // The time check below allows one frame of slack, so a shorter delay would hardly tell
        // waiting from leaving at once.
        ASSERT_GT(delay, 2 * kFrame);

        // Goes false when the running match is destroyed. Restart can lead back to the same scene
        // index, so the index alone would not show that the scene was left.
        const Handle<GameLogic> match = GameLogic::instance;
        ASSERT_TRUE(ui.ClickPath(std::string("Canvas/PauseMenu/") + c.button));
        EXPECT_TRUE(click->m_AudioSource->IsPlaying());
        const double clicked = Time::GameTimeExact();
        ASSERT_TRUE(RunUntil([&] { return !match; }, 120));
        EXPECT_GE(Time::GameTimeExact() - clicked, delay - kFrame) << "only after the click";
        EXPECT_EQ(engine.ActiveSceneIndex(), c.scene);
    }
}

TEST_F(MatchTest, WithSoundOffThePauseButtonStillWaitsForTheClickClip) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    Pause()->ChangeSound(false);
    game::SoundProperties* click = Slot(&game::SoundController::m_ButtonClick);
    const float delay = game::ClickDelay();
    ASSERT_GT(delay, 0.0f);
    ASSERT_TRUE(ui.ClickPath("Canvas/GameplayMenu/Btn_Pause"));
    const double clicked = Time::GameTimeExact();
    // The clip stays silent, yet its delay still applies: the panel has to open within 1.5 frames,
    // or 0.025 s, of that time.
    EXPECT_FALSE(click->m_AudioSource->IsPlaying());
    ASSERT_TRUE(RunUntil([&] { return Pause()->m_PauseMenu->ActiveSelf(); }, 30));
    EXPECT_NEAR(Time::GameTimeExact() - clicked, delay, 1.5 * kFrame);
    EXPECT_FALSE(click->m_AudioSource->IsPlaying());
}

TEST_F(MatchTest, AGoalAfterTheMoveEndedButBeforeBlackStillCountsAndCarriesIntoTheNextShot) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    BallController* ball = Ball();
    // Makes the ball count as the latest kicked shot without a swipe, so the respawn below has a
    // shot to resolve.
    ball->bKicked = true;
    Logic()->m_LatestShotBC = ball;
    Logic()->RespawnBall();  // resolved as a shot without a goal: the fade begins
    ASSERT_TRUE(Logic()->blackScreen->GetGameObject().ActiveSelf());
    // Calls the trigger directly, which places the goal after the fade has begun but before the
    // old level is gone.
    ball->OnTriggerEnter(*GameObject::Find("GoalTrigger")->GetComponent<Collider>());
    EXPECT_EQ(Logic()->Score, 1);
    const Handle<GameObject> old = Logic()->level;
    ASSERT_TRUE(RunUntil([&] { return !old && Logic()->level; }, 40));
    EXPECT_TRUE(Logic()->bGoal) << "still set for the next shot";
    // The next shot resolves as a goal whatever it did: no reset of the multiplier.
    Logic()->RespawnBall();
    // Resolving the shot uses up the flag, so a late goal carries into one further shot and no
    // more.
    EXPECT_FALSE(Logic()->bGoal);
    EXPECT_EQ(Logic()->xpCount, 2);
}

}  // namespace
}  // namespace matchtest
