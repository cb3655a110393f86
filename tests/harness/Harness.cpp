#include "tests/harness/Harness.h"

namespace harness {

EngineTest::EngineTest() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::Random::InitState(12345);
}

EngineTest::~EngineTest() = default;

}  // namespace harness
