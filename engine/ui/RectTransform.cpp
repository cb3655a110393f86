/*
 * Turns anchors, pivots and sizes into places on the screen. PlacementOf finds the outermost
 * canvas above an object and runs Place for each RectTransform from there down, each result
 * serving as the parent of the next. Nothing is cached: LocalRect, ScreenRect and ScreenPosition
 * walk the chain on each call, so a changed anchor or Transform shows in the next one.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
// A rectangle from two corners in any order (a negative scale mirrors it).
Rect FromCorners(Vector2 a, Vector2 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}
}  // namespace

Rect UiFrame::ToScreen(const Rect& local) const {
    return FromCorners(ToScreen(Vector2{local.x, local.y}),
                       ToScreen(Vector2{local.x + local.width, local.y + local.height}));
}

Rect UiFrame::ToLocal(const Rect& screen) const {
    return FromCorners(ToLocal(Vector2{screen.x, screen.y}),
                       ToLocal(Vector2{screen.x + screen.width, screen.y + screen.height}));
}

Rect IntersectRects(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not overlap give a size of zero, never a negative one.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return object.AddComponent<RectTransform>();
}

Vector2 RectTransform::AnchoredPosition() const {
    const Vector3 p = GetTransform().LocalPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    const Vector3 old = GetTransform().LocalPosition();
    GetTransform().SetLocalPosition({p.x, p.y, old.z});
}

Vector2 RectTransform::Scale() const {
    const Vector3 s = GetTransform().LocalScale();
    return {s.x, s.y};
}

RectTransform& RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
    return *this;
}

RectTransform& RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    SetAnchoredPosition({0, 0});
    return *this;
}

// For example, in a parent whose local x runs from -320 to 320, anchors 0 and 1 with a sizeDelta
// of -40 and a pivot of 0.5 give a span of 640, a size of 600 and a reference at 0, so the local
// rectangle starts at -300.
UiPlacement RectTransform::Place(const UiPlacement& parent) const {
    const Rect& p = parent.localRect;
    const Vector2 aMin{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
    const Vector2 aMax{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
    const Vector2 span = aMax - aMin;
    const Vector2 size = span + sizeDelta;
    const Vector2 reference{aMin.x + span.x * pivot.x, aMin.y + span.y * pivot.y};
    const Vector2 pivotPoint = reference + AnchoredPosition();
    const Vector2 s = Scale();

    UiPlacement out;
    // Only the parent's origin and scale place the pivot. Rotation is summed apart and does not
    // swing children around a turned parent.
    out.frame.origin = parent.frame.ToScreen(pivotPoint);
    out.frame.scale = {parent.frame.scale.x * s.x, parent.frame.scale.y * s.y};
    out.localRect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    out.rotation = parent.rotation;
    if (GetTransform().LocalRotation() != Quaternion::Identity()) {
        float z = GetTransform().LocalEulerAngles().z;
        // Past a half turn the angle counts the other way: 350 adds -10.
        if (z > 180.0f) z -= 360.0f;
        out.rotation += z;
    }
    return out;
}

Rect RectTransform::LocalRect() const {
    return PlacementOf(GetGameObject()).localRect;
}

Rect RectTransform::ScreenRect() const {
    return PlacementOf(GetGameObject()).ScreenRect();
}

Vector2 RectTransform::ScreenPosition() const {
    return PlacementOf(GetGameObject()).frame.origin;
}

namespace {

// The layouts from just under `top` down to the object, outermost first; called every frame
// for what follows the scene, so it keeps the chain on the stack rather than in a list.
UiPlacement PlaceBelow(const GameObject* object, const GameObject* top, const UiPlacement& base) {
    // `top` must be an ancestor of the object, the object itself or null, or the recursion would
    // run past the root. The layout of `top` is not applied, as `base` stands for it.
    if (object == top) return base;
    UiPlacement place = PlaceBelow(object->Parent(), top, base);
    if (const auto* rt = object->GetComponent<RectTransform>()) place = rt->Place(place);
    return place;
}

}  // namespace

UiPlacement PlacementOf(const GameObject& object) {
    // From the outermost canvas (or the root, under no canvas) down to the object.
    const Canvas* canvas = nullptr;
    // The walk goes on after a match so that the last one found, the outermost, wins; a canvas
    // nested in it is laid out like any other object.
    for (const GameObject* o = &object; o; o = o->Parent())
        if (const auto* c = o->GetComponent<Canvas>()) canvas = c;
    UiPlacement place;
    if (canvas) {
        // The canvas object itself is the root, its own layout ignored.
        return PlaceBelow(&object, &canvas->GetGameObject(), canvas->RootPlacement());
    }
    // The frame keeps its defaults, origin 0,0 and scale 1, so units are pixels here.
    place.localRect = {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    return PlaceBelow(&object, nullptr, place);
}

}  // namespace engine
