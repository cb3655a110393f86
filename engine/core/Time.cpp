/*
 * Answers time queries from the current engine's Clock, looked up on each call, so nothing is
 * cached here. Only SetTimeScale writes to it.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

static Clock& C() { return Engine::Current().GetClock(); }

float Time::DeltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().deltaTime; }
float Time::UnscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::TimeScale() { return C().timeScale; }
void Time::SetTimeScale(float scale) {
    // Zero is accepted. NaN needs the isfinite test, because NaN < 0 is false.
    FAIL_IF(!std::isfinite(scale) || scale < 0.0f, Error,
            "Time scale " + std::to_string(scale) + " refused; it stays " + std::to_string(C().timeScale));
    C().timeScale = scale;
}
float Time::GameTime() { return static_cast<float>(C().inFixedStep ? C().fixedTime : C().time); }
// Unlike GameTime, this does not switch to fixedTime inside a physics step.
double Time::GameTimeExact() { return C().time; }
float Time::RealtimeSinceStartup() { return static_cast<float>(C().realtime); }
double Time::RealtimeExact() { return C().realtime; }
// Subtracts as doubles before narrowing, so short times stay precise late in a long run.
float Time::TimeSinceLevelLoad() { return static_cast<float>(C().time - C().sceneLoadTime); }
float Time::FixedDeltaTime() { return C().fixedDeltaTime; }
long long Time::FrameCount() { return C().frameCount; }

}  // namespace engine
