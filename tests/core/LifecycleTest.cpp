// The order of a component's hooks, destruction at the end of the frame, and scene loads.
#include <cmath>
#include <string>
#include <vector>

#include "tests/harness/Harness.h"

using namespace engine;

namespace {

// The hooks of every Recorder append here in the order the engine calls them, so comparing the
// list with an expected one checks both which hooks ran and in what order. The tests drive the
// engine with Frames(n) and read the list between calls. A test interested in one frame only
// empties the list just before that frame, so earlier events don't count.
std::vector<std::string> g_events;

// Writes each hook as "tag.hook", so that several recorders can share one list and still be told
// apart.
class Recorder : public Component {
public:
    std::string tagName;
    explicit Recorder(std::string t = "r") : tagName(std::move(t)) {}
    void OnCreate() override {
        g_events.push_back(tagName + ".create");
        // Created hooks run once the whole build exists, so a child is already there.
        if (GetGameObject().ChildCount() > 0) g_events.push_back(tagName + ".sees-child");
    }
    void OnEnable() override { g_events.push_back(tagName + ".enable"); }
    void OnStart() override { g_events.push_back(tagName + ".start"); }
    void OnUpdate() override { g_events.push_back(tagName + ".update"); }
    void OnLateUpdate() override { g_events.push_back(tagName + ".late"); }
    void OnDisable() override { g_events.push_back(tagName + ".disable"); }
    void OnDestroy() override { g_events.push_back(tagName + ".destroy"); }
};

class LifecycleTest : public harness::EngineTest {
protected:
    // The list is global and outlives a test, so it is emptied before each one. SceneTest's
    // constructor body runs after this, so the events of its first scene load stay in the list.
    LifecycleTest() { g_events.clear(); }
    int Count(const std::string& e) const { return static_cast<int>(std::count(g_events.begin(), g_events.end(), e)); }
    // An event that is not in the list gets the list's size, so it compares as later than every
    // recorded one.
    std::size_t IndexOf(const std::string& e) const {
        return static_cast<std::size_t>(std::find(g_events.begin(), g_events.end(), e) - g_events.begin());
    }
};

TEST_F(LifecycleTest, CreatedAtOnceStartedBeforeTheFirstFrame) {
    GameObject& o = Make("a");
    o.AddComponent<Recorder>("a");
    // Create and enable run inside AddComponent, before any frame; start waits for the first frame
    // and comes just before the first update.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.create", "a.enable"}));
    Frames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.create", "a.enable", "a.start", "a.update", "a.late"}));
    Frames(1);
    EXPECT_EQ(Count("a.start"), 1);
    EXPECT_EQ(Count("a.update"), 2);
}

TEST_F(LifecycleTest, TemplateCopyRunsCreatedHooksAfterTheWholeTreeIsBuilt) {
    // The root gets its recorder before its child exists. If the created hook ran inside
    // AddComponent here, as it does for a plain object, "root.sees-child" would never be written.
    auto recipe = MakeTemplate("Wall", [](GameObject& root) {
        root.AddComponent<Recorder>("root");
        GameObject& child = GameObject::Create("Figure", &root.GetTransform());
        child.AddComponent<Recorder>("child");
    });
    GameObject* copy = Instantiate(recipe, Vector3{1, 2, 3}, Quaternion::Identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Wall");
    EXPECT_EQ(copy->GetTransform().Position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(Count("root.sees-child"), 1);
    EXPECT_LT(IndexOf("root.create"), IndexOf("child.create"));
    // A second copy is a fresh tree.
    GameObject* second = Instantiate(recipe);
    EXPECT_NE(second, copy);
    EXPECT_EQ(Count("root.create"), 2);
}

// Where an object stood when its created hook ran (a sound played there would be heard there).
class WhereCreated : public Component {
public:
    // No placement in the test gives this position, so a created hook that did not run fails the
    // distance checks instead of passing by chance.
    Vector3 position{-1, -1, -1};
    Transform* parent = nullptr;
    void OnCreate() override {
        position = GetTransform().Position();
        parent = GetTransform().Parent();
    }
};

TEST_F(LifecycleTest, APlacedCopyIsInPlaceUnderItsParentBeforeItsCreatedHooksRun) {
    const Quaternion own = Quaternion::Euler(0, 90, 0);
    auto recipe = MakeTemplate("Burst", [own](GameObject& root) {
        root.GetTransform().SetRotation(own);
        root.AddComponent<WhereCreated>();
        GameObject& child = GameObject::Create("Spark", &root.GetTransform());
        child.GetTransform().SetLocalPosition({0, 1, 0});
        child.AddComponent<WhereCreated>();
    });
    GameObject& holder = Make("Camera");
    // The holder is moved and turned so that world and local placement differ. If (4, 0, 2) were
    // taken as local to it, the copy would stand near x = 13.46 (10 + 4 cos 30°) instead of x = 4.
    holder.GetTransform().SetPosition({10, 0, 0});
    holder.GetTransform().SetRotation(Quaternion::Euler(0, 0, 30));

    struct Case {
        const char* what;
        bool ownRotation;
    };
    for (const Case& c : {Case{"the template's rotation", true}, Case{"a rotation given", false}}) {
        SCOPED_TRACE(c.what);
        const Quaternion wanted = c.ownRotation ? own : Quaternion::Euler(45, 0, 0);
        GameObject* copy = c.ownRotation ? Instantiate(recipe, Vector3{4, 0, 2}, &holder.GetTransform())
                                         : Instantiate(recipe, Vector3{4, 0, 2}, wanted, &holder.GetTransform());
        ASSERT_NE(copy, nullptr);
        const WhereCreated& root = *copy->GetComponent<WhereCreated>();
        EXPECT_LT(Vector3::Distance(root.position, {4, 0, 2}), 1e-4f);
        EXPECT_EQ(root.parent, &holder.GetTransform());
        const WhereCreated& child = *copy->GetTransform().GetChild(0)->GetGameObject().GetComponent<WhereCreated>();
        // The child's offset of one up must be turned with the root. The template's turn about the
        // vertical leaves it at (4, 1, 2); the given 45° tilt about x lowers it to a height of
        // about 0.71, so that case shows whether the rotation was already set when the hook ran.
        EXPECT_LT(Vector3::Distance(child.position, Vector3{4, 0, 2} + wanted * Vector3{0, 1, 0}), 1e-4f);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped; a magnitude near 1 means the two agree.
        EXPECT_GT(std::fabs(Quaternion::Dot(copy->GetTransform().Rotation(), wanted)), 0.9999f);
    }
}

TEST_F(LifecycleTest, InactiveComponentsStartWhenFirstActivated) {
    GameObject& o = Make("panel");
    // Switched off before the component is added: create still runs at once, while enable and
    // start are held back until the object is first active.
    o.SetActive(false);
    o.AddComponent<Recorder>("p");
    Frames(2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.create"}));
    o.SetActive(true);
    Frames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.create", "p.enable", "p.start", "p.update", "p.late"}));
    o.SetActive(false);
    EXPECT_EQ(g_events.back(), "p.disable");
}

// A pass skips what was asleep in the last one only while nothing wakes: whatever a hook wakes
// later in the pass still has its turn in it, whatever it wakes earlier has it in the next frame,
// as when every component is looked at in turn.
TEST_F(LifecycleTest, AComponentWokenDuringAQuietFrameKeepsItsTurn) {
    // Wakes its target once. The pointer is cleared afterwards, so later frames add no second
    // "wake".
    class Waker : public Component {
    public:
        GameObject* target = nullptr;
        void OnUpdate() override {
            if (!target) return;
            g_events.push_back("wake");
            target->SetActive(true);
            target = nullptr;
        }
    };
    struct Case {
        const char* name;
        bool wakerFirst;
        std::vector<std::string> sameFrame;  // the frame of the wake
    };
    // The late pass begins after the whole update pass, so "s.late" comes in the frame of the wake
    // either way. Only "s.update" depends on the order: with the sleeper made first, its turn in
    // the update pass is already over when the waker runs.
    const Case cases[] = {
        {"woken after the waker", true, {"wake", "s.update", "s.late"}},
        {"woken before the waker", false, {"wake", "s.late"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_events.clear();
        // The passes go in the order the components were made.
        Waker* first = c.wakerFirst ? &Make("waker").AddComponent<Waker>() : nullptr;
        GameObject& sleeper = Make("sleeper");
        sleeper.AddComponent<Recorder>("s");
        // Made here, after the sleeper, when the case wants the sleeper to come first in the
        // passes.
        Waker& waker = first ? *first : Make("waker").AddComponent<Waker>();
        GameObject* wakerObject = &waker.GetGameObject();
        Frames(1);  // started
        sleeper.SetActive(false);
        Frames(3);  // quiet frames with the sleeper asleep
        // The one update is from the frame that started it; the three frames asleep add none.
        EXPECT_EQ(Count("s.update"), 1);
        g_events.clear();
        waker.target = &sleeper;
        Frames(1);
        // The enable event is left out, since the case is about turns in the passes.
        std::vector<std::string> seen;
        for (const std::string& e : g_events)
            if (e != "s.enable") seen.push_back(e);
        EXPECT_EQ(seen, c.sameFrame);
        g_events.clear();
        Frames(1);
        EXPECT_EQ(g_events, (std::vector<std::string>{"s.update", "s.late"}));
        GameObject::Destroy(wakerObject);
        // The sleeper is awake again by now and would go on writing "s." events into the next
        // case, so both objects go, and a frame is run to make the destruction take effect.
        GameObject::Destroy(&sleeper);
        Frames(1);
    }
}

// Woken between frames (enabled again, or its object activated): in the next frame's passes.
TEST_F(LifecycleTest, AComponentWokenBetweenFramesUpdatesInTheNext) {
    GameObject& o = Make("o");
    Recorder& r = o.AddComponent<Recorder>("r");
    Frames(3);
    r.SetEnabled(false);
    Frames(3);
    EXPECT_EQ(Count("r.update"), 3);
    r.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Count("r.update"), 4);
    o.SetActive(false);
    Frames(3);
    o.SetActive(true);
    Frames(1);
    // Three updates from the first frames, one after the component was enabled again and one after
    // its object was activated; the six frames asleep add none.
    EXPECT_EQ(Count("r.update"), 5);
    EXPECT_EQ(Count("r.late"), 5);
}

TEST_F(LifecycleTest, ActiveInHierarchyFollowsEveryParent) {
    GameObject& root = Make("root");
    GameObject& mid = Make("mid", &root.GetTransform());
    GameObject& leaf = Make("leaf", &mid.GetTransform());
    root.SetActive(false);
    // ActiveSelf is the object's own flag and ignores its parents; ActiveInHierarchy also needs
    // every parent to be active.
    EXPECT_TRUE(leaf.ActiveSelf());
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    root.SetActive(true);
    mid.SetActive(false);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    // The new parent is the active root, so the inactive mid no longer counts and the leaf is
    // active again without its own flag being touched.
    leaf.GetTransform().SetParent(&root.GetTransform());
    EXPECT_TRUE(leaf.ActiveInHierarchy());
}

TEST_F(LifecycleTest, DestructionTakesEffectAtTheEndOfTheFrame) {
    // Clears its pointer in the same hook, so the victim is destroyed once and never touched in a
    // later frame, when it no longer exists.
    class Killer : public Component {
    public:
        GameObject* victim = nullptr;
        bool sawVictimAlive = false;
        void OnUpdate() override {
            if (!victim) return;
            GameObject::Destroy(victim);
            // Until the end of the frame the object still answers.
            sawVictimAlive = IsLive(victim) && victim->name == "victim";
            victim = nullptr;
        }
    };
    GameObject& victim = Make("victim");
    GameObject& child = Make("child", &victim.GetTransform());
    auto& rec = child.AddComponent<Recorder>("c");
    // Handles are taken while both objects live. After the frame the references to them are
    // dangling, and only the handles can still be asked.
    Handle<GameObject> hv(victim);
    Handle<Recorder> hr(rec);
    auto& killer = Make("killer").AddComponent<Killer>();
    killer.victim = &victim;
    Frames(1);
    EXPECT_TRUE(killer.sawVictimAlive) << "the pending object still answers";
    EXPECT_FALSE(hv);
    EXPECT_FALSE(hr) << "children go with their parent";
    EXPECT_EQ(Count("c.destroy"), 1);
    EXPECT_EQ(GameObject::Find("victim"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameSeconds) {
    GameObject& o = Make("effect");
    Handle<GameObject> h(o);
    GameObject::Destroy(&o, 0.5f);
    Frames(20);  // 0.333 s
    EXPECT_TRUE(h);
    // Forty frames in all make about 0.667 s, past the half second.
    Frames(20);
    EXPECT_FALSE(h);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    GameObject& o = Make("o");
    auto& rec = o.AddComponent<Recorder>("r");
    Handle<Recorder> hr(rec);
    // Lookups stop finding the component at once, but the handle holds until the end of the frame,
    // when the component really goes.
    GameObject::Destroy(&rec);
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr) << "a pending component is no longer found";
    Frames(1);
    EXPECT_FALSE(hr);
    EXPECT_TRUE(IsLive(&o));
    // It was destroyed before its first frame, so its start never came.
    EXPECT_EQ(Count("r.start"), 0);
}

TEST_F(LifecycleTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    class Thrower : public Component {
    public:
        void OnUpdate() override { throw std::runtime_error("boom"); }
    };
    // Made before the good one, so its exception comes earlier in the same update pass, and the
    // pass has to carry on past it for "g.update" to be written.
    Make("bad").AddComponent<Thrower>();
    Make("good").AddComponent<Recorder>("g");
    Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
    EXPECT_EQ(Count("g.update"), 2);
}

// --- scenes ---

class SceneTest : public LifecycleTest {
protected:
    // Scenes are numbered in the order they are registered: "mainMenu" is 0 and "main" is 1.
    // LoadSceneNow switches without waiting for a frame, so each test begins with the Menu object
    // in place.
    SceneTest() {
        engine.RegisterScene("mainMenu", [](Scene&) { GameObject::Create("Menu").AddComponent<Recorder>("menu"); });
        engine.RegisterScene("main", [](Scene&) { GameObject::Create("Stadium").AddComponent<Recorder>("stadium"); });
        engine.LoadSceneNow(0);
    }
};

TEST_F(SceneTest, LoadByNumberOrNameAtTheEndOfTheFrame) {
    Frames(1);
    ASSERT_TRUE(SceneManager::LoadScene("main"));
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0) << "the switch waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    EXPECT_EQ(SceneManager::ActiveScene()->Name(), "main");
    EXPECT_EQ(Count("menu.destroy"), 1);
    EXPECT_NE(GameObject::Find("Stadium"), nullptr);
    EXPECT_EQ(GameObject::Find("Menu"), nullptr);
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
}

TEST_F(SceneTest, AnUnknownSceneIsALogLineAndTheCurrentSceneStays) {
    EXPECT_FALSE(SceneManager::LoadScene(7));
    EXPECT_FALSE(SceneManager::LoadScene("nowhere"));
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene 7 is not in the build"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'nowhere' is not in the build"));
    // The asynchronous form still returns an operation, already failed and done, so code that
    // waits for IsDone does not wait forever.
    auto op = SceneManager::LoadSceneAsync("nowhere");
    EXPECT_TRUE(op->failed);
    EXPECT_TRUE(op->IsDone());
    // One line from LoadScene and one from LoadSceneAsync: each refused request logs its own.
    EXPECT_EQ(log.Count("'nowhere' is not in the build"), 2);
}

TEST_F(SceneTest, HandlesReadAbsentOnceTheirSceneIsUnloaded) {
    Handle<Recorder> menu(GameObject::Find("Menu")->GetComponent<Recorder>());
    ASSERT_TRUE(menu);
    SceneManager::LoadScene(1);
    Frames(1);
    EXPECT_FALSE(menu);
}

TEST_F(SceneTest, ObjectsKeptAcrossLoadsSurviveWithTheirChildren) {
    GameObject& keeper = Make("SoundController");
    Make("Slot", &keeper.GetTransform()).AddComponent<Recorder>("slot");
    // Only the parent is marked; the slot below it is kept because it is its child.
    GameObject::DontDestroyOnLoad(keeper);
    Handle<GameObject> h(keeper);
    SceneManager::LoadScene(1);
    Frames(1);
    SceneManager::LoadScene(0);
    Frames(1);
    EXPECT_TRUE(h);
    EXPECT_EQ(Count("slot.destroy"), 0);
    // The same object by address, not a copy made anew by the second load.
    EXPECT_EQ(GameObject::Find("SoundController"), &keeper);
    EXPECT_NE(keeper.FindChild("Slot"), nullptr);
}

TEST_F(SceneTest, HeldActivationWaitsUntilReleased) {
    auto op = SceneManager::LoadSceneAsync(1);
    // Held before any frame runs, because a load is otherwise carried out at the end of the next
    // one.
    op->allowSceneActivation = false;
    Frames(10);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_FALSE(op->IsDone());
    // Progress stays at 0.9 while the activation is held, so waiting for 1 before releasing it
    // would never end.
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    EXPECT_TRUE(op->IsDone());
}

TEST_F(SceneTest, TimeSinceLevelLoadRestartsWithEachScene) {
    Frames(60);
    EXPECT_NEAR(Time::TimeSinceLevelLoad(), 1.0f, 1e-3f);
    SceneManager::LoadScene(1);
    Frames(1);
    // The switch comes at the end of the 61st frame, after that frame's time was counted, so the
    // new scene starts from zero. The game time below is not reset and stands at 61/60 s.
    EXPECT_NEAR(Time::TimeSinceLevelLoad(), 0.0f, 1e-6f);
    EXPECT_NEAR(Time::GameTime(), 61.0f / 60.0f, 1e-3f);
}

TEST_F(SceneTest, ApplicationPauseAndQuitReachEveryComponent) {
    class Listener : public Component {
    public:
        std::vector<std::string> heard;
        void OnApplicationPause(bool p) override { heard.push_back(p ? "pause" : "resume"); }
        void OnApplicationQuit() override { heard.push_back("quit"); }
    };
    // No frame is run, so the hooks reach a component that has not started yet. Pause and resume
    // are each passed on, but the second quit is not heard.
    auto& l = Make("l").AddComponent<Listener>();
    engine.SendApplicationPause(true);
    engine.SendApplicationPause(false);
    engine.SendApplicationQuit();
    engine.SendApplicationQuit();
    EXPECT_EQ(l.heard, (std::vector<std::string>{"pause", "resume", "quit"}));
}

}  // namespace
