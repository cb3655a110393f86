/*
 * Works out the colour a graphic is drawn with and hands its picture or text to the painter.
 * DrawColor folds the selectable's tint and the group alpha into the colour, and Paint uses that
 * result as it comes.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/ui/Selectable.h"

namespace engine {

namespace {
Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
}  // namespace

void Graphic::SetTintSource(Selectable* source) {
    tintSource_ = source;
}

Color Graphic::DrawColor(float groupAlpha, const Selectable* sameObject) const {
    Color c = color;
    const Selectable* source = tintSource_.Get();
    // A tint source set by SetTintSource wins; the selectable on the same object counts only when
    // this graphic is its target.
    if (!source && sameObject && sameObject->TargetGraphic() == this) source = sameObject;
    if (source && source->IsEnabled()) c = Multiply(c, source->CurrentTint());
    c.a *= groupAlpha;
    return c;
}

void UiImage::Paint(UiPainter& painter, const UiPlacement& place, const Color& tinted) const {
    if (material && material->effect != UiEffect::None)
        painter.DrawImageWithMaterial(place.ScreenRect(), tinted, sprite.get(), place.rotation, *material);
    else
        painter.DrawImage(place.ScreenRect(), tinted, sprite.get(), place.rotation);
}

void Text::Paint(UiPainter& painter, const UiPlacement& place, const Color& tinted) const {
    if (text.empty()) return;
    // A mirrored object has a negative scale, and the font size must stay positive.
    const float pixels = fontSize * std::fabs(place.frame.scale.y);
    painter.DrawText(place.ScreenRect(), text, pixels, tinted, alignment, display ? FontFace::Display() : FontFace(bold));
}

}  // namespace engine
