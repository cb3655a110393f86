// How loud the ball's contacts sound (the posts, the keeper and the wall figures by the ball's
// speed against its reference speed, the ground by how hard the ball comes down), and the watch
// that follows a kicked ball until it rests.
#include <algorithm>

#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

using game::SoundController;
using game::SoundProperties;

class ContactSoundTest : public MatchTest {
protected:
    // The keeper and the wall stand in the practice level.
    ContactSoundTest() { scenes::SetOpenPitch(false); }

    void Begin() {
        StartMatch(GameType::Practice);
        WaitForPlay();
        ball = Ball();
        ASSERT_NE(ball, nullptr);
        ball->bKicked = true;  // contacts count only for a kicked ball
        ball->bCanKick = false;
    }
    static Collision Touch(GameObject& other) {
        Collision c;
        c.collider = other.GetComponent<Collider>();
        c.gameObject = &other;
        return c;
    }
    static GameObject& Post() { return *GameObject::Find("Post_Left"); }
    static GameObject& Ground() { return *GameObject::Find("Pitch"); }
    static GameObject& Keeper() { return *Logic()->level->FindChild("GoalKeeper"); }
    static GameObject& WallPlayer() { return *Logic()->level->FindChild("Wall/PlayerPoints/Point_0")->GetChild(0); }

    // What one slot made of a contact at a velocity: whether it played, the volume a fixed slot
    // takes (the top of the range it was given) and the lowest and highest of random draws.
    struct Heard {
        bool played = false;
        float top = -1.0f;
        float lowest = 2.0f;
        float highest = -1.0f;
    };
    Heard Hear(game::SoundSlot slot, GameObject& other, Vector3 velocity) {
        SoundProperties* s = Slot(slot);
        Heard heard;
        if (!s) {
            ADD_FAILURE() << "no sound slot";
            return heard;
        }
        auto touch = [&] {
            s->m_AudioSource->Stop();
            s->m_AudioSource->SetVolume(0.0f);
            ball->m_Rbdoy->SetVelocity(velocity);
            ball->OnCollisionEnter(Touch(other));
        };
        s->m_ShouldRandomSound = false;
        touch();
        heard.played = s->m_AudioSource->IsPlaying();
        heard.top = s->m_AudioSource->Volume();
        s->m_ShouldRandomSound = true;
        for (int i = 0; i < 40; ++i) {
            touch();
            heard.lowest = std::min(heard.lowest, s->m_AudioSource->Volume());
            heard.highest = std::max(heard.highest, s->m_AudioSource->Volume());
        }
        return heard;
    }
    // A range passed to a slot: a fixed slot plays its top, random ones stay inside it; the
    // source holds no volume above 1.
    static void ExpectRange(const Heard& heard, float low, float high) {
        EXPECT_TRUE(heard.played);
        EXPECT_NEAR(heard.top, std::min(high, 1.0f), 1e-5f);
        EXPECT_GE(heard.lowest, std::min(low, 1.0f) - 1e-5f);
        EXPECT_LE(heard.highest, std::min(high, 1.0f) + 1e-5f);
    }

    BallController* ball = nullptr;
};

TEST_F(ContactSoundTest, PostKeeperAndWallSoundTheirOwnRangeScaledBySpeedOverTheReferenceSpeed) {
    Begin();
    // Ranges of their own, so that each contact shows which slot's range it took.
    Slot(&SoundController::m_PostHit)->m_Volume = {0.5f, 1.0f};
    Slot(&SoundController::m_Log)->m_Volume = {0.2f, 0.6f};
    Slot(&SoundController::m_GoalKeeper)->m_Volume = {0.4f, 0.8f};
    struct Range {
        float low, high;
    };
    struct Case {
        float reference;  // the ball's maxVelocityMagnitude
        Vector3 velocity;
        Range post, log, keeper;
    };
    const Case cases[] = {
        {40.0f, {0, 0, -10}, {0.125f, 0.25f}, {0.05f, 0.15f}, {0.1f, 0.2f}},   // a quarter
        {40.0f, {0, 12, -16}, {0.25f, 0.5f}, {0.1f, 0.3f}, {0.2f, 0.4f}},      // half, by |v| = 20
        {40.0f, {24, 0, -32}, {0.5f, 1.0f}, {0.2f, 0.6f}, {0.4f, 0.8f}},       // at the reference
        {40.0f, {0, 0, -60}, {0.75f, 1.5f}, {0.3f, 0.9f}, {0.6f, 1.2f}},       // above it, the top held at 1
        {20.0f, {0, 0, -10}, {0.25f, 0.5f}, {0.1f, 0.3f}, {0.2f, 0.4f}},       // the ball's own reference
        {40.0f, {0, 0, 0}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}},          // a touch at no speed is silent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("reference " + std::to_string(c.reference) + ", speed " + std::to_string(c.velocity.Magnitude()));
        ball->maxVelocityMagnitude = c.reference;
        {
            SCOPED_TRACE("post");
            ExpectRange(Hear(&SoundController::m_PostHit, Post(), c.velocity), c.post.low, c.post.high);
        }
        {
            SCOPED_TRACE("post, the log sound");
            ExpectRange(Hear(&SoundController::m_Log, Post(), c.velocity), c.log.low, c.log.high);
        }
        {
            SCOPED_TRACE("keeper");
            ExpectRange(Hear(&SoundController::m_GoalKeeper, Keeper(), c.velocity), c.keeper.low, c.keeper.high);
        }
        {
            SCOPED_TRACE("wall figure");
            ExpectRange(Hear(&SoundController::m_GoalKeeper, WallPlayer(), c.velocity), c.keeper.low, c.keeper.high);
        }
    }
}

TEST_F(ContactSoundTest, TheGroundBounceIsFullAboveTheGroundSpeedAndQuieterTheHarderTheBallComesDown) {
    Begin();
    struct Case {
        const char* name;
        float maxBounce, groundSpeed;  // maxBounceVolume, maxVelocityMagnitudeOnGround
        Vector3 velocity;
        bool sounds;
        float b;  // the range passed is (0, b)
    };
    const Case cases[] = {
        {"rising faster than the ground speed", 1.0f, 5.0f, {0, 8, 6}, true, 1.0f},
        {"rising at the ground speed", 1.0f, 5.0f, {0, 5, 0}, true, 1.0f},
        {"rising a little slower: 1 / (5 - 3)", 1.0f, 5.0f, {0, 3, 4}, true, 0.5f},
        {"just below it: 1 / 0.5, held at 1", 1.0f, 5.0f, {0, 4.5f, 0}, true, 2.0f},
        {"rolling flat: 1 / 5", 1.0f, 5.0f, {0, 0, 2}, true, 0.2f},
        {"coming down: 1 / (5 + 3)", 1.0f, 5.0f, {0, -3, 4}, true, 0.125f},
        {"coming down at speed 1: 1 / 5.6", 1.0f, 5.0f, {0, -0.6f, 0.8f}, true, 0.17857143f},
        {"a quieter bounce: 0.5 / (5 + 5)", 0.5f, 5.0f, {0, -5, 0}, true, 0.05f},
        {"a quieter bounce rising fast", 0.5f, 5.0f, {0, 6, 0}, true, 0.5f},
        {"a quieter bounce rising at the ground speed", 0.5f, 5.0f, {0, 5, 0}, true, 0.5f},
        {"a higher ground speed: 1 / (10 - 6)", 1.0f, 10.0f, {0, 6, 0}, true, 0.25f},
        {"slower than 1 is silent", 1.0f, 5.0f, {0, 0, 0.9f}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ball->maxBounceVolume = c.maxBounce;
        ball->maxVelocityMagnitudeOnGround = c.groundSpeed;
        const Heard heard = Hear(&SoundController::m_BounceSound, Ground(), c.velocity);
        if (c.sounds) {
            ExpectRange(heard, 0.0f, c.b);
        } else {
            EXPECT_FALSE(heard.played);
            EXPECT_EQ(heard.highest, 0.0f);
        }
    }
}

// --- the rest watch ---------------------------------------------------------------------------

class RestWatchTest : public MatchTest {
protected:
    // How many routines run beyond those of the scene before the watch began.
    std::size_t Watches() const { return engine.RoutineCount() - baseline; }
    std::size_t baseline = 0;
};

TEST_F(RestWatchTest, AKickStartsTheWatchThreeSecondsLater) {
    StartMatch(GameType::Practice);
    WaitForPlay();
    const Handle<BallController> ball = Ball();
    Swipe(360.0f, 0.0f, 9);
    ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
    Logic()->CancelInvoke("MoveCamera");  // the camera move would replace the ball before 3 s
    EXPECT_TRUE(ball->IsInvoking("TimeOut"));
    Frames(170);  // 2.83 s
    ASSERT_TRUE(ball);
    EXPECT_TRUE(ball->IsInvoking("TimeOut"));
    Frames(15);  // 3.08 s
    ASSERT_TRUE(ball);
    EXPECT_FALSE(ball->IsInvoking("TimeOut"));
}

TEST_F(RestWatchTest, ARestingBallWithoutAResultEndsTheWatchUnheardAResultKeepsItPolling) {
    struct Case {
        const char* name;
        bool goal, missed;
    };
    const Case cases[] = {
        {"no result", false, false},
        {"scored", true, false},
        {"went out", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartMatch(GameType::Tournament);
        WaitForPlay();
        BallController* ball = Ball();
        ASSERT_NE(ball, nullptr);
        Frames(5);
        ASSERT_LT(ball->m_Rbdoy->Velocity().Magnitude(), 1.0f) << "the ball rests on its spot";
        Slot(&SoundController::m_GoalMissedCrowd)->m_AudioSource->Stop();
        ball->bKicked = true;
        ball->bCanKick = false;
        ball->bGoal = c.goal;
        ball->bMissed = c.missed;
        const std::int32_t score = Logic()->Score;
        baseline = engine.RoutineCount();
        ball->TimeOut();
        if (!c.goal && !c.missed) {
            // Reported at the first look, without sound, and ignored by the match.
            Frames(1);
            EXPECT_EQ(Watches(), 0u);
            Frames(60);
            EXPECT_EQ(Watches(), 0u);
        } else {
            Frames(180);  // three seconds of looks at a resting ball: it keeps looking
            EXPECT_EQ(Watches(), 1u);
            // The looks come every half second: a result taken back after the one at 3 s is
            // seen at the one at 3.5 s, not sooner.
            ball->bGoal = ball->bMissed = false;
            Frames(24);  // 3.4 s
            EXPECT_EQ(Watches(), 1u);
            Frames(9);  // 3.55 s
            EXPECT_EQ(Watches(), 0u);
        }
        EXPECT_FALSE(Logic()->bMissed);
        EXPECT_EQ(Logic()->Score, score);
        EXPECT_FALSE(Slot(&SoundController::m_GoalMissedCrowd)->m_AudioSource->IsPlaying());
    }
}

TEST_F(RestWatchTest, TheWatchEndsWithItsBall) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    BallController* ball = Ball();
    ball->bKicked = true;
    ball->bGoal = true;
    baseline = engine.RoutineCount();
    ball->TimeOut();
    Frames(40);
    EXPECT_EQ(Watches(), 1u);
    ball->DestroyBall();
    Frames(2);
    EXPECT_EQ(Watches(), 0u);
}

}  // namespace
}  // namespace matchtest
