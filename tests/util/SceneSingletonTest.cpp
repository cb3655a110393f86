// The per-scene singleton, the unique-routine handle and the pooled tweens behind it.
#include <stdexcept>

#include "game/util/SceneSingleton.h"
#include "game/util/TweenManager.h"
#include "game/util/UniqueRoutine.h"
#include "tests/harness/Harness.h"

using namespace engine;
using game::SceneSingleton;
using game::TweenManager;
using game::UniqueRoutine;

namespace {

// Passing itself as the template argument gives this type its own singleton state. The override
// still calls the base version, which would otherwise not run on destruction.
class Director : public SceneSingleton<Director> {
public:
    int cleanups = 0;

protected:
    void onDestruction() override {
        ++cleanups;
        SceneSingleton<Director>::onDestruction();
    }
};

// Starts each test in the first of two empty scenes; the second is there so that a test can leave
// the first.
class SingletonTest : public harness::EngineTest {
protected:
    SingletonTest() {
        engine.RegisterScene("a", [](Scene&) {});
        engine.RegisterScene("b", [](Scene&) {});
        engine.LoadSceneNow(0);
    }
    int ObjectsNamed(const std::string& name) {
        int n = 0;
        // The comparison adds 1 or 0, so the whole name must match; an object called "Placed" does
        // not count as "Director".
        GameObject::ForEachLoadedObject([&](GameObject& o) { n += o.name == name; });
        return n;
    }
};

TEST_F(SingletonTest, FindsTheOneInTheSceneWithoutCreating) {
    // The object's name differs from the type's on purpose of the count below: a "Director" object
    // could only have come from creation on demand.
    Director& placed = Make("Placed").AddComponent<Director>();
    EXPECT_EQ(Director::instance(), &placed);
    EXPECT_EQ(ObjectsNamed("Director"), 0);
}

TEST_F(SingletonTest, CreatesExactlyOneObjectNamedAfterTheType) {
    // Asked before the first instance() call, because that call creates the object.
    EXPECT_FALSE(Director::HasInstance());
    Director* first = Director::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGameObject().name, "Director");
    EXPECT_EQ(Director::instance(), first);
    EXPECT_EQ(ObjectsNamed("Director"), 1);
    EXPECT_TRUE(Director::HasInstance());
    EXPECT_FALSE(Director::IsDestroyed());
}

TEST_F(SingletonTest, GoesWithItsSceneAndNothingIsCreatedByAsking) {
    Director::instance();
    engine.LoadScene(1);
    Frames(1);
    // Unlike instance(), these two questions only report; the count of 0 after them shows that
    // asking has not brought an object back.
    EXPECT_FALSE(Director::HasInstance());
    EXPECT_TRUE(Director::IsDestroyed());
    EXPECT_EQ(ObjectsNamed("Director"), 0);
}

TEST_F(SingletonTest, DestroyingAStrayClearsTheInstanceTheNextRequestFindsTheFirst) {
    Director& first = Make("First").AddComponent<Director>();
    ASSERT_EQ(Director::instance(), &first);
    Director& stray = Make("Stray").AddComponent<Director>();
    GameObject::Destroy(&stray.GetGameObject());
    Frames(1);
    // Destroying any Director clears the stored instance, even when it pointed at another one. The
    // next instance() call searches the scene again and finds the first, so no new object appears.
    EXPECT_FALSE(Director::HasInstance());
    EXPECT_EQ(Director::instance(), &first);
    EXPECT_EQ(ObjectsNamed("Director"), 0);
}

TEST_F(SingletonTest, DestructionStopsTheRoutinesOnIt) {
    Director* d = Director::instance();
    int ticks = 0;
    // The counter is a parameter, not a capture: parameters live in the coroutine's own frame,
    // while captures belong to the lambda object and would be lost with it.
    auto forever = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    d->StartRoutine(forever(ticks));
    GameObject::Destroy(&d->GetGameObject());
    Frames(1);
    // Read after the frame that carries out the destruction, since the routine may still tick up
    // to then; only later ticks would be wrong.
    int after = ticks;
    Frames(3);
    EXPECT_EQ(ticks, after);
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

// --- unique routines ---

class Owner : public Component {
public:
    std::vector<std::string> steps;
    // The name is taken by value so that the coroutine keeps its own copy; a reference to the
    // caller's temporary would dangle after the first wait.
    Routine Loop(std::string name) {
        for (;;) {
            steps.push_back(name);
            co_await NextFrame{};
        }
    }
    Routine Short() {
        steps.push_back("short");
        co_return;
    }
};

class UniqueRoutineTest : public SingletonTest {
protected:
    // Set up after the base constructor has loaded the first scene, so the owner is made in that
    // scene.
    Owner& owner = Make("owner").AddComponent<Owner>();
};

TEST_F(UniqueRoutineTest, ReplacingLeavesOnlyTheNewRoutineRunning) {
    UniqueRoutine u = game::StartUniqueRoutine(&owner, owner.Loop("old"));
    Frames(1);
    u.ReplaceOrStartRoutine(owner.Loop("new"), &owner);
    // Drops what "old" wrote before it was replaced, so the three entries below come only from the
    // frames that follow.
    owner.steps.clear();
    Frames(3);
    EXPECT_EQ(owner.steps, (std::vector<std::string>{"new", "new", "new"}));
    EXPECT_EQ(engine.RoutineCount(), 1u);
}

TEST_F(UniqueRoutineTest, StopOnADestroyedOwnerDoesNothingAndIsRunningNeverResets) {
    UniqueRoutine empty;
    EXPECT_FALSE(empty.IsRunning());
    empty.StopRoutine();  // nothing held

    UniqueRoutine u(owner.Short(), &owner);
    EXPECT_TRUE(u.IsRunning()) << "finished by itself, the handle does not know";
    UniqueRoutine v(owner.Loop("x"), &owner);
    v.StopRoutine();
    EXPECT_TRUE(v.IsRunning()) << "stopping does not clear the handle";
    // The inner handle does know that the routine stopped; the outer IsRunning only says that one
    // was given.
    EXPECT_FALSE(v.routine.IsRunning());

    UniqueRoutine w(owner.Loop("y"), &owner);
    GameObject::Destroy(&owner.GetGameObject());
    Frames(1);
    // The owner is gone by now, so from here on the test touches only the handle, and stopping
    // must not reach for the dead component.
    w.StopRoutine();
    EXPECT_TRUE(w.IsRunning());
}

TEST_F(UniqueRoutineTest, AMissingScriptFailsAtOnce) {
    EXPECT_THROW(game::StartUniqueRoutine(nullptr, owner.Short()), std::invalid_argument);
    EXPECT_THROW(UniqueRoutine(owner.Short(), nullptr), std::invalid_argument);
}

TEST_F(UniqueRoutineTest, ReplaceWithARunningRoutineStopsTheHeldOne) {
    UniqueRoutine u(owner.Loop("a"), &owner);
    RoutineHandle b = owner.StartRoutine(owner.Loop("b"));
    // This form takes a routine that already runs and needs no script; the owner given earlier
    // stays as the calling script.
    u.ReplaceOrStartRoutine(b);
    owner.steps.clear();
    Frames(2);
    EXPECT_EQ(owner.steps, (std::vector<std::string>{"b", "b"}));
    EXPECT_EQ(u.callingScript.Get(), &owner);
}

// --- tweens ---

TEST_F(UniqueRoutineTest, ATweenReachesItsTargetRunsItsActionAndGoesBackToThePool) {
    std::vector<float> values;
    int completed = 0;
    game::TweenSettings s;
    s.from = {0, 0, 0, 0};
    s.to = {1, 0, 0, 0};
    s.length = 0.1f;
    s.onStep = [&](const Vector4& v) { values.push_back(v.x); };
    s.onComplete = [&] { ++completed; };
    Frames(1);
    TweenManager* manager = TweenManager::instance();
    game::Tween* t = manager->Play(s);
    UniqueRoutine u;
    u.ReplaceOrStartTween(t);
    EXPECT_EQ(u.currentTween(), t);
    EXPECT_EQ(values.size(), 1u) << "the first step runs at once";
    Frames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(values.back(), 1.0f) << "the last step lands on the target";
    // The handle lets go of a finished tween, because the pool hands the same object to the next
    // Play.
    EXPECT_EQ(u.currentTween(), nullptr);
    EXPECT_EQ(manager->ActiveCount(), 0u);
    // The next glide reuses the pooled tween.
    manager->Play(s);
    // Counted while the second glide is active, so the size includes busy tweens; a newly made one
    // would raise it to 2.
    EXPECT_EQ(manager->PoolSize(), 1u);
}

TEST_F(UniqueRoutineTest, ANewTweenStopsTheHeldOneWithoutItsCompletionAction) {
    int firstDone = 0, secondDone = 0;
    game::TweenSettings a;
    a.length = 1.0f;
    a.to = {1, 0, 0, 0};
    a.onComplete = [&] { ++firstDone; };
    // The copy keeps the length and target, so the two glides differ only in which counter they
    // raise.
    game::TweenSettings b = a;
    b.onComplete = [&] { ++secondDone; };
    Frames(1);
    UniqueRoutine u;
    u.ReplaceOrStartTween(TweenManager::instance()->Play(a));
    // Five frames are too few to finish a one-second glide, so the first is cut off midway; the 90
    // frames later are enough for the second.
    Frames(5);
    u.ReplaceOrStartTween(TweenManager::instance()->Play(b));
    Frames(90);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(u.callingScript.Get(), TweenManager::instance());
}

TEST_F(UniqueRoutineTest, PingPongSwapsEndsAndGoesOn) {
    std::vector<float> ends;
    game::TweenSettings s;
    s.from = {0, 0, 0, 0};
    s.to = {2, 0, 0, 0};
    s.length = 0.05f;
    s.repeat = game::TweenRepeat::PingPong;
    float last = 0;
    s.onStep = [&](const Vector4& v) { last = v.x; };
    // Runs at the end of each leg and stores the value of the latest step, so it relies on the
    // last step coming before the completion action.
    s.onComplete = [&] { ends.push_back(last); };
    Frames(1);
    TweenManager::instance()->Play(s);
    Frames(20);
    // Stops the test before the indexing below if fewer than three legs have finished.
    ASSERT_GE(ends.size(), 3u);
    EXPECT_FLOAT_EQ(ends[0], 2.0f);
    EXPECT_FLOAT_EQ(ends[1], 0.0f);
    EXPECT_FLOAT_EQ(ends[2], 2.0f);
}

}  // namespace
