// Game time as the physics steps read it.
#include <algorithm>
#include <vector>

#include "tests/harness/Harness.h"

using namespace engine;

namespace {

class StepClock : public Component {
public:
    float lastUpdate = 0.0f;
    int steps = 0;
    std::vector<float> behindUpdate;  // step times not after the previous frame's time
    std::vector<float> lag;           // how far a step's time trails the frame's game time

    void OnUpdate() override { lastUpdate = Time::GameTime(); }
    void OnFixedUpdate() override {
        ++steps;
        if (Time::GameTime() <= lastUpdate) behindUpdate.push_back(Time::GameTime());
        lag.push_back(static_cast<float>(Time::GameTimeExact()) - Time::GameTime());
    }
};

class TimeTest : public harness::EngineTest {};

TEST_F(TimeTest, PhysicsStepsKeepUpWithGameTimeAfterALongFrame) {
    StepClock& clock = Make("clock").AddComponent<StepClock>();
    Frames(10);
    engine.Frame(1.0f);  // a hitch: the step cap drops most of that second
    EXPECT_EQ(clock.steps, 8 + engine.maxFixedStepsPerFrame);
    clock.lag.clear();
    Frames(30);
    EXPECT_TRUE(clock.behindUpdate.empty())
        << "a step read a time before the previous frame's, e.g. " << clock.behindUpdate.front();
    float worst = 0.0f;
    for (float l : clock.lag) worst = std::max(worst, l);
    EXPECT_LT(worst, Time::FixedDeltaTime() + 1e-4f);
}

}  // namespace
