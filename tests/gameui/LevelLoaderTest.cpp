// The background load that waits for a go.
#include "game/ui/LevelLoader.h"
#include "tests/harness/Harness.h"

using namespace engine;
using game::LevelLoader;

namespace {

// Steps a LevelLoader in one scene through a held background load of another and checks when the
// active scene changes. The constructor registers both scenes before loading the first, and the
// order of registration gives the indices the tests compare: 0 for intro, 1 for mainMenu. Tests
// then run frames to let the load start and call ActivateScene to release it.
class LevelLoaderTest : public harness::EngineTest {
protected:
    LevelLoaderTest() {
        engine.RegisterScene("intro", [](Scene&) {
            GameObject::Create("Loader").AddComponent<LevelLoader>().levelName = "mainMenu";
        });
        engine.RegisterScene("mainMenu", [](Scene&) { GameObject::Create("Menu"); });
        engine.LoadSceneNow(0);
    }
    LevelLoader* Loader() { return GameObject::FindObjectOfType<LevelLoader>(); }
};

TEST_F(LevelLoaderTest, LoadsWhenTheSceneStartsAndHoldsTheSwitch) {
    EXPECT_EQ(Loader()->async, nullptr);
    Frames(30);
    ASSERT_NE(Loader(), nullptr);
    ASSERT_NE(Loader()->async, nullptr);
    EXPECT_FALSE(Loader()->async->allowSceneActivation);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    Loader()->ActivateScene();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    EXPECT_EQ(engine.RoutineCount(), 0u) << "the waiting routine ends with its scene";
}

TEST_F(LevelLoaderTest, ActivatingRightAfterTheStartSwitchesOnceLoaded) {
    Frames(1);
    Loader()->ActivateScene();
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
}

TEST_F(LevelLoaderTest, ActivatingBeforeTheStartDoesNothing) {
    // No frame has run yet, so there is no handle to release. The call is not remembered either:
    // the load that starts afterwards is still held five frames later.
    Loader()->ActivateScene();
    EXPECT_EQ(Loader()->async, nullptr);
    Frames(5);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
}

TEST_F(LevelLoaderTest, ASecondStartReplacesTheHandleAndOnlyTheLaterLoadIsReleased) {
    Frames(1);
    // Kept here because the second StartLoading overwrites the loader's field.
    auto first = Loader()->async;
    Loader()->StartLoading();
    auto second = Loader()->async;
    ASSERT_NE(first, second);
    Loader()->ActivateScene();
    EXPECT_FALSE(first->allowSceneActivation);
    EXPECT_TRUE(second->allowSceneActivation);
    Frames(3);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
}

TEST_F(LevelLoaderTest, AnUnknownSceneNameFailsInTheLoader) {
    // Changed before the first frame, since the load starts with the scene and uses the name then.
    Loader()->levelName = "nowhere";
    Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'nowhere' is not in the build"));
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
}

}  // namespace
