#pragma once
// A screen canvas: the root of a tree of UI objects, laid out on a reference resolution
// (640 x 960) and scaled to the window by its smaller side: min(width / 640, height / 960).
// The reference screen always fits; a portrait phone shows the full reference width and a
// taller canvas, a landscape window the full reference height and a wider one (a 540 x 960 and
// a 1080 x 1920 window show the same layout, the second at twice the pixels).
//
// The canvas draws through the painter the renderer sets; with none (headless), layout, hit
// tests and clicks work all the same. Canvases draw in ascending `sortingOrder`, each in
// hierarchy order (a parent before its children, children in sibling order), so the last
// drawn is on top and is the first that pointer input reaches.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponent.h"
#include "engine/ui/UiPainter.h"

namespace engine {

class Graphic;

// One element the pointer can hit, as collected in draw order.
struct UiTarget {
    Graphic* graphic = nullptr;
    Rect rect;  // screen pixels
    bool clipped = false;
    Rect clip;                 // screen pixels, when clipped
    bool interactable = true;  // no input group above says otherwise
    bool Contains(Vector2 p) const { return rect.Contains(p) && (!clipped || clip.Contains(p)); }
};

class Canvas : public UiComponent {
public:
    Canvas();
    ~Canvas() override;
    void OnEnable() override;
    void OnDisable() override;
    UiKind Kind() const override { return UiKind::Canvas; }
    Vector2 referenceResolution{640.0f, 960.0f};
    int sortingOrder = 0;

    // Pixels per canvas unit at the current screen size.
    float ScaleFactor() const;
    // Pixels per reference pixel on a screen of this size: what the canvas and the ball's
    // reading of the pointer share.
    static float UiScale(float width, float height, Vector2 reference = {640.0f, 960.0f});
    // The canvas's size in canvas units.
    Vector2 Size() const;
    UiPlacement RootPlacement() const;
    // A canvas under another canvas is an ordinary element of the outer one.
    bool IsRootCanvas() const;

    // Paints the canvas; from a cover on (`fromChild`, what CoverChild found), only that child
    // and the ones after it, as the rest cannot show.
    void Draw(UiPainter& painter, int fromChild = -1) const;
    // The last of the canvas's direct children that paints the whole screen with a plain
    // opaque colour (a loading screen), by its index; -1 for none. While it shows, the canvas's
    // own graphics, the children before it, the canvases under this one and the world cannot.
    int CoverChild() const;
    // Whether one of the canvas's direct children paints the whole screen with an opaque
    // picture (a menu's backdrop): the world behind the canvas cannot show. A plain cover is a
    // loading screen, under which the world keeps drawing so it is ready when the cover goes.
    bool HidesWorld() const;
    // Appends every raycast target of this canvas in draw order.
    void CollectTargets(std::vector<UiTarget>& out) const;

    // The painter every canvas and GUI label draws through; null headless.
    static void SetPainter(UiPainter* painter);
    static UiPainter* Painter();
    // The active root canvases of the loaded scenes, in draw order.
    static std::vector<Canvas*> RootCanvases();
    // The same into `out`, which keeps its room between calls.
    static void RootCanvases(std::vector<Canvas*>& out);

private:
    // The last direct child that paints the whole screen opaque: with a plain colour, or with
    // `picture`, an opaque picture; -1 for none.
    int LastChildPaintingWholeScreen(bool picture) const;
    // Each element's graphics during a walk; kept so a draw or a press does not grow a fresh one.
    mutable std::vector<const Graphic*> walkScratch_;
};

}  // namespace engine
