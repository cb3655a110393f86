/*
 * Passes the view's size to the viewport and the sleep setting to the current engine, keeping no
 * copy of either; both setters check the value before they store it.
 */
#include "engine/input/Screen.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Viewport.h"

namespace engine {

// The screen is the engine's one viewport; the cameras read the same size.
int Screen::Width() {
    return Viewport::Width();
}
int Screen::Height() {
    return Viewport::Height();
}

void Screen::SetSize(int width, int height) {
    // One bad side refuses the pair: 0 x 600 changes neither width nor height.
    FAIL_IF(width <= 0 || height <= 0, Warning,
            "Screen size " + std::to_string(width) + "x" + std::to_string(height) + " ignored; keeping " +
                std::to_string(Width()) + "x" + std::to_string(Height()));
    Viewport::Set(width, height);
}

int Screen::SleepTimeout() { return Engine::Current().screenSleepTimeout; }

void Screen::SetSleepTimeout(int value) {
    // Zero is refused apart from the range check, as it may lie above SystemSetting.
    FAIL_IF(value == 0 || value < engine::SleepTimeout::SystemSetting, Warning,
            "Screen sleep timeout " + std::to_string(value) + " is not a setting; keeping " +
                std::to_string(SleepTimeout()));
    Engine::Current().screenSleepTimeout = value;
}

}  // namespace engine
