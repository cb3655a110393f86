// Until the real menu lands, scene 0's buttons start the first stadium in their game type.
#include "engine/ui/UiSystem.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"
#include "tests/harness/Harness.h"

using namespace engine;

namespace {

// Clicks each button of scene 0 and checks that scene 1 becomes active with the matching global
// game type. Every pass loads scene 0 again first, because the click before it left scene 1
// active.
class MenuPlaceholderTest : public harness::EngineTest {
protected:
    // Base class members are built first, so the engine already exists when this is constructed
    // with it.
    UiSystem ui{engine};
};

TEST_F(MenuPlaceholderTest, EachButtonStartsTheFirstStadiumInItsGameType) {
    struct Case {
        const char* path;
        game::GameType type;
    } cases[] = {{"Canvas/Btn_TimeAttack", game::GameType::TimeAttack},
                 {"Canvas/Btn_Practice", game::GameType::Practice},
                 {"Canvas/Btn_Tutorial", game::GameType::Tutorial},
                 {"Canvas/Btn_Tournament", game::GameType::Tournament}};
    scenes::RegisterAll(engine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine.LoadSceneNow(0);
        Frames(2);
        ASSERT_TRUE(ui.ClickPath(c.path));
        Frames(2);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
        EXPECT_EQ(game::Global::m_GameType, c.type);
    }
}

}  // namespace
