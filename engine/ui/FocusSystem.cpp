#include "engine/ui/FocusSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

constexpr KeyCode kLeftShift = 0x400000E1;
constexpr KeyCode kRightShift = 0x400000E5;

// What a press at a graphic would reach: the nearest button or toggle at or above it, else the
// nearest strip.
struct Handler {
    Selectable* button = nullptr;
    ScrollRect* strip = nullptr;
    GameObject* Object() const {
        if (button) return &button->GetGameObject();
        return strip ? &strip->GetGameObject() : nullptr;
    }
};

// A strip gliding to a product takes no pointer input meanwhile (its view and group are
// switched off), but it keeps the focus and takes the next step.
Handler HandlerOf(GameObject& o) {
    for (GameObject* p = &o; p; p = p->Parent())
        for (const auto& c : p->Components()) {
            if (c->IsDestroyPending() || !p->ActiveInHierarchy()) continue;
            if (auto* r = dynamic_cast<ScrollRect*>(c.get()); r && r->focusStep) return {nullptr, r};
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* s = dynamic_cast<Selectable*>(c.get())) return {s, nullptr};
        }
    return {};
}

}  // namespace

FocusSystem::FocusSystem(Engine& engine) : engine_(&engine) {
    if (engine.Get<FocusSystem>()) Log::Warning("A second focus system replaces the first");
    engine.Provide<FocusSystem>(this);
    engine.AddSystem(this);
}

FocusSystem::~FocusSystem() {
    if (!Engine::IsAlive(engine_)) return;
    engine_->RemoveSystem(this);
    if (engine_->Get<FocusSystem>() == this) engine_->Provide<FocusSystem>(nullptr);
}

FocusSystem* FocusSystem::CurrentOrNull() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Get<FocusSystem>() : nullptr;
}

void FocusSystem::SceneUnloading(Scene&) {
    focus_.Reset();
    given_ = false;
}

// Every element a press could reach now, found from the canvases' raycast targets: an element
// counts when the topmost target at its centre leads to it, so a covered or off-screen one
// does not.
void FocusSystem::Collect(std::vector<Candidate>& out) const {
    out.clear();
    UiSystem* ui = UiSystem::CurrentOrNull();
    if (!ui) return;
    std::vector<UiTarget>& targets = targets_;
    targets.clear();
    Canvas::RootCanvases(roots_);
    for (Canvas* c : roots_) c->CollectTargets(targets);
    const Rect screen{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    for (const UiTarget& t : targets) {
        if (!t.graphic) continue;
        const Handler h = HandlerOf(t.graphic->GetGameObject());
        GameObject* o = h.Object();
        if (!o || std::any_of(out.begin(), out.end(), [o](const Candidate& c) { return c.object == o; })) continue;
        if (h.button && (!t.interactable || !h.button->IsInteractable())) continue;
        const Rect rect = PlacementOf(*o).ScreenRect();
        const Vector2 centre = rect.Center();
        if (!screen.Contains(centre)) continue;
        const auto hit = ui->Raycast(centre);
        if (!hit || (h.button && !hit->interactable) || HandlerOf(hit->Object()).Object() != o) continue;
        out.push_back({o, h.button, h.strip, rect});
    }
    // Reading order: rows from the top (centres within half the smaller height share a row),
    // left to right within a row.
    std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        const float tolerance = 0.5f * std::min(a.rect.height, b.rect.height);
        const float ay = a.rect.Center().y, by = b.rect.Center().y;
        if (std::fabs(ay - by) > tolerance) return ay > by;
        return a.rect.Center().x < b.rect.Center().x;
    });
}

const FocusSystem::Candidate* FocusSystem::Find(const std::vector<Candidate>& list, const GameObject* o) const {
    for (const Candidate& c : list)
        if (c.object == o) return &c;
    return nullptr;
}

// The focused element as a candidate, tested on its own: one raycast rather than a search.
std::optional<FocusSystem::Candidate> FocusSystem::Current() const {
    GameObject* o = focus_.Get();
    UiSystem* ui = UiSystem::CurrentOrNull();
    if (!o || !ui || !o->ActiveInHierarchy()) return std::nullopt;
    const Handler h = HandlerOf(*o);
    if (h.Object() != o || (h.button && !h.button->IsInteractable())) return std::nullopt;
    const Rect rect = PlacementOf(*o).ScreenRect();
    const Vector2 centre = rect.Center();
    const Rect screen{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    if (!screen.Contains(centre)) return std::nullopt;
    const auto hit = ui->Raycast(centre);
    if (!hit || (h.button && !hit->interactable) || HandlerOf(hit->Object()).Object() != o) return std::nullopt;
    return Candidate{o, h.button, h.strip, rect};
}

GameObject* FocusSystem::Focused() const {
    return Current() ? focus_.Get() : nullptr;
}

bool FocusSystem::SetFocus(GameObject& element) {
    Collect(candidates_);
    if (!Find(candidates_, &element)) return false;
    focus_ = &element;
    given_ = true;
    return true;
}

std::vector<GameObject*> FocusSystem::FocusOrder() const {
    Collect(candidates_);
    std::vector<GameObject*> order;
    for (const Candidate& c : candidates_) order.push_back(c.object);
    return order;
}

// The nearest element whose centre lies that way, a sideways offset counting double, so the
// focus moves along a row or a column before it jumps across.
void FocusSystem::Move(std::vector<Candidate>& list, Vector2 d) {
    const Candidate* from = Find(list, focus_.Get());
    if (!from) return;
    const Vector2 c = from->rect.Center();
    const Candidate* best = nullptr;
    float bestScore = 0.0f;
    for (const Candidate& o : list) {
        if (&o == from) continue;
        const Vector2 v = o.rect.Center() - c;
        const float along = v.x * d.x + v.y * d.y;
        if (along <= 1.0f) continue;
        const float across = std::fabs(v.x * d.y - v.y * d.x);
        const float score = along + 2.0f * across;
        if (!best || score < bestScore) best = &o, bestScore = score;
    }
    if (best) focus_ = best->object;
}

void FocusSystem::Step(std::vector<Candidate>& list, int by) {
    if (list.empty()) return;
    const Candidate* from = Find(list, focus_.Get());
    const int n = static_cast<int>(list.size());
    const int at = from ? static_cast<int>(from - list.data()) : (by > 0 ? -1 : 0);
    focus_ = list[static_cast<std::size_t>(((at + by) % n + n) % n)].object;
}

void FocusSystem::Activate(const Candidate& c) {
    if (c.button) c.button->Press();
}

// Played with keys, a focus that went (its panel closed, another opened over it) passes to the
// first element of what is on top now, so the ring is there before the next key. With nothing
// to focus the search waits a few frames before it looks again.
void FocusSystem::Refocus() {
    if (Current()) return;
    const long long frame = engine_->GetClock().frameCount;
    if (frame < nextRefocus_) return;
    Collect(candidates_);
    given_ = false;
    if (candidates_.empty()) {
        focus_.Reset();
        nextRefocus_ = frame + kRefocusWait;
        return;
    }
    focus_ = candidates_.front().object;
}

void FocusSystem::PollInput() {
    const InputSystem* input = InputSystem::CurrentOrNull();
    if (!input) return;
    for (const InputEvent& e : input->FrameEvents())
        if (e.type == InputEventType::PointerMove || e.type == InputEventType::PointerDown) {
            ringShown_ = false;
            given_ = false;
        }
    // Any key (a pad's buttons too) shows the ring again.
    const bool wasShown = ringShown_;
    bool padPressed = false;
    for (int b = 0; b < kPadButtons; ++b) padPressed = padPressed || input->PadButtonDown(static_cast<PadButton>(b));
    if (input->AnyKeyDown() || padPressed) ringShown_ = true;

    const bool tab = input->KeyDown(Key::Tab);
    const bool back = tab && (input->KeyHeld(kLeftShift) || input->KeyHeld(kRightShift));
    Vector2 d{};
    if (input->KeyDown(Key::Up)) d = {0, 1};
    else if (input->KeyDown(Key::Down)) d = {0, -1};
    else if (input->KeyDown(Key::Left)) d = {-1, 0};
    else if (input->KeyDown(Key::Right)) d = {1, 0};
    const bool press = input->KeyDown(Key::Return) || input->KeyDown(Key::Space);
    const bool moved = tab || d.x != 0.0f || d.y != 0.0f;
    if (!moved && !press) {
        if (ringShown_) Refocus();
        return;
    }

    Collect(candidates_);
    std::vector<Candidate>& list = candidates_;
    const Candidate* current = Find(list, focus_.Get());
    if (!current) {
        focus_.Reset();
        given_ = false;
    }
    // A key after the ring was hidden (or with nothing focused) shows where the focus is first.
    if (!wasShown || !current) {
        if (press && current && given_) {
            Activate(*current);
            return;
        }
        if (!current && !list.empty()) focus_ = list.front().object;
        return;
    }
    if (press) {
        Activate(*current);
        return;
    }
    given_ = false;
    if (tab) {
        Step(list, back ? -1 : 1);
    } else if (current->strip && d.y == 0.0f) {
        current->strip->focusStep(d.x > 0.0f ? 1 : -1);
    } else {
        Move(list, d);
    }
}

void FocusSystem::EndRender() {
    UiPainter* painter = Canvas::Painter();
    if (!painter || !ringShown_) return;
    const std::optional<Candidate> c = Current();
    if (!c) return;
    const float scale = Canvas::UiScale(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    const float w = std::max(2.0f, ringWidth * scale);
    // Around the element, kept on the screen: a strip is wider than the window.
    const float sw = static_cast<float>(Screen::Width()), sh = static_cast<float>(Screen::Height());
    const float x0 = std::max(0.0f, c->rect.x - w), y0 = std::max(0.0f, c->rect.y - w);
    const float x1 = std::min(sw, c->rect.x + c->rect.width + w), y1 = std::min(sh, c->rect.y + c->rect.height + w);
    if (x1 - x0 < 2 * w || y1 - y0 < 2 * w) return;
    const Rect r{x0, y0, x1 - x0, y1 - y0};
    painter->DrawImage({r.x, r.y, r.width, w}, ringColor, nullptr);
    painter->DrawImage({r.x, r.y + r.height - w, r.width, w}, ringColor, nullptr);
    painter->DrawImage({r.x, r.y + w, w, r.height - 2 * w}, ringColor, nullptr);
    painter->DrawImage({r.x + r.width - w, r.y + w, w, r.height - 2 * w}, ringColor, nullptr);
}

}  // namespace engine
