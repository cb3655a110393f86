#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

UiPainter* currentPainter = nullptr;

// What an object inherits from the objects above it while the canvas is walked.
struct WalkState {
    UiPlacement place;
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;
};

WalkState Enter(const GameObject& o, const WalkState& parent, bool isRoot) {
    WalkState s = parent;
    if (!isRoot)
        if (const auto* rt = o.GetComponent<RectTransform>()) s.place = rt->Place(parent.place);
    if (const auto* g = o.GetComponent<CanvasGroup>(); g && g->IsEnabled()) {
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

// Visits the active objects of a canvas in draw order. `visit(object, state)` runs before the
// children; `clip(rect)` / `unclip()` bracket the children of a mask.
template <class Visit, class Clip, class Unclip>
void Walk(const GameObject& o, const WalkState& parent, bool isRoot, Visit& visit, Clip& clip, Unclip& unclip) {
    if (!o.ActiveSelf()) return;
    WalkState s = Enter(o, parent, isRoot);
    visit(o, s);
    const auto* mask = o.GetComponent<RectMask>();
    const bool masks = mask && mask->IsEnabled();
    if (masks) {
        const Rect r = s.place.ScreenRect();
        s.clip = s.clipped ? Intersect(s.clip, r) : r;
        s.clipped = true;
        clip(s.clip);
    }
    for (int i = 0; i < o.ChildCount(); ++i) Walk(*o.GetChild(i), s, false, visit, clip, unclip);
    if (masks) unclip();
}

}  // namespace

float Canvas::ScaleFactor() const {
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1.0f;
    const float byWidth = std::log(w / referenceResolution.x);
    const float byHeight = std::log(h / referenceResolution.y);
    return std::exp(Mathf::LerpUnclamped(byWidth, byHeight, Mathf::Clamp01(matchWidthOrHeight)));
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

void Canvas::Draw(UiPainter& painter) const {
    WalkState root;
    root.place = RootPlacement();
    auto visit = [&](const GameObject& o, const WalkState& s) {
        for (const auto& c : o.Components())
            if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->IsEnabled() && !g->IsDestroyPending())
                g->Paint(painter, s.place, s.alpha);
    };
    auto clip = [&](const Rect& r) { painter.PushClip(r); };
    auto unclip = [&] { painter.PopClip(); };
    Walk(GetGameObject(), root, true, visit, clip, unclip);
}

void Canvas::CollectTargets(std::vector<UiTarget>& out) const {
    WalkState root;
    root.place = RootPlacement();
    auto visit = [&](const GameObject& o, const WalkState& s) {
        if (!s.blocksRaycasts) return;
        for (const auto& c : o.Components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->IsEnabled() || g->IsDestroyPending() || !g->raycastTarget) continue;
            out.push_back({g, s.place.ScreenRect(), s.clipped, s.clip, s.interactable});
        }
    };
    auto clip = [](const Rect&) {};
    auto unclip = [] {};
    Walk(GetGameObject(), root, true, visit, clip, unclip);
}

void Canvas::SetPainter(UiPainter* painter) { currentPainter = painter; }
UiPainter* Canvas::Painter() { return currentPainter; }

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    GameObject::ForEachLoadedObject([&](GameObject& o) {
        if (!o.ActiveInHierarchy() || o.IsDestroyPending()) return;
        for (Canvas* c : o.GetComponents<Canvas>())
            if (c->IsEnabled() && c->IsRootCanvas()) out.push_back(c);
    });
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

}  // namespace engine
