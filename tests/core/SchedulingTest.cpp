// Scheduled calls by name and timed routines: when they run, and that they end with their owner.
#include <string>
#include <vector>

#include "tests/harness/Harness.h"

using namespace engine;

namespace {

// Tests the two ways a component can put work off: calls scheduled by name, and coroutines that
// wait. The components here record what ran, often with the frame number after an "@", so a test
// can check the exact frame as well as the order. Named work goes through the table a component
// returns from Operations, while routines can also be started directly from a coroutine object.
// Frames drives both, at 60 frames to the second, and the last tests of each part check that
// nothing stays pending once the owner or its scene is gone.
class Caller : public Component {
public:
    std::vector<std::string> calls;
    int ticks = 0;
    bool insideCaller = false;
    bool ranInsideCaller = false;

    void Ping() {
        calls.push_back("Ping@" + std::to_string(Time::FrameCount()));
        if (insideCaller) ranInsideCaller = true;
    }
    void Tick() { ++ticks; }
    // The flag is set only while Invoke is running, so Ping can tell whether it was called
    // straight from there instead of from a later pass.
    void ScheduleZero() {
        insideCaller = true;
        Invoke("Ping", 0.0f);
        insideCaller = false;
    }
    // Listed in the table but unfit for Invoke, which has no argument to pass; a test relies on
    // its being refused.
    void WithArg(int) {}
    Routine Named() {
        calls.push_back("Named.begin");
        co_await WaitForSeconds{1.0f};
        calls.push_back("Named.end");
    }

    const OperationTable& Operations() const override {
        // Names are looked up here at run time, so a method missing from the table cannot be
        // invoked by name. The table is static and holds member pointers, not an object, so all
        // instances share it. Routines are entered separately: "Named" can be started as a
        // routine, but "Ping" cannot.
        static const OperationTable t = OperationTable::For<Caller>()
                                            .Add("Ping", &Caller::Ping)
                                            .Add("Tick", &Caller::Tick)
                                            .Add("ScheduleZero", &Caller::ScheduleZero)
                                            .Add("WithArg", &Caller::WithArg)
                                            .AddRoutine("Named", &Caller::Named);
        return t;
    }
};

class SchedulingTest : public harness::EngineTest {
protected:
    // Made before any frame has run, so the first frame of each test is number 1 in the recorded
    // strings.
    Caller& caller = Make("caller").AddComponent<Caller>();
};

TEST_F(SchedulingTest, ADelayOfZeroRunsAtTheNextPassNeverInsideItsCaller) {
    caller.ScheduleZero();
    EXPECT_TRUE(caller.calls.empty());
    Frames(1);
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"Ping@1"}));
    EXPECT_FALSE(caller.ranInsideCaller);

    // Scheduled from inside a scheduled call: waits for the next frame's pass.
    caller.calls.clear();
    // Frame 2 runs ScheduleZero, which queues Ping during that same pass. Ping must wait for frame
    // 3, otherwise a call that reschedules itself with no delay could keep one pass going forever.
    caller.Invoke("ScheduleZero", 0.0f);
    Frames(1);
    EXPECT_TRUE(caller.calls.empty());
    Frames(1);
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"Ping@3"}));
}

TEST_F(SchedulingTest, AOneFrameDelayRunsOnTheNextFrame) {
    Frames(1);
    // A delay of exactly one frame's length must be due on the very next frame, 2, and must not
    // slip to frame 3. The frame run beforehand gives DeltaTime a real value.
    caller.Invoke("Ping", Time::DeltaTime());
    Frames(1);
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"Ping@2"}));
}

// Two single calls and one repeating call share the name, and one cancel removes all three. The
// Tick call shows that other names are left alone.
TEST_F(SchedulingTest, CancelByNameCancelsEveryPendingCallOfThatName) {
    caller.Invoke("Ping", 0.1f);
    caller.Invoke("Ping", 0.5f);
    caller.InvokeRepeating("Ping", 0.2f, 0.2f);
    caller.Invoke("Tick", 0.1f);
    EXPECT_TRUE(caller.IsInvoking("Ping"));
    caller.CancelInvoke("Ping");
    EXPECT_FALSE(caller.IsInvoking("Ping"));
    EXPECT_TRUE(caller.IsInvoking("Tick"));
    Frames(60);
    EXPECT_TRUE(caller.calls.empty());
    EXPECT_EQ(caller.ticks, 1);
    // Without a name this asks about every call of the component; a single call that has run no
    // longer counts as pending.
    EXPECT_FALSE(caller.IsInvoking());
}

TEST_F(SchedulingTest, RepeatingCallsRunAtTheirRateUntilCancelled) {
    caller.InvokeRepeating("Tick", 0.5f, 0.25f);
    Frames(60);  // 1 s: at 0.5, 0.75, 1.0
    EXPECT_EQ(caller.ticks, 3);
    caller.CancelInvoke("Tick");
    Frames(60);
    EXPECT_EQ(caller.ticks, 3);
}

// Delays count in game time. The 30 frames at scale zero add nothing to it, and the 10 frames
// afterwards add about 0.167 s, enough for the delay of 0.1 s.
TEST_F(SchedulingTest, GameSecondsStandStillAtTimeScaleZero) {
    caller.Invoke("Tick", 0.1f);
    Time::SetTimeScale(0.0f);
    Frames(30);
    EXPECT_EQ(caller.ticks, 0);
    Time::SetTimeScale(1.0f);
    Frames(10);
    EXPECT_EQ(caller.ticks, 1);
}

TEST_F(SchedulingTest, AnUnknownOrUnfitOperationIsALogLineNotACrash) {
    caller.Invoke("NoSuchThing", 1.0f);
    caller.Invoke("WithArg", 1.0f);
    // A repeat interval of zero is refused, since such a call would always be due again at once.
    caller.InvokeRepeating("Tick", 0.0f, 0.0f);
    EXPECT_FALSE(caller.Call("Nothing"));
    EXPECT_FALSE(caller.StartRoutine("Ping"));
    // None of the refused requests may leave anything in the queue.
    EXPECT_FALSE(caller.IsInvoking());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no operation named 'NoSuchThing'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "WithArg takes an argument"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot repeat"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no operation named 'Nothing'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no routine named 'Ping'"));
}

TEST_F(SchedulingTest, CallsEndWithTheirOwner) {
    caller.InvokeRepeating("Tick", 0.0f, 0.1f);
    Frames(1);
    // Copied now because the component no longer exists after the frames below.
    int before = caller.ticks;
    GameObject::Destroy(&caller.GetGameObject());
    Frames(30);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(engine.PendingCallCount(), 0u);
}

// --- routines ---

class Runner : public Component {
public:
    std::vector<std::string> steps;
    bool flag = false;
    std::shared_ptr<AsyncOperation> op = std::make_shared<AsyncOperation>();

    // The frame number shows when a step ran, so a routine that resumes a frame early or late
    // changes the string.
    void Mark(const std::string& s) { steps.push_back(s + "@" + std::to_string(Time::FrameCount())); }
    Routine Frames2() {
        Mark("a");
        co_await NextFrame{};
        Mark("b");
        co_await NextFrame{};
        Mark("c");
    }
    Routine GameWait() {
        co_await WaitForSeconds{0.5f};
        Mark("game");
    }
    Routine RealWait() {
        co_await WaitForSecondsRealtime{0.5f};
        Mark("real");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame{};
        Mark("eof");
        co_await WaitForEndOfFrame{};
        Mark("eof2");
    }
    Routine Condition() {
        co_await WaitUntil{[this] { return flag; }};
        Mark("cond");
    }
    Routine Async() {
        co_await WaitFor{op};
        Mark("async");
    }
    Routine Inner() {
        Mark("inner.begin");
        co_await NextFrame{};
        Mark("inner.end");
    }
    Routine Outer() {
        Mark("outer.begin");
        // Inner is awaited directly and not passed to StartRoutine, so it runs as part of the
        // outer routine.
        co_await Inner();
        Mark("outer.end");
    }
    // Never ends by itself, so it suits the tests that stop a routine from outside. It marks one
    // step when started and one for each frame it is resumed.
    Routine Forever() {
        for (;;) {
            Mark("tick");
            co_await NextFrame{};
        }
    }
    Routine LateUpdateOrder() {
        co_await NextFrame{};
        Mark("routine");
    }
    void OnLateUpdate() override {
        // Adds "late" only right after the routine's mark, which leaves the step lists of the
        // other tests alone. If routines resumed after the late updates, the single frame of that
        // test would end without "late".
        if (!steps.empty() && steps.back().starts_with("routine")) steps.push_back("late");
    }
};

class RoutineTest : public harness::EngineTest {
protected:
    Runner& runner = Make("runner").AddComponent<Runner>();
    // The runner is a member, so it exists before this frame runs. Routines started in the tests
    // therefore begin at frame 1.
    RoutineTest() { Frames(1); }  // started
};

TEST_F(RoutineTest, StartingRunsAtOnceUpToTheFirstWait) {
    RoutineHandle h = runner.StartRoutine(runner.Frames2());
    EXPECT_EQ(runner.steps, (std::vector<std::string>{"a@1"}));
    EXPECT_TRUE(h.IsRunning());
    Frames(2);
    EXPECT_EQ(runner.steps, (std::vector<std::string>{"a@1", "b@2", "c@3"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(RoutineTest, RoutinesResumeAfterTheFrameUpdatesAndBeforeLateUpdates) {
    runner.StartRoutine(runner.LateUpdateOrder());
    Frames(1);
    EXPECT_EQ(runner.steps, (std::vector<std::string>{"routine@2", "late"}));
}

// Both waits begin at frame 1 and need 30 frames of 1/60 s. The real one ends at frame 31,
// although the scale is zero. The game one gains nothing until frame 41, then needs 30 more frames
// and ends at 71.
TEST_F(RoutineTest, RealTimeWaitsIgnoreTheTimeScaleGameWaitsDoNot) {
    runner.StartRoutine(runner.GameWait());
    runner.StartRoutine(runner.RealWait());
    Time::SetTimeScale(0.0f);
    Frames(40);  // 0.67 real seconds
    EXPECT_EQ(runner.steps, (std::vector<std::string>{"real@31"}));
    Time::SetTimeScale(1.0f);
    Frames(31);
    ASSERT_EQ(runner.steps.size(), 2u);
    EXPECT_EQ(runner.steps[1], "game@71");
}

TEST_F(RoutineTest, EndOfFrameWaitsResumeInTheSameFrameThenTheNext) {
    runner.StartRoutine(runner.EndOfFrame());
    EXPECT_TRUE(runner.steps.empty());
    Frames(1);
    EXPECT_EQ(runner.steps, (std::vector<std::string>{"eof@2"}));
    Frames(1);
    EXPECT_EQ(runner.steps, (std::vector<std::string>{"eof@2", "eof2@3"}));
}

TEST_F(RoutineTest, ConditionAndAsynchronousWaits) {
    runner.StartRoutine(runner.Condition());
    runner.StartRoutine(runner.Async());
    Frames(5);
    EXPECT_TRUE(runner.steps.empty());
    runner.flag = true;
    runner.op->Complete();
    Frames(1);
    // Frames 2 to 6 pass with neither condition met, so both routines resume in frame 7, in the
    // order they were started.
    EXPECT_EQ(runner.steps, (std::vector<std::string>{"cond@7", "async@7"}));
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndBeforeTheCallerGoesOn) {
    runner.StartRoutine(runner.Outer());
    Frames(2);
    // The outer routine goes on in the same frame in which the inner one ends, with no extra frame
    // between them.
    EXPECT_EQ(runner.steps, (std::vector<std::string>{"outer.begin@1", "inner.begin@1", "inner.end@2", "outer.end@2"}));
}

TEST_F(RoutineTest, StopByHandleByNameAndAll) {
    RoutineHandle h = runner.StartRoutine(runner.Forever());
    Frames(2);
    runner.StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    Frames(2);
    // One step at the start and one for each of the two frames; the two frames after the stop add
    // none.
    EXPECT_EQ(runner.steps.size(), 3u);

    Caller& c = Make("c").AddComponent<Caller>();
    c.StartRoutine("Named");
    c.StopRoutine("Named");
    // Two seconds, twice the wait inside Named, so its second entry would have appeared if the
    // stop had failed.
    Frames(120);
    EXPECT_EQ(c.calls, (std::vector<std::string>{"Named.begin"}));

    runner.steps.clear();
    runner.StartRoutine(runner.Forever());
    runner.StartRoutine(runner.Forever());
    runner.StopAllRoutines();
    Frames(2);
    EXPECT_EQ(runner.steps.size(), 2u) << "only the steps before the stop";
}

TEST_F(RoutineTest, ARoutineWhoseOwnerIsGoneNeverResumes) {
    // A local struct cannot use the test's ordinary local variables, but it can use a static one,
    // which can also still be read once the component is gone. It keeps its value between runs of
    // the test, hence the reset.
    static int ticks;
    ticks = 0;
    struct Ticker : Component {
        Routine Forever() {
            for (;;) {
                ++ticks;
                co_await NextFrame{};
            }
        }
    };
    Ticker& t = Make("ticker").AddComponent<Ticker>();
    RoutineHandle h = t.StartRoutine(t.Forever());
    Frames(1);
    GameObject::Destroy(&t.GetGameObject());
    Frames(1);  // the destroy frame: it still runs once
    // One tick at the start, one in the first frame and one in the frame of the destruction.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(engine.RoutineCount(), 0u);
    EXPECT_FALSE(h.IsRunning());
    Frames(5);
    EXPECT_EQ(ticks, 3);
}

// Deactivation ends the routine at once and for good: activating the object again does not resume
// it, so only the step made at the start remains.
TEST_F(RoutineTest, DeactivatingTheOwnerEndsItsRoutines) {
    RoutineHandle h = runner.StartRoutine(runner.Forever());
    runner.GetGameObject().SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    runner.GetGameObject().SetActive(true);
    Frames(3);
    EXPECT_EQ(runner.steps.size(), 1u);
    // And none starts on an inactive object.
    runner.GetGameObject().SetActive(false);
    EXPECT_FALSE(runner.StartRoutine(runner.Forever()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot start a routine"));
}

TEST_F(RoutineTest, RoutinesEndWithTheirScene) {
    engine.RegisterScene("a", [](Scene&) {});
    runner.StartRoutine(runner.Forever());
    // The runner goes with the old scene, so the engine's own routine count is checked instead of
    // the runner.
    engine.LoadScene(0);
    Frames(3);
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

}  // namespace
