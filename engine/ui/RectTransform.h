#pragma once
// Layout of a UI object inside its parent's rectangle. The anchors mark fractions of the
// parent's rectangle; the object's size is the anchors' span plus `sizeDelta`; its pivot sits
// at `anchoredPosition` from the anchors' reference point (the pivot's fraction of the anchor
// span). Units are canvas units (the 640 x 960 reference); the canvas scales them to pixels.
//
// The anchored position and the scale live on the object's Transform (local position x, y and
// local scale x, y) and its z rotation turns what it draws, so code and animations that move,
// scale or turn a UI object through its Transform lay it out as expected.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiComponent.h"
#include "engine/ui/UiPainter.h"

namespace engine {

// Maps a UI object's own coordinates (canvas units, origin at its pivot) to screen pixels.
struct UiFrame {
    Vector2 origin{};     // screen position of the local origin
    Vector2 scale{1, 1};  // screen pixels per local unit, per axis

    Vector2 ToScreen(Vector2 local) const { return {origin.x + scale.x * local.x, origin.y + scale.y * local.y}; }
    Vector2 ToLocal(Vector2 screen) const {
        return {scale.x != 0 ? (screen.x - origin.x) / scale.x : 0.0f,
                scale.y != 0 ? (screen.y - origin.y) / scale.y : 0.0f};
    }
    Rect ToScreen(const Rect& local) const;
    Rect ToLocal(const Rect& screen) const;
};

// Where a UI object lies: its frame, its rectangle in its own coordinates, and the z rotation
// (degrees) it and its parents add.
struct UiPlacement {
    UiFrame frame;
    Rect localRect;
    float rotation = 0.0f;
    Rect ScreenRect() const { return frame.ToScreen(localRect); }
};

class RectTransform : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Layout; }
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};

    // The object's RectTransform, added if it has none.
    static RectTransform& Of(GameObject& object);

    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    Vector2 Scale() const;
    // Anchors and size in one call; the common layouts of a scene setup.
    RectTransform& SetAnchors(Vector2 min, Vector2 max);
    RectTransform& SetSize(Vector2 size) {
        sizeDelta = size;
        return *this;
    }
    RectTransform& SetPivot(Vector2 p) {
        pivot = p;
        return *this;
    }
    RectTransform& SetPosition(Vector2 anchored) {
        SetAnchoredPosition(anchored);
        return *this;
    }
    // Fill the parent, inset by nothing.
    RectTransform& Stretch();

    // This object's placement given its parent's.
    UiPlacement Place(const UiPlacement& parent) const;
    // Its rectangle in its own coordinates (canvas units, origin at the pivot).
    Rect LocalRect() const;
    // Its rectangle in window pixels (y up from the bottom-left), through its parent chain and
    // canvas; rotation is not applied.
    Rect ScreenRect() const;
    // The screen position of its pivot.
    Vector2 ScreenPosition() const;
};

// The placement of any object under a canvas (objects without a RectTransform take their
// parent's); an object under no canvas is placed on the screen at a scale of 1.
UiPlacement PlacementOf(const GameObject& object);

Rect IntersectRects(const Rect& a, const Rect& b);

}  // namespace engine
