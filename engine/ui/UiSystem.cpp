/*
 * Turns queued input events into presses, drags, clicks and wheel scrolls on UI objects, and
 * paints the canvases back to front. Input handling rests on Raycast, which finds the topmost
 * target, and FindHandler, which climbs from it to the component that reacts. A Pointer carries
 * one press from PointerDown through PointerMove to PointerUp; real input uses primary_, while
 * scripted clicks run the same three steps on a temporary one. The roots_ and targets_ lists are
 * scratch buffers refilled by the queries that use them, so their contents don't outlast the next
 * such call.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {


// The nearest component of type T at or above `o` that can take input now.
template <class T>
T* FindHandler(GameObject& o) {
    // A disabled or dying component doesn't end the climb: the search goes on to its parents, so a
    // press on a disabled inner button can reach an enabled one above it.
    for (GameObject* p = &o; p; p = p->Parent())
        for (const auto& c : p->Components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsActiveAndEnabled() && !t->IsDestroyPending()) return t;
    return nullptr;
}

bool IsSelfOrAncestor(const GameObject& maybeAncestor, const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->Parent())
        if (p == &maybeAncestor) return true;
    return false;
}

}  // namespace

// Needs a non-null graphic, which a default-constructed hit lacks; Raycast fills it in.
GameObject& UiHit::Object() const {
    return graphic->GetGameObject();
}

UiSystem::UiSystem(Engine& engine) : engine_(&engine) {
    if (engine.Get<UiSystem>()) Log::Warning("A second UI system replaces the first");
    engine.Provide<UiSystem>(this);
    engine.AddSystem(this);
}

UiSystem::~UiSystem() {
    // The engine may be destroyed before this system, and then there is nothing left to unregister
    // from.
    if (!Engine::IsAlive(engine_)) return;
    engine_->RemoveSystem(this);
    // A later UI system may have taken the slot; clearing it then would unhook the live one.
    if (engine_->Get<UiSystem>() == this) engine_->Provide<UiSystem>(nullptr);
}

UiSystem* UiSystem::CurrentOrNull() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Get<UiSystem>() : nullptr;
}

void UiSystem::PollInput() {
    const InputSystem* input = InputSystem::CurrentOrNull();
    // Each frame's events once, even if this system polls before the input system has.
    if (!input || input->FrameSerial() == inputSerial_) return;
    inputSerial_ = input->FrameSerial();
    for (const InputEvent& e : input->FrameEvents()) {
        switch (e.type) {
            case InputEventType::PointerDown:
                if (e.button == 0) PointerDown(primary_, e.position);
                // Kept up to date event by event, so a wheel event later in the same frame scrolls
                // what lies under the newest position.
                hover_ = e.position;
                break;
            case InputEventType::PointerMove:
                PointerMove(primary_, e.position);
                hover_ = e.position;
                break;
            case InputEventType::PointerUp:
                if (e.button == 0) PointerUp(primary_, e.position, e.cancelled);
                hover_ = e.position;
                break;
            case InputEventType::Wheel:
                Wheel(hover_, e.wheel);
                break;
            default:
                break;
        }
    }
}

void UiSystem::EndRender() {
    if (drawInEndRender) Draw();
}

void UiSystem::SceneUnloading(Scene&) {
    // What the pointer pressed belongs to the old scene; the press ends with it.
    if (Selectable* s = primary_.press.Get()) s->SetPressed(false);
    primary_ = {};
}

void UiSystem::Draw() {
    if (UiPainter* painter = Canvas::Painter()) {
        Canvas::RootCanvases(roots_);
        // Under a full-screen cover nothing else shows: on its first frame, painting starts at
        // the topmost cover.
        std::size_t first = 0;
        // The child index of the cover within its canvas, or -1 for drawing a canvas whole. With
        // three roots and a cover at child 2 of root 1, root 0 is skipped, root 1 draws from child
        // 2 and root 2 draws whole.
        int fromChild = -1;
        if (SkipUnderCover())
            for (std::size_t i = roots_.size(); i-- > 0;)
                if ((fromChild = roots_[i]->CoverChild()) >= 0) {
                    first = i;
                    break;
                }
        for (std::size_t i = first; i < roots_.size(); ++i) roots_[i]->Draw(*painter, i == first ? fromChild : -1);
        for (const GuiLabelCall& l : labels_)
            painter->DrawText(l.screenRect, l.text, l.fontSize, l.color, TextAnchor::UpperLeft);
    }
    // Done even without a painter, so the queue can't grow from frame to frame.
    lastLabels_.swap(labels_);
    labels_.clear();
}

bool UiSystem::ScreenCovered() const {
    Canvas::RootCanvases(roots_);
    for (const Canvas* c : roots_)
        if (c->CoverChild() >= 0) return true;
    return false;
}

bool UiSystem::WorldHidden() const {
    Canvas::RootCanvases(roots_);
    for (const Canvas* c : roots_)
        if (c->HidesWorld()) return true;
    return false;
}

bool UiSystem::SkipUnderCover() {
    const long long frame = static_cast<long long>(engine_->GetClock().frameCount);
    if (frame != coverFrame_) {
        const bool covered = ScreenCovered();
        // True only when the previous frame wasn't known to be covered. A cover seen on frames 10
        // and 11 gives true, then false; if frame 11 never asked, frame 12 counts as a first frame
        // again.
        skipUnderCover_ = covered && !(coveredBefore_ && coverFrame_ == frame - 1);
        coveredBefore_ = covered;
        coverFrame_ = frame;
    }
    return skipUnderCover_;
}

void UiSystem::QueueGuiLabel(GuiLabelCall label) {
    labels_.push_back(std::move(label));
}

std::optional<UiHit> UiSystem::Raycast(Vector2 p) const {
    targets_.clear();
    Canvas::RootCanvases(roots_);
    for (Canvas* c : roots_) c->CollectTargets(targets_);
    // Targets are collected in draw order, so searching from the back meets the topmost first.
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
        if (it->Contains(p)) return UiHit{it->graphic, it->rect, it->interactable};
    return std::nullopt;
}

void UiSystem::PointerDown(Pointer& ptr, Vector2 at) {
    // A second press without a release between must not leave the earlier selectable shown as
    // held.
    if (Selectable* old = ptr.press.Get()) old->SetPressed(false);
    ptr = {};
    ptr.down = true;
    ptr.pressPosition = at;
    const auto hit = Raycast(at);
    ptr.overUi = hit.has_value();
    // Under a non-interactable group the element still stops the pointer, but nothing acts.
    if (!hit || !hit->interactable) return;
    if (Selectable* s = FindHandler<Selectable>(hit->Object()); s && s->IsInteractable()) {
        ptr.press = s;
        s->SetPressed(true);
    }
    // Both handlers may be set, as for a button inside a scroll view; movement decides later which
    // one gets the gesture.
    if (ScrollRect* sr = FindHandler<ScrollRect>(hit->Object()); sr && sr->IsActive()) {
        ptr.drag = sr;
        sr->PointerPressed();
    }
}

void UiSystem::PointerMove(Pointer& ptr, Vector2 at) {
    if (!ptr.down) return;
    ScrollRect* sr = ptr.drag.Get();
    if (!sr) return;
    // The distance is measured from the press, not the last event: with a threshold of 10, going
    // from (100, 100) to (106, 108) is exactly 10 and starts the drag.
    if (!ptr.dragging && Vector2::Distance(at, ptr.pressPosition) >= dragThresholdPixels) {
        ptr.dragging = true;
        // A press that becomes a drag no longer clicks.
        if (Selectable* s = ptr.press.Get()) s->SetPressed(false);
        ptr.press.Reset();
        // Starting from the press point lets the Drag below include the distance covered before
        // the threshold was met.
        sr->BeginDrag(ptr.pressPosition);
    }
    if (ptr.dragging) sr->Drag(at);
}

bool UiSystem::PointerUp(Pointer& ptr, Vector2 at, bool cancelled) {
    if (!ptr.down) return false;
    // Applies the release position first, so a release far from the press over a scroll view ends
    // as a drag, not a click.
    PointerMove(ptr, at);
    bool clicked = false;
    if (ptr.dragging) {
        if (ScrollRect* sr = ptr.drag.Get()) sr->EndDrag();
    } else if (Selectable* s = ptr.press.Get()) {
        s->SetPressed(false);
        const auto hit = cancelled ? std::nullopt : Raycast(at);
        // The release must resolve to the same selectable; sliding off it cancels the click, while
        // moving between its child graphics doesn't.
        if (hit && hit->interactable && FindHandler<Selectable>(hit->Object()) == s) clicked = s->Press();
    }
    // Outlives the release, so IsPointerOverUi still answers for the last press.
    const bool overUi = ptr.overUi;
    ptr = {};
    ptr.overUi = overUi;
    return clicked;
}

void UiSystem::Wheel(Vector2 at, Vector2 notches) {
    const auto hit = Raycast(at);
    if (!hit || !hit->interactable) return;
    if (ScrollRect* sr = FindHandler<ScrollRect>(hit->Object())) sr->ScrollWheel(notches);
}

// Uses its own Pointer, leaving a real press in primary_ undisturbed.
bool UiSystem::ClickAt(Vector2 screenPoint) {
    Pointer ptr;
    PointerDown(ptr, screenPoint);
    return PointerUp(ptr, screenPoint);
}

std::optional<Rect> UiSystem::ScreenRectOf(std::string_view path) const {
    GameObject* o = GameObject::Find(path);
    if (!o || !o->ActiveInHierarchy()) return std::nullopt;
    return PlacementOf(*o).ScreenRect();
}

bool UiSystem::ClickPath(std::string_view path) {
    const std::string name(path);
    GameObject* o = GameObject::Find(path);
    FAIL_IF_V(!o, false, Warning, "ClickPath: no active object at '" + name + "'");
    FAIL_IF_V(!o->ActiveInHierarchy(), false, Warning, "ClickPath: '" + name + "' is not active");
    const Vector2 centre = PlacementOf(*o).ScreenRect().Center();
    // A player cannot press what lies off the window, so neither can a test.
    const Rect screen{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    FAIL_IF_V(!screen.Contains(centre), false, Warning,
              "ClickPath: the centre of '" + name + "' is off the screen, at " + ToString(centre));
    const auto hit = Raycast(centre);
    FAIL_IF_V(!hit, false, Warning, "ClickPath: nothing at the centre of '" + name + "' takes the pointer");
    Selectable* s = FindHandler<Selectable>(hit->Object());
    // The button must be the named object or lie below it. Naming a label inside a button
    // therefore fails, even though a press there would click the button.
    if (s && !IsSelfOrAncestor(s->GetGameObject(), *o)) s = nullptr;
    // Reports a cover only when the hit lies outside the named object's subtree; a hit inside it
    // falls through to the next check.
    FAIL_IF_V(!s && !IsSelfOrAncestor(*o, hit->Object()), false, Warning,
              "ClickPath: '" + name + "' is covered by '" + hit->Object().GetTransform().Path() + "'");
    FAIL_IF_V(!s, false, Warning, "ClickPath: '" + name + "' has no active button or toggle");
    FAIL_IF_V(!hit->interactable || !s->IsInteractable(), false, Warning,
              "ClickPath: '" + name + "' is not interactable");
    return ClickAt(centre);
}

}  // namespace engine
