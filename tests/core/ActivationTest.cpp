// Activation from inside the hooks it runs: an OnEnable that hides its own object again, an
// OnDisable that shows it again, hooks that change the list of children being walked.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/Harness.h"

using namespace engine;

namespace {

// Counts its enable and disable hooks; a hook may act once.
class Probe : public Component {
public:
    int enables = 0;
    int disables = 0;
    std::function<void(Probe&)> onEnable;
    std::function<void(Probe&)> onDisable;
    void OnEnable() override {
        ++enables;
        if (auto f = std::exchange(onEnable, nullptr)) f(*this);
    }
    void OnDisable() override {
        ++disables;
        if (auto f = std::exchange(onDisable, nullptr)) f(*this);
    }
};

class ActivationTest : public harness::EngineTest {
protected:
    // Every object's flag follows its parents, and every component has heard OnEnable without
    // a matching OnDisable exactly when it is active and enabled.
    void ExpectConsistent(GameObject& o) {
        SCOPED_TRACE(o.name);
        GameObject* p = o.Parent();
        EXPECT_EQ(o.ActiveInHierarchy(), o.ActiveSelf() && (!p || p->ActiveInHierarchy()));
        for (Probe* probe : o.GetComponents<Probe>())
            EXPECT_EQ(probe->enables - probe->disables, probe->IsActiveAndEnabled() ? 1 : 0);
        for (int i = 0; i < o.ChildCount(); ++i) ExpectConsistent(*o.GetChild(i));
    }
};

TEST_F(ActivationTest, AHookThatTurnsThePanelBackLeavesTheTreeConsistent) {
    struct Case {
        const char* name;
        bool startActive;  // then set to the opposite
        bool fromChild;    // the hook is on the first child rather than on the panel
    } cases[] = {
        {"OnEnable hides its object", false, false},
        {"OnDisable shows its object", true, false},
        {"a child's OnEnable hides its parent", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& panel = Make("panel");
        panel.SetActive(c.startActive);
        Probe& own = panel.AddComponent<Probe>();
        panel.AddComponent<Probe>();
        Probe& child = Make("item", &panel.GetTransform()).AddComponent<Probe>();
        Make("item2", &panel.GetTransform()).AddComponent<Probe>();
        Probe& hooked = c.fromChild ? child : own;
        auto turnBack = [&panel, active = c.startActive](Probe&) { panel.SetActive(active); };
        if (c.startActive)
            hooked.onDisable = turnBack;
        else
            hooked.onEnable = turnBack;
        panel.SetActive(!c.startActive);
        EXPECT_EQ(panel.ActiveSelf(), c.startActive);
        ExpectConsistent(panel);
        Frames(1);
        ExpectConsistent(panel);
    }
}

TEST_F(ActivationTest, HooksThatChangeTheChildrenBeingWalkedMissNone) {
    struct Case {
        const char* name;
        bool startActive;                  // then set to the opposite
        std::function<void(Probe&)> hook;  // on the first child's enable or disable
    } cases[] = {
        {"a child's OnEnable adds a sibling", false,
         [](Probe& p) { GameObject::Create("extra", p.GetTransform().Parent()).AddComponent<Probe>(); }},
        {"a child's OnDisable takes itself out", true, [](Probe& p) { p.GetTransform().SetParent(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& panel = Make("panel");
        panel.SetActive(c.startActive);
        Probe& first = Make("item", &panel.GetTransform()).AddComponent<Probe>();
        Probe& second = Make("item2", &panel.GetTransform()).AddComponent<Probe>();
        (c.startActive ? first.onDisable : first.onEnable) = c.hook;
        panel.SetActive(!c.startActive);
        EXPECT_EQ(second.IsActiveAndEnabled(), !c.startActive);
        ExpectConsistent(panel);
        ExpectConsistent(first.GetGameObject());
    }
}

TEST_F(ActivationTest, AThrowingEnableOrDisableHookIsLoggedAndTheRestStillTurn) {
    struct Case {
        const char* name;
        bool viaEnabled;   // Component::SetEnabled rather than GameObject::SetActive
        bool startActive;  // then set to the opposite
    } cases[] = {
        {"SetActive(true)", false, false},
        {"SetActive(false)", false, true},
        {"SetEnabled(true)", true, false},
        {"SetEnabled(false)", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        GameObject& panel = Make("panel");
        if (!c.viaEnabled) panel.SetActive(c.startActive);
        Probe& thrower = panel.AddComponent<Probe>();
        if (c.viaEnabled) thrower.SetEnabled(c.startActive);
        panel.AddComponent<Probe>();
        Make("item", &panel.GetTransform()).AddComponent<Probe>();
        auto fail = [](Probe&) { throw std::runtime_error("hook failed"); };
        (c.startActive ? thrower.onDisable : thrower.onEnable) = fail;
        if (c.viaEnabled)
            EXPECT_NO_THROW(thrower.SetEnabled(!c.startActive));
        else
            EXPECT_NO_THROW(panel.SetActive(!c.startActive));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "hook failed"));
        ExpectConsistent(panel);
    }
}

}  // namespace
