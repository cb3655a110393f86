#pragma once
// The smallest world a test needs: a running engine at a fixed 1/60 s frame and a capture of
// the log lines it writes. An error line the test does not expect fails it (ErrorLog.h).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Core.h"
#include "tests/harness/ErrorLog.h"

namespace harness {

inline constexpr float kFrame = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    void Frames(int n, float dt = kFrame) { engine.RunFrames(n, dt); }
    engine::GameObject& Make(const std::string& name, engine::Transform* parent = nullptr) {
        return engine::GameObject::Create(name, parent);
    }

    engine::Engine engine;
    engine::LogCapture log;

private:
    std::string dataFolder_;
};

}  // namespace harness
