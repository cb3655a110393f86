#pragma once
// What a UI object shows: a tinted image (or plain colour) or a text. A graphic with
// `raycastTarget` set is what the pointer hits; the hit then goes to the nearest button,
// toggle or scroll view at or above it, so a label on a button does not swallow its clicks.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace engine {

class Selectable;

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // The colour it is drawn with: its own, tinted by the button or toggle it belongs to
    // (pressed, or dimmed when not interactable), with `alpha` of the input groups above.
    Color DrawColor(float groupAlpha) const;
    virtual void Paint(UiPainter& painter, const UiPlacement& place, float groupAlpha) const = 0;

    // A selectable on another object that tints this one (see Selectable::SetTargetGraphic).
    void SetTintSource(Selectable* source);

private:
    Handle<Selectable> tintSource_;
};

// A UI picture (named apart from engine::Image, the pixels it may show through its sprite).
class UiImage : public Graphic {
public:
    SpriteRef sprite;  // none: a filled rectangle of the colour

    void Paint(UiPainter& painter, const UiPlacement& place, float groupAlpha) const override;
};

class Text : public Graphic {
public:
    std::string text;        // UTF-8
    float fontSize = 14.0f;  // canvas units; drawn scaled with the canvas and the object
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;

    void Paint(UiPainter& painter, const UiPlacement& place, float groupAlpha) const override;
};

Color Multiply(const Color& a, const Color& b);

}  // namespace engine
