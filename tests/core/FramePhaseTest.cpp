// The frame's phases: components' hooks run in their phase, systems take part by their kind
// whatever order they were added in, and one loop runs frames as long as a pacer says.
#include <string>
#include <vector>

#include "tests/harness/Harness.h"

using namespace engine;

namespace {

std::vector<std::string> g_trace;

// A system of a given kind that notes each of its hooks.
class Marker : public EngineSystem {
public:
    Marker(std::string name, SystemOrder order) : name_(std::move(name)), order_(order) {}
    SystemOrder Order() const override { return order_; }
    void PollInput() override { g_trace.push_back(name_ + " input"); }
    void BeginRender() override { g_trace.push_back(name_ + " begin"); }
    void EndRender() override { g_trace.push_back(name_ + " end"); }
    void EndFrame() override { g_trace.push_back(name_ + " frame end"); }

private:
    std::string name_;
    SystemOrder order_;
};

// Notes the phase each of its hooks runs in.
class PhaseNoter : public Component {
public:
    void OnFixedUpdate() override { Note("fixed"); }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnGUI() override { Note("gui"); }

private:
    static void Note(const char* hook) {
        g_trace.push_back(std::string(hook) + " in " + FramePhaseName(Engine::Current().CurrentPhase()));
    }
};

class FramePhaseTest : public harness::EngineTest {
protected:
    FramePhaseTest() { g_trace.clear(); }
};

TEST_F(FramePhaseTest, SystemsTakePartByTheirKindNotByWhenTheyWereAdded) {
    Marker watcher("watcher", SystemOrder::Watcher), ui("ui", SystemOrder::Ui), input("input", SystemOrder::Input),
        window("window", SystemOrder::Window);
    for (EngineSystem* s : {static_cast<EngineSystem*>(&watcher), static_cast<EngineSystem*>(&ui),
                            static_cast<EngineSystem*>(&input), static_cast<EngineSystem*>(&window)})
        engine.AddSystem(s);
    Frames(1);
    for (EngineSystem* s : {static_cast<EngineSystem*>(&watcher), static_cast<EngineSystem*>(&ui),
                            static_cast<EngineSystem*>(&input), static_cast<EngineSystem*>(&window)})
        engine.RemoveSystem(s);
    const std::vector<std::string> expected = {
        "window input",     "input input",     "ui input",         "watcher input",
        // render passes nest: the window's pass opens first and closes last
        "window begin",     "input begin",     "ui begin",         "watcher begin",
        "watcher end",      "ui end",          "input end",        "window end",
        "window frame end", "input frame end", "ui frame end",     "watcher frame end",
    };
    EXPECT_EQ(g_trace, expected);
}

TEST_F(FramePhaseTest, EachHookRunsInItsPhase) {
    Make("noter").AddComponent<PhaseNoter>();
    Frames(1, 0.02f);  // starts it
    g_trace.clear();
    Frames(1, 0.02f);  // one fixed step
    const std::vector<std::string> expected = {"fixed in fixed steps", "update in update", "late in late update",
                                               "gui in render"};
    EXPECT_EQ(g_trace, expected);
    EXPECT_EQ(engine.CurrentPhase(), FramePhase::Input) << "outside a frame";
}

TEST_F(FramePhaseTest, OneLoopRunsFramesAsLongAsThePacerSaysUntilTheGameQuits) {
    class Pacer : public FramePacer {
    public:
        float BeginFrame(long long index) override {
            begun.push_back(index);
            return 0.01f * static_cast<float>(index + 1);
        }
        void EndFrame(long long index) override {
            if (index == 2) Engine::Current().Quit();
        }
        std::vector<long long> begun;
    } pacer;
    const double before = engine.GetClock().realtime;
    EXPECT_EQ(engine.Run(pacer, 10), 3);
    EXPECT_EQ(pacer.begun, (std::vector<long long>{0, 1, 2}));
    EXPECT_NEAR(engine.GetClock().realtime - before, 0.06, 1e-6);
}

// Counts the base class's calls of its one hook it does not implement, through an override
// that hands on to it the way a type that leaves the hook out behaves.
class UpdateOnly : public Component {
public:
    void OnUpdate() override { g_trace.push_back(Name() + " update"); }
    void OnLateUpdate() override {
        g_trace.push_back(Name() + " late");
        Component::OnLateUpdate();  // what a type without its own late step runs
    }
};

// Destroys another object in the middle of the update pass.
class Destroyer : public Component {
public:
    GameObject* victim = nullptr;
    void OnUpdate() override {
        if (victim) GameObject::Destroy(victim);
        victim = nullptr;
    }
};

// A hook a component's type leaves out is called once, then no more; the others run every
// frame in creation order, and components made or destroyed between frames or during a pass
// are met as before.
TEST_F(FramePhaseTest, AStepAComponentLeavesOutIsNotCalledAgainAndTheRestKeepTheirOrder) {
    Make("a").AddComponent<UpdateOnly>();
    Make("b").AddComponent<UpdateOnly>();
    Frames(1);
    g_trace.clear();
    Frames(2);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a update", "b update", "a update", "b update"}))
        << "the late step left out after its first call";
    GameObject& c = Make("c");
    c.AddComponent<UpdateOnly>();
    Frames(1);  // c starts
    g_trace.clear();
    Frames(1);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a update", "b update", "c update"}));
    GameObject::Destroy(&c);
    Frames(1);
    g_trace.clear();
    Frames(1);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a update", "b update"}));
}

TEST_F(FramePhaseTest, AComponentDestroyedDuringAPassIsNotCalledInIt) {
    Destroyer& d = Make("d").AddComponent<Destroyer>();
    GameObject& victim = Make("victim");
    victim.AddComponent<UpdateOnly>();
    Frames(2);
    g_trace.clear();
    d.victim = &victim;
    Frames(2);
    EXPECT_TRUE(g_trace.empty());
}

}  // namespace
