/*
 * Flips a label's rectangle to y up before queuing it: on a 960-pixel-high screen, y 10 with
 * height 20 becomes y 930.
 */
#include "engine/ui/Gui.h"

#include "engine/input/Screen.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void GuiLabel(const Rect& rect, std::string_view text, float fontSize, const Color& color) {
    UiSystem* ui = UiSystem::CurrentOrNull();
    if (!ui) return;
    const Rect screen{rect.x, static_cast<float>(Screen::Height()) - rect.y - rect.height, rect.width, rect.height};
    ui->QueueGuiLabel({rect, screen, std::string(text), fontSize, color});
}

}  // namespace engine
