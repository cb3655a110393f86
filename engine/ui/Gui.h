#pragma once
// The immediate-mode GUI: labels drawn from a component's OnGUI, on top of every canvas. As in
// immediate-mode layouts, the rectangle is in pixels from the window's top-left corner, y
// down; the text sits at its top-left, unscaled, in pixels of `fontSize`.
#include <string>
#include <string_view>

#include "engine/ui/UiPainter.h"

namespace engine {

struct GuiLabelCall {
    Rect guiRect;     // as given: top-left origin, y down
    Rect screenRect;  // the same in screen pixels, y up, as painted
    std::string text;
    float fontSize = 0.0f;
    Color color;
};

// Queues a label for this frame's UI drawing (nothing happens without a UI system).
void GuiLabel(const Rect& rect, std::string_view text, float fontSize, const Color& color);

}  // namespace engine
