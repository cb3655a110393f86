#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {


// What an object inherits from the objects above it while the canvas is walked.
struct WalkState {
    UiPlacement place;
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;
};

// The UI components of one object, found in one pass over its components.
struct Node {
    const RectTransform* layout = nullptr;
    const CanvasGroup* group = nullptr;
    bool masks = false;
    const Selectable* selectable = nullptr;
    std::vector<const Graphic*>* graphics = nullptr;  // enabled ones, in component order
};

WalkState Enter(const Node& n, const WalkState& parent, bool isRoot) {
    WalkState s = parent;
    if (!isRoot && n.layout) s.place = n.layout->Place(parent.place);
    if (const CanvasGroup* g = n.group) {
        const float a = Mathf::Clamp01(g->alpha);
        if (g->ignoreParentGroups) {
            s.alpha = a;
            s.interactable = g->interactable;
            s.blocksRaycasts = g->blocksRaycasts;
        } else {
            s.alpha *= a;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
        }
    }
    return s;
}

// Visits the active objects of a canvas in draw order. `visit(node, state)` runs before the
// children; `clip(rect)` / `unclip()` bracket the children of a mask. The node's graphics list
// is scratch space, reused once the visit has returned.
// The UI components of `o`, its enabled graphics into `scratch`.
Node Collect(const GameObject& o, std::vector<const Graphic*>& scratch) {
    Node n;
    scratch.clear();
    n.graphics = &scratch;
    for (const auto& c : o.Components()) {
        const auto* u = dynamic_cast<const UiComponent*>(c.get());
        if (!u || !u->IsEnabled() || u->IsDestroyPending()) continue;
        switch (u->Kind()) {
            case UiKind::Layout:
                if (!n.layout) n.layout = static_cast<const RectTransform*>(u);
                break;
            case UiKind::Group:
                if (!n.group) n.group = static_cast<const CanvasGroup*>(u);
                break;
            case UiKind::Mask:
                n.masks = true;
                break;
            case UiKind::Selectable:
                if (!n.selectable) n.selectable = static_cast<const Selectable*>(u);
                break;
            case UiKind::Graphic:
                scratch.push_back(static_cast<const Graphic*>(u));
                break;
            default:
                break;
        }
    }
    return n;
}

template <class Visit, class Clip, class Unclip>
void Walk(const GameObject& o, const WalkState& parent, bool isRoot, std::vector<const Graphic*>& scratch, Visit& visit,
          Clip& clip, Unclip& unclip) {
    if (!o.ActiveSelf()) return;
    const Node n = Collect(o, scratch);
    WalkState s = Enter(n, parent, isRoot);
    visit(n, s);
    if (n.masks) {
        const Rect r = s.place.ScreenRect();
        s.clip = s.clipped ? IntersectRects(s.clip, r) : r;
        s.clipped = true;
        clip(s.clip);
    }
    for (int i = 0; i < o.ChildCount(); ++i) Walk(*o.GetChild(i), s, false, scratch, visit, clip, unclip);
    if (n.masks) unclip();
}

// A plain rectangle of a fully opaque colour over every pixel of the screen, unrotated and
// unclipped: nothing drawn before it shows through. A rectangle whose edges fall a hair inside
// the screen is no cover, so rounding never leaves a seam of the world showing.
// With `picture`, a picture whose whole image is painted opaque instead (a backdrop).
bool PaintsWholeScreen(const Graphic& g, const Node& n, const WalkState& s, bool picture = false) {
    const auto* image = dynamic_cast<const UiImage*>(&g);
    if (!image || (image->material && image->material->effect != UiEffect::None)) return false;
    if (picture ? !(image->sprite && image->sprite->image && image->sprite->image->Opaque()) : image->sprite != nullptr)
        return false;
    if (s.clipped || s.place.rotation != 0.0f || g.DrawColor(s.alpha, n.selectable).a < 1.0f) return false;
    const Rect r = s.place.ScreenRect();
    return r.x <= 0.0f && r.y <= 0.0f && r.x + r.width >= static_cast<float>(Screen::Width()) &&
           r.y + r.height >= static_cast<float>(Screen::Height());
}

}  // namespace

float Canvas::ScaleFactor() const {
    return UiScale(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()), referenceResolution);
}

// The smaller side decides: the whole reference screen fits at every aspect, so a landscape
// window never pushes a panel off the top and a tall phone never off the sides.
float Canvas::UiScale(float width, float height, Vector2 reference) {
    if (!(reference.x > 0) || !(reference.y > 0) || !(width > 0) || !(height > 0)) return 1.0f;
    return std::min(width / reference.x, height / reference.y);
}

Vector2 Canvas::Size() const {
    const float f = ScaleFactor();
    return {static_cast<float>(Screen::Width()) / f, static_cast<float>(Screen::Height()) / f};
}

UiPlacement Canvas::RootPlacement() const {
    UiPlacement p;
    const float f = ScaleFactor();
    p.frame.scale = {f, f};
    const Vector2 size = Size();
    p.localRect = {0, 0, size.x, size.y};
    return p;
}

bool Canvas::IsRootCanvas() const {
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Draw(UiPainter& painter, int fromChild) const {
    WalkState root;
    root.place = RootPlacement();
    auto visit = [&](const Node& n, const WalkState& s) {
        for (const Graphic* g : *n.graphics) g->Paint(painter, s.place, g->DrawColor(s.alpha, n.selectable));
    };
    auto clip = [&](const Rect& r) { painter.PushClip(r); };
    auto unclip = [&] { painter.PopClip(); };
    const GameObject& o = GetGameObject();
    if (fromChild < 0) {
        Walk(o, root, true, walkScratch_, visit, clip, unclip);
        return;
    }
    // Under a cover (CoverChild) the canvas's own graphics and the children before it cannot
    // show: only the cover and what comes after it are painted. A covering canvas has no mask
    // of its own, so nothing is clipped here.
    const WalkState s = Enter(Collect(o, walkScratch_), root, true);
    for (int i = fromChild; i < o.ChildCount(); ++i) Walk(*o.GetChild(i), s, false, walkScratch_, visit, clip, unclip);
}

int Canvas::CoverChild() const { return LastChildPaintingWholeScreen(false); }

bool Canvas::HidesWorld() const { return LastChildPaintingWholeScreen(true) >= 0; }

int Canvas::LastChildPaintingWholeScreen(bool picture) const {
    const GameObject& o = GetGameObject();
    WalkState root;
    root.place = RootPlacement();
    const Node n = Collect(o, walkScratch_);
    if (n.masks) return -1;
    const WalkState s = Enter(n, root, true);
    for (int i = o.ChildCount() - 1; i >= 0; --i) {
        const GameObject& child = *o.GetChild(i);
        if (!child.ActiveSelf()) continue;
        const Node c = Collect(child, walkScratch_);
        const WalkState cs = Enter(c, s, false);
        for (const Graphic* g : *c.graphics)
            if (PaintsWholeScreen(*g, c, cs, picture)) return i;
    }
    return -1;
}

void Canvas::CollectTargets(std::vector<UiTarget>& out) const {
    WalkState root;
    root.place = RootPlacement();
    auto visit = [&](const Node& n, const WalkState& s) {
        if (!s.blocksRaycasts) return;
        for (const Graphic* g : *n.graphics)
            if (g->raycastTarget)
                out.push_back({const_cast<Graphic*>(g), s.place.ScreenRect(), s.clipped, s.clip, s.interactable});
    };
    auto clip = [](const Rect&) {};
    auto unclip = [] {};
    Walk(GetGameObject(), root, true, walkScratch_, visit, clip, unclip);
}

// The painter is the current engine's: its window's, or none headless.
void Canvas::SetPainter(UiPainter* painter) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->Provide<UiPainter>(painter);
}
UiPainter* Canvas::Painter() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Get<UiPainter>() : nullptr;
}

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

// The UI system draws and hit-tests the canvases enabled in its engine.
void Canvas::OnEnable() { Engine::Current().Join(*this); }
void Canvas::OnDisable() { Engine::Current().Leave(*this); }

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    RootCanvases(out);
    return out;
}

void Canvas::RootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    for (Canvas* c : engine->Enabled<Canvas>()) {
        if (!c->IsActiveAndEnabled() || c->IsDestroyPending()) continue;
        if (c->GetGameObject().IsDestroyPending() || !c->IsRootCanvas()) continue;
        // Kept in order as they come, equal orders as registered: a stable sort of a handful
        // without the buffer std::stable_sort takes from the heap.
        auto at = out.end();
        while (at != out.begin() && (*(at - 1))->sortingOrder > c->sortingOrder) --at;
        out.insert(at, c);
    }
}

}  // namespace engine
