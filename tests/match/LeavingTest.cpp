// Leaving the stadium for the menu or for a new match: the loading panel, the delay and the
// scene that follows.
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

// Leaves a running match through the game logic or the pause panel and checks the three stages:
// loading panel at once, stadium kept until the delay is over, then the right scene. The second
// stadium is marked as in use, so a restart must load scene 2 and cannot be mistaken for scene 1,
// where the match was.
TEST_F(MatchTest, LeavingShowsTheLoadingPanelWaitsTheDelayAndLoadsTheMenuOrTheStadiumInUse) {
    struct Case {
        const char* name;
        float delay;
        void (*leave)(float delay);
        int scene;  // stadium 1 is in use: scene 2
    };
    const Case cases[] = {
        {"LoadMenu", 0.5f, [](float d) { Logic()->LoadMenu(d); }, 0},
        {"RestartLevel", 0.5f, [](float d) { Logic()->RestartLevel(d); }, 2},
        {"RestartLevel at once", 0.0f, [](float d) { Logic()->RestartLevel(d); }, 2},
        {"the pause panel's restart", 0.0f, [](float) { Pause()->RestartLevel_Invoke(); }, 2},
        {"the pause panel's menu", 0.0f, [](float) { Pause()->LoadMenu_Invoke(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartMatch(GameType::Tournament);
        ASSERT_TRUE(game::InventoryController::m_PlayerData);
        auto& stadiums = game::InventoryController::m_PlayerData->m_Stadiums;
        ASSERT_GT(stadiums.size(), 1u);
        for (std::size_t i = 0; i < stadiums.size(); ++i) stadiums[i].m_IsEquiped = i == 1;
        GameObject* loading = GameObject::Find("Canvas")->FindChild("Loading");
        ASSERT_NE(loading, nullptr);
        // Hidden first, so that finding it active below is the work of the call under test.
        loading->SetActive(false);

        c.leave(c.delay);
        EXPECT_TRUE(loading->ActiveSelf()) << "the loading panel shows at once";
        if (c.delay > 0.0f) {
            Frames(27);  // 0.45 s
            EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1) << "still in the stadium before the delay";
            EXPECT_NE(Logic(), nullptr);
        }
        // Waits for a change of scene, not for the expected one, so a wrong destination is
        // reported by its number.
        ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneIndex() != 1; }, 10));
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), c.scene);
    }
}

}  // namespace
}  // namespace matchtest
