// A scene switch while the dying scene's hooks still act: objects made by an OnDisable or
// OnDestroy of the old scene go with it, with balanced hooks.
#include <string>

#include "tests/harness/Harness.h"

using namespace engine;

namespace {

struct Counts {
    int enable = 0;
    int disable = 0;
    int destroy = 0;
};
Counts g_made;  // the objects made while the scene unloads

class Made : public Component {
public:
    void OnEnable() override { ++g_made.enable; }
    void OnDisable() override { ++g_made.disable; }
    void OnDestroy() override { ++g_made.destroy; }
};

// Makes what it looks for when it cannot find it, as a lazy singleton lookup does.
class MakesOnTheWayOut : public Component {
public:
    bool inDisable = true;
    int count = 40;
    void Make() {
        for (int i = 0; i < count; ++i) GameObject::Create("Toast").AddComponent<Made>();
    }
    void OnDisable() override {
        if (inDisable) Make();
    }
    void OnDestroy() override {
        if (!inDisable) Make();
    }
};

class SceneSwitchTest : public harness::EngineTest {
protected:
    SceneSwitchTest() {
        g_made = {};
        engine.RegisterScene("menu", [](Scene&) {
            GameObject::Create("Menu").AddComponent<MakesOnTheWayOut>();
            GameObject::Create("Backdrop").AddComponent<Made>();
        });
        engine.RegisterScene("stadium", [](Scene&) { GameObject::Create("Stadium"); });
    }
};

TEST_F(SceneSwitchTest, ObjectsMadeByTheOldScenesHooksGoWithIt) {
    for (bool inDisable : {true, false}) {
        SCOPED_TRACE(inDisable ? "OnDisable" : "OnDestroy");
        engine.LoadSceneNow(0);
        g_made = {};
        GameObject::Find("Menu")->GetComponent<MakesOnTheWayOut>()->inDisable = inDisable;
        Frames(1);
        SceneManager::LoadScene(1);
        Frames(3);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
        EXPECT_EQ(GameObject::Find("Toast"), nullptr);
        EXPECT_EQ(engine.ActiveScene()->ObjectCount(), 1u);
        EXPECT_EQ(engine.ComponentCount(), 0u);
        EXPECT_EQ(g_made.enable, 40);
        EXPECT_EQ(g_made.disable, 41) << "the made ones and the backdrop";
        EXPECT_EQ(g_made.destroy, 41);
    }
}

TEST_F(SceneSwitchTest, AComponentDestroyedJustBeforeALoadOutsideAFrameGoesOnceWithItsScene) {
    engine.LoadSceneNow(0);
    GameObject::Find("Menu")->GetComponent<MakesOnTheWayOut>()->count = 0;
    Frames(1);
    g_made = {};
    GameObject::Destroy(GameObject::Find("Backdrop")->GetComponent<Made>());
    engine.LoadSceneNow(1);
    Frames(2);
    EXPECT_EQ(g_made.destroy, 1);
    EXPECT_EQ(g_made.disable, 1);
}

}  // namespace
