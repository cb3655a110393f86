#pragma once
// What a UI object shows: a tinted image (or plain colour) or a text. A graphic with
// `raycastTarget` set is what the pointer hits; the hit then goes to the nearest button,
// toggle or scroll view at or above it, so a label on a button does not swallow its clicks.
#include <string>

#include "engine/core/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMaterial.h"
#include "engine/ui/UiComponent.h"
#include "engine/ui/UiPainter.h"

namespace engine {

class Selectable;

class Graphic : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Graphic; }
    Color color = Color::White();
    bool raycastTarget = true;

    // The colour it is drawn with: its own, tinted by the button or toggle it belongs to
    // (pressed, or dimmed when not interactable), with `alpha` of the input groups above.
    // `sameObject` is a selectable on its own object, if any (the canvas walk knows it).
    Color DrawColor(float groupAlpha, const Selectable* sameObject) const;
    // Draws with `tinted`, the colour DrawColor gave.
    virtual void Paint(UiPainter& painter, const UiPlacement& place, const Color& tinted) const = 0;

    // A selectable that tints this one (see Selectable::SetTargetGraphic).
    void SetTintSource(Selectable* source);

private:
    Handle<Selectable> tintSource_;
};

// A UI picture (named apart from engine::Image, the pixels it may show through its sprite).
class UiImage : public Graphic {
public:
    SpriteRef sprite;  // none: a filled rectangle of the colour
    // An effect drawn over the sprite (a shine); none: drawn plain.
    UiMaterialRef material;

    void Paint(UiPainter& painter, const UiPlacement& place, const Color& tinted) const override;
};

class Text : public Graphic {
public:
    std::string text;        // UTF-8
    float fontSize = 14.0f;  // canvas units; drawn scaled with the canvas and the object
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool display = false;  // the display face of titles, banners and big numbers

    void Paint(UiPainter& painter, const UiPlacement& place, const Color& tinted) const override;
};

}  // namespace engine
