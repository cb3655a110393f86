#pragma once
#include "engine/core/FontFace.h"
// What the UI asks of whoever draws it. The canvas walks its elements and calls these in draw
// order; the renderer implements them with OpenGL, tests and headless runs with nothing (or a
// recorder). Rectangles are in window pixels, x right, y up from the bottom-left corner.
#include <string_view>

#include "engine/core/Image.h"
#include "engine/core/Math.h"
#include "engine/ui/UiMaterial.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class UiPainter {
public:
    virtual ~UiPainter() = default;
    // A filled rectangle; with a sprite, the sprite stretched (nine-sliced if it has a border)
    // and tinted by the colour. `rotationDeg` turns it about its centre.
    virtual void DrawImage(const Rect& rect, const Color& color, const Sprite* sprite, float rotationDeg = 0.0f) = 0;
    // The same through a material's effect; a painter that has no such effect draws it plain.
    virtual void DrawImageWithMaterial(const Rect& rect, const Color& color, const Sprite* sprite, float rotationDeg,
                                       const UiMaterial& material) {
        (void)material;
        DrawImage(rect, color, sprite, rotationDeg);
    }
    // UTF-8 text laid out inside rect; `fontSize` in pixels.
    virtual void DrawText(const Rect& rect, std::string_view text, float fontSize, const Color& color, TextAnchor anchor,
                          FontFace face = {}) = 0;
    // Width and height in pixels of a text at that size (one line per '\n').
    virtual Vector2 MeasureText(std::string_view text, float fontSize, FontFace face = {}) = 0;
    // Clip everything drawn until PopClip to rect (scroll views).
    virtual void PushClip(const Rect& rect) = 0;
    virtual void PopClip() = 0;
};

}  // namespace engine
