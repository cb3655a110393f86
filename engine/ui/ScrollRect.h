#pragma once
// A scroll view: dragging moves its content inside the viewport; released, the content glides
// on with its velocity, which decays by `decelerationRate` per second (the fraction of speed
// left after one second), and an elastic view springs back when pulled past its ends. The
// mouse wheel moves it by `scrollSensitivity` canvas units per notch. All movement runs on
// real time, so menus scroll while the game is paused.
//
// Positions and velocities are in the content's parent's units (canvas units under an
// unscaled viewport), the velocity per second. The normalised position is 0 with the content's
// left (bottom) end at the viewport's and 1 with its right (top) end at the viewport's.
//
// Listeners hear when a drag begins and ends, when the wheel scrolls it, and when the position
// changes (once per frame at most, after the frame's updates); by operation name on a
// component (value changes pass the normalised position along the scroll axis as a float) or
// as code callbacks.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponent.h"

namespace engine {

enum class ScrollMovement { Unrestricted, Elastic, Clamped };
enum class ScrollEvent { BeginDrag, EndDrag, Scroll, ValueChanged };

class ScrollRect : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Scroll; }
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // none: its own rectangle
    bool horizontal = true;
    bool vertical = false;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f;  // seconds to spring back, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 30.0f;
    // A strip that steps a card at a time: the focus system's left and right call this with
    // -1 or +1 while the strip has the keyboard focus. Unset: the view takes no focus.
    std::function<void(int)> focusStep;

    Vector2 Velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }

    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y);

    void AddListener(ScrollEvent event, Component& target, std::string operation);
    void AddListener(ScrollEvent event, std::function<void(ScrollRect&)> callback);

    // --- pointer input, from the UI system (screen pixels) ---
    // A press on it stops any glide, as a finger on a moving list does.
    void PointerPressed();
    void BeginDrag(Vector2 screenPoint);
    void Drag(Vector2 screenPoint);
    void EndDrag();
    void ScrollWheel(Vector2 notches);
    // Enabled, active, with content.
    bool IsActive() const;

    void OnLateUpdate() override;
    void OnDisable() override;

private:
    struct Listener {
        ScrollEvent event;
        Handle<Component> target;
        std::string operation;
        std::function<void(ScrollRect&)> callback;
    };
    struct Bounds {
        Vector2 min, max;
        Vector2 Size() const { return max - min; }
    };
    RectTransform* View() const;
    UiFrame ContentParentFrame() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentPosition(Vector2 p);
    void Notify(ScrollEvent event);

    std::vector<Listener> listeners_;
    Vector2 velocity_{};
    bool dragging_ = false;
    Vector2 pointerStartLocal_{};
    Vector2 contentStart_{};
    Vector2 previousPosition_{};
    bool havePrevious_ = false;
    Vector2 notifiedPosition_{};
    bool haveNotified_ = false;
};

}  // namespace engine
