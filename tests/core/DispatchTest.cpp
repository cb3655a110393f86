// The main-loop queue: where in the frame its callbacks run, in what order, from which
// threads, and what happens to those whose owner is gone or that fail.
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/Harness.h"

using namespace engine;

namespace {

std::vector<std::string> g_trace;

// Marks the input stage.
class InputMark : public EngineSystem {
public:
    void PollInput() override { g_trace.push_back("input"); }
};

class Stepper : public Component {
public:
    void OnFixedUpdate() override { g_trace.push_back("step"); }
    void OnUpdate() override { g_trace.push_back("update"); }
};

// Posts from inside a frame, then destroys itself in the same frame.
class PostThenDie : public Component {
public:
    void OnUpdate() override {
        Engine::Current().Post(*this, [] { g_trace.push_back("dead owner ran"); });
        GameObject::Destroy(&GetGameObject());
    }
};

class Thrower : public Component {};

class DispatchTest : public harness::EngineTest {
protected:
    DispatchTest() {
        g_trace.clear();
        engine.AddSystem(&input);
    }
    ~DispatchTest() override { engine.RemoveSystem(&input); }
    void Trace(std::string what) {
        engine.Post([what] { g_trace.push_back(what); });
    }
    InputMark input;
};

TEST_F(DispatchTest, CallbacksRunInPostedOrderRightAfterInputAndBeforeTheFixedSteps) {
    Make("stepper").AddComponent<Stepper>();
    Frames(1);
    g_trace.clear();
    Trace("a");
    MainThread::Post([] { g_trace.push_back("b"); });
    Trace("c");
    EXPECT_TRUE(g_trace.empty()) << "nothing runs inside Post";
    EXPECT_EQ(engine.PostedCount(), 3u);
    Frames(1, 0.02f);  // one fixed step
    EXPECT_EQ(g_trace, (std::vector<std::string>{"input", "a", "b", "c", "step", "update"}));
    EXPECT_EQ(engine.PostedCount(), 0u);
    g_trace.clear();
    Frames(1, 0.02f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"input", "step", "update"})) << "each callback runs once";
}

TEST_F(DispatchTest, OtherThreadsPostAndTheCallbacksRunOnTheMainLoop) {
    const std::thread::id mainId = std::this_thread::get_id();
    constexpr int kPerThread = 200;
    std::vector<int> seen[2];
    bool offMain = false;
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kPerThread; ++i)
                MainThread::Post([&, w, i] {
                    seen[w].push_back(i);
                    if (std::this_thread::get_id() != mainId) offMain = true;
                });
        });
    for (auto& t : workers) t.join();
    EXPECT_TRUE(seen[0].empty() && seen[1].empty());
    Frames(1);
    ASSERT_EQ(seen[0].size(), static_cast<std::size_t>(kPerThread));
    ASSERT_EQ(seen[1].size(), static_cast<std::size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) {
        EXPECT_EQ(seen[0][i], i);  // each thread's own order holds
        EXPECT_EQ(seen[1][i], i);
    }
    EXPECT_FALSE(offMain);
}

TEST_F(DispatchTest, ACallbackWhoseOwnerHasGoneIsDropped) {
    // A component that posts and is destroyed in the same frame: gone by the next pass.
    Make("doomed").AddComponent<PostThenDie>();
    Component& living = Make("living").AddComponent<Stepper>();
    Frames(1);
    engine.Post(living, [] { g_trace.push_back("living owner ran"); });
    // Any owner through its token: a scene object, or a token of one's own.
    GameObject& object = Make("object");
    engine.Post(object.Token(), [] { g_trace.push_back("destroy-pending object ran"); });
    GameObject::Destroy(&object);  // takes effect at the end of the next frame, after its pass
    auto token = std::make_shared<LifeToken>();
    engine.Post(token, [] { g_trace.push_back("dead token ran"); });
    token->alive = false;
    Frames(2);
    std::erase_if(g_trace, [](const std::string& s) { return s == "input" || s == "step" || s == "update"; });
    EXPECT_EQ(g_trace, (std::vector<std::string>{"living owner ran", "destroy-pending object ran"}));
}

TEST_F(DispatchTest, ACallbackPostedWhileTheQueueRunsWaitsForTheNextFrame) {
    int runs = 0;
    std::function<void()> again = [&] {
        // Posts itself again: once a frame, never a loop within one pass.
        if (++runs < 10) engine.Post(again);
    };
    engine.Post(again);
    Frames(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(engine.PostedCount(), 1u);
    Frames(3);
    EXPECT_EQ(runs, 4);
}

TEST_F(DispatchTest, AFailingCallbackIsLoggedAndTheRestStillRun) {
    Thrower& owner = Make("thrower").AddComponent<Thrower>();
    Trace("before");
    engine.Post([] { throw std::runtime_error("boom"); });
    engine.Post(owner, [] { throw std::runtime_error("owned boom"); });
    engine.Post([] { throw 7; });
    Trace("after");
    engine.Post(nullptr);
    Frames(1);
    std::erase(g_trace, "input");
    EXPECT_EQ(g_trace, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "A callback posted to the main loop failed: boom"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Thrower.posted callback on 'thrower' failed: owned boom"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "A callback posted to the main loop failed"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "An empty callback was posted to the main loop; ignored"));
}

TEST(MainThreadWithoutEngine, APostIsDroppedWithALogLine) {
    ASSERT_EQ(Engine::CurrentOrNull(), nullptr);
    LogCapture log;
    bool ran = false;
    MainThread::Post([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No engine is running"));
}

}  // namespace
