#pragma once
// Keyboard (and gamepad) focus for every screen. The focusable elements are the buttons and
// toggles a player could press now, and the strips (scroll views that step a card at a time,
// ScrollRect::focusStep): each one active, interactable, on the screen and not covered at its
// centre, so the focus only ever reaches what the topmost panel shows.
//
// Tab and Shift+Tab walk them in reading order (rows from the top, left to right in a row);
// the arrows move to the nearest element that way; on a strip left and right step its cards.
// Return or Space presses the focused button as a click does (its handlers play the click and
// wait its length). A ring around the focused element shows where the focus is; moving or
// pressing the mouse hides it and the next key shows it again, on the element it was on.
// The first key after the ring was hidden only shows it, so a player sees where a press lands.
// While the ring shows, a panel that opens or closes hands the focus to the first element of
// what is on top.
//
// A pad's D-pad, left stick and A arrive as these keys (InputSystem.h).
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiPainter.h"

namespace engine {

class Selectable;
class ScrollRect;

class FocusSystem : public EngineSystem {
public:
    // Registers itself on the engine; create it after the UI system.
    explicit FocusSystem(Engine& engine = Engine::Current());
    ~FocusSystem() override;
    FocusSystem(const FocusSystem&) = delete;
    FocusSystem& operator=(const FocusSystem&) = delete;

    static FocusSystem* CurrentOrNull();

    // Just before the UI: render passes end in reverse order, so the ring lies over the canvases.
    SystemOrder Order() const override { return static_cast<SystemOrder>(static_cast<int>(SystemOrder::Ui) - 1); }
    void PollInput() override;
    void EndRender() override;
    void SceneUnloading(Scene& scene) override;

    // The ring: its colour and its width in reference pixels.
    Color ringColor{1.0f, 0.84f, 0.2f, 1.0f};
    float ringWidth = 5.0f;

    // The focused element, null with none (or when it can no longer take the focus).
    GameObject* Focused() const;
    bool RingShown() const { return ringShown_ && Focused(); }
    // Gives the focus to `element` (a dialog's default button, say): Return presses it even
    // before a key has shown the ring. False when it cannot take the focus now.
    bool SetFocus(GameObject& element);
    // What can take the focus now, in reading order.
    std::vector<GameObject*> FocusOrder() const;

private:
    struct Candidate {
        GameObject* object = nullptr;
        Selectable* button = nullptr;
        ScrollRect* strip = nullptr;
        Rect rect;
    };
    void Collect(std::vector<Candidate>& out) const;
    std::optional<Candidate> Current() const;
    const Candidate* Find(const std::vector<Candidate>& list, const GameObject* o) const;
    void Move(std::vector<Candidate>& list, Vector2 direction);
    void Step(std::vector<Candidate>& list, int by);
    void Activate(const Candidate& c);
    void Refocus();
    static constexpr long long kRefocusWait = 10;

    Engine* engine_;
    Handle<GameObject> focus_;
    bool ringShown_ = false;
    // Set by SetFocus: the focus was given, not found by a key, so Return may press it unseen.
    bool given_ = false;
    long long nextRefocus_ = 0;
    mutable std::vector<Candidate> candidates_;
    mutable std::vector<UiTarget> targets_;
    mutable std::vector<Canvas*> roots_;
};

}  // namespace engine
