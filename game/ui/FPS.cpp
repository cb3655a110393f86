#include "game/ui/FPS.h"

#include <algorithm>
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
    const std::string text = Label(deltaTime);
    // The dark blue label over a white outline reads on the night crowd and on the bright sky
    // alike: the outline is the label drawn a little off-centre all around, under it.
    const float o = std::max(1.0f, std::round(static_cast<float>(s) / 12.0f));
    const Rect at{o, o, static_cast<float>(w), static_cast<float>(s)};
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0)
                GuiLabel(Rect{at.x + static_cast<float>(dx) * o, at.y + static_cast<float>(dy) * o, at.width, at.height},
                         text, static_cast<float>(s), Color(1.0f, 1.0f, 1.0f, 1.0f));
    GuiLabel(at, text, static_cast<float>(s), Color(0.0f, 0.0f, 0.5f, 1.0f));
}

}  // namespace game
