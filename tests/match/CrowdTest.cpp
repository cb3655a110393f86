// The stands answer the play: a goal stands them up waving, a shot just wide puts their hands
// on their heads, one behind the goal (which the achievements never count) leaves them be.
#include "engine/audio/AudioSource.h"
#include "game/profile/InventoryController.h"
#include "game/ui/CrowdReaction.h"
#include "game/ui/CrowdSwell.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

using Mood = game::CrowdReaction::Mood;

class CrowdTest : public MatchTest {
protected:
    void Begin(GameType type) {
        StartMatch(type);
        WaitForPlay();
        GameObject* mood = GameObject::Find("CrowdMood");
        ASSERT_NE(mood, nullptr);
        crowd = mood->GetComponent<game::CrowdReaction>();
        ASSERT_NE(crowd, nullptr);
        Ball()->bKicked = true;  // contacts count only for a kicked ball
    }
    static Collider& Volume(const char* name) { return *GameObject::Find(name)->GetComponent<Collider>(); }
    // The frame the stands' picture shows, read from their shared material.
    int FrameShown() const {
        return static_cast<int>(std::lround(crowd->crowd->MainTextureOffset().y * game::CrowdReaction::kFrameCount));
    }
    game::CrowdReaction* crowd = nullptr;
};

TEST_F(CrowdTest, TheStandsAnswerGoalsAndShotsJustWide) {
    struct Case {
        const char* what;
        GameType type;
        const char* volume;
        Mood mood;
    };
    const Case cases[] = {
        {"a goal", GameType::Tournament, "GoalTrigger", Mood::Cheer},
        {"a goal in practice", GameType::Practice, "GoalTrigger", Mood::Cheer},
        {"just wide", GameType::Tournament, "Left", Mood::Groan},
        {"behind the goal", GameType::Tournament, "Back", Mood::Idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(c.type);
        Frames(2);
        EXPECT_EQ(crowd->CurrentMood(), Mood::Idle);
        Ball()->OnTriggerEnter(Volume(c.volume));
        Frames(2);
        EXPECT_EQ(crowd->CurrentMood(), c.mood);
        if (c.mood == Mood::Groan) {
            EXPECT_EQ(FrameShown(), game::CrowdReaction::kGroan);
        }
        if (c.mood == Mood::Cheer) {
            // Waving: both frames of the wave come by within a second.
            bool a = false, b = false;
            for (int i = 0; i < 60; ++i, Frames(1)) {
                a = a || FrameShown() == game::CrowdReaction::kCheerA;
                b = b || FrameShown() == game::CrowdReaction::kCheerB;
            }
            EXPECT_TRUE(a && b);
        }
        // The mood passes and the stands sit down again.
        Frames(static_cast<int>(4.0f / kFrame));
        EXPECT_EQ(crowd->CurrentMood(), Mood::Idle);
        EXPECT_LE(FrameShown(), game::CrowdReaction::kIdleB);
    }
}

TEST_F(CrowdTest, AGroanNeverCutsACelebrationShort) {
    Begin(GameType::Tournament);
    crowd->Cheer();
    crowd->Groan();
    EXPECT_EQ(crowd->CurrentMood(), Mood::Cheer);
}

// The murmur swells as the ball flies at the goal and settles between shots; with the sound
// off it stays silent.
TEST_F(CrowdTest, TheMurmurRisesWithTheFlightAndSettlesBetweenShots) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        game::InventoryController::m_SoundOption = soundOn;
        StartMatch(GameType::Practice);
        WaitForPlay();
        AudioSource& murmur = *Slot(&game::SoundController::m_InGame)->m_AudioSource;
        const float rest = soundOn ? Slot(&game::SoundController::m_InGame)->m_Volume.y : 0.0f;
        EXPECT_NEAR(murmur.Volume(), rest, 1e-4f);
        Swipe(360.0f, 0.0f, 9);
        float loudest = 0.0f;
        for (int i = 0; i < 120; ++i, Frames(1)) loudest = std::max(loudest, murmur.Volume());
        if (soundOn)
            EXPECT_GT(loudest, rest * 1.8f);
        else
            EXPECT_EQ(loudest, 0.0f);
        // The next shot's murmur.
        ASSERT_TRUE(RunUntil([&] { return !Logic()->m_LatestShotBC && Logic()->bCanPlay; }, 900));
        Frames(static_cast<int>(6.0f / kFrame));
        EXPECT_NEAR(murmur.Volume(), rest, rest * 0.05f + 1e-4f);
    }
    game::InventoryController::m_SoundOption = true;
}

}  // namespace
}  // namespace matchtest
