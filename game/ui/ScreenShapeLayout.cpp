/*
 * Places the listed elements for a landscape or portrait canvas, then sizes and scales the whole
 * panel about its centre. Apply is called every frame but does its work only when the root canvas
 * has a new size.
 */
#include "game/ui/ScreenShapeLayout.h"

#include "engine/ui/Ui.h"

namespace game {

using namespace engine;

namespace {

// Each canvas met on the way up replaces the one before, so the topmost wins.
const Canvas* RootCanvasOf(const GameObject& o) {
    const Canvas* found = nullptr;
    for (const GameObject* p = &o; p; p = p->Parent())
        if (const Canvas* c = p->GetComponent<Canvas>()) found = c;
    return found;
}

}  // namespace

void ScreenShapeLayout::Apply() {
    const Canvas* canvas = RootCanvasOf(GetGameObject());
    if (!canvas) return;
    const Vector2 size = canvas->Size();
    if (size.x == laidOutFor_.x && size.y == laidOutFor_.y) return;
    laidOutFor_ = size;
    landscape_ = size.y > 0 && size.x / size.y >= landscapeRatio;
    for (const Place& p : places)
        if (GameObject* e = p.element.Get()) RectTransform::Of(*e).SetAnchoredPosition(landscape_ ? p.landscape : p.portrait);

    // Shrunk about the middle: laid out on a taller rectangle, scaled down to the canvas.
    RectTransform& self = RectTransform::Of(GetGameObject());
    // A 1000 by 1000 canvas with minHeight 1137 gives k = 0.88: the panel is laid out 1137 units
    // square and drawn 1000.
    const float k = !landscape_ && size.y > 0 && size.y < minHeight ? size.y / minHeight : 1.0f;
    self.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f}).SetPivot({0.5f, 0.5f}).SetSize({size.x / k, size.y / k});
    self.SetAnchoredPosition({0, 0});
    GetTransform().SetLocalScale({k, k, 1.0f});
}

}  // namespace game
