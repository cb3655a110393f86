#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/ui/Selectable.h"

namespace engine {

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void Graphic::SetTintSource(Selectable* source) { tintSource_ = source; }

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color;
    const Selectable* source = tintSource_.Get();
    if (!source)
        for (const Selectable* s : GetGameObject().GetComponents<Selectable>())
            if (s->TargetGraphic() == this) {
                source = s;
                break;
            }
    if (source && source->IsEnabled()) c = Multiply(c, source->CurrentTint());
    c.a *= groupAlpha;
    return c;
}

void UiImage::Paint(UiPainter& painter, const UiPlacement& place, float groupAlpha) const {
    painter.DrawImage(place.ScreenRect(), DrawColor(groupAlpha), sprite.get(), place.rotation);
}

void Text::Paint(UiPainter& painter, const UiPlacement& place, float groupAlpha) const {
    if (text.empty()) return;
    const float pixels = fontSize * std::fabs(place.frame.scale.y);
    painter.DrawText(place.ScreenRect(), text, pixels, DrawColor(groupAlpha), alignment, bold);
}

}  // namespace engine
