#pragma once
// What of the texts on screen does not fit: a word wider than its rectangle, or more wrapped
// lines than its rectangle holds. Measured with the real font as the window draws it, so a
// language's longer words are caught headless.
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/GlUiPainter.h"
#include "engine/ui/Ui.h"

namespace matchtest {

struct TextOverflow {
    std::string path;
    std::string text;
    std::string why;
};

inline void CollectOverflows(const engine::GameObject& o, const std::string& parent, std::vector<TextOverflow>& out) {
    using namespace engine;
    if (!o.ActiveSelf()) return;
    if (const CanvasGroup* group = o.GetComponent<CanvasGroup>(); group && group->alpha <= 0.0f) return;
    const std::string path = parent.empty() ? o.name : parent + "/" + o.name;
    const Text* text = o.GetComponent<Text>();
    if (text && text->IsEnabled() && !text->text.empty() && text->color.a > 0.0f) {
        const UiPlacement place = PlacementOf(o);
        const Rect rect = place.ScreenRect();
        const float pixels = text->fontSize * std::fabs(place.frame.scale.y);
        // The face it is drawn in, as Text::Paint picks it.
        const FontFace face = text->display ? FontFace::Display() : FontFace(text->bold);
        if (Font* font = Font::Default(face); font && pixels > 0 && rect.width > 0) {
            const std::vector<TextLine> lines = LayoutTextLines(text->text, pixels, face, rect.width);
            float widest = 0;
            for (const TextLine& l : lines) widest = std::max(widest, l.width);
            const float height = font->LineHeight(pixels) * static_cast<float>(lines.size());
            // One line may stand a little over a tight box (its line gap); more lines than the
            // box holds spill over what lies above and below.
            // A button's caption reads as one line unless it was written as more.
            const bool caption = text->text.find('\n') == std::string::npos && o.GetTransform().Parent() &&
                                 o.GetTransform().Parent()->GetGameObject().GetComponent<Selectable>();
            if (widest > rect.width + 1.0f)
                out.push_back({path, text->text, "a word is " + std::to_string(static_cast<int>(widest)) + " px wide in " +
                                                     std::to_string(static_cast<int>(rect.width))});
            else if (caption && lines.size() > 1)
                out.push_back({path, text->text, "the button's caption breaks into " + std::to_string(lines.size()) + " lines"});
            else if (lines.size() > 1 && height > rect.height + font->LineHeight(pixels) * 0.25f)
                out.push_back({path, text->text, std::to_string(lines.size()) + " lines need " +
                                                     std::to_string(static_cast<int>(height)) + " px, the box has " +
                                                     std::to_string(static_cast<int>(rect.height))});
        }
    }
    for (const Transform* child : o.GetTransform().Children()) CollectOverflows(child->GetGameObject(), path, out);
}

inline std::vector<TextOverflow> TextsThatOverflow() {
    std::vector<TextOverflow> out;
    for (engine::Canvas* canvas : engine::Canvas::RootCanvases()) CollectOverflows(canvas->GetGameObject(), "", out);
    return out;
}

}  // namespace matchtest
