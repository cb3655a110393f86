/*
 * Keeps a running average of the unscaled frame time and draws it as one line of text.
 */
#include "game/ui/FPS.h"

#include <cmath>
#include <cstdio>

#include "engine/input/Screen.h"
#include "engine/ui/Gui.h"

namespace game {

using namespace engine;

void FPS::OnUpdate() {
    // Each frame moves the average a tenth of the way to the newest time: from 0, a first frame of
    // 0.020 s gives 0.002, shown as 2.0 ms.
    deltaTime += (Time::UnscaledDeltaTime() - deltaTime) * 0.1f;
}

std::string FPS::Label(float smoothedDelta) {
    const bool timed = smoothedDelta > 0.0f && std::isfinite(smoothedDelta);
    const float ms = timed ? smoothedDelta * 1000.0f : 0.0f;
    const float fps = timed ? 1.0f / smoothedDelta : 0.0f;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", static_cast<double>(ms), static_cast<double>(fps));
    return text;
}

void FPS::OnGUI() {
    const int w = Screen::Width(), h = Screen::Height();
    const int s = FontSize(h);
    GuiLabel(Rect{0, 0, static_cast<float>(w), static_cast<float>(s)}, Label(deltaTime), static_cast<float>(s),
             Color(0.0f, 0.0f, 0.5f, 1.0f));
}

}  // namespace game
