// The stands answer the play: a goal stands them up waving, a shot just wide puts their hands
// on their heads, one behind the goal (which the achievements never count) leaves them be.
#include "game/ui/CrowdReaction.h"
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

}  // namespace
}  // namespace matchtest
