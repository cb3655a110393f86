/*
 * Moves a content rectangle behind a view by drag, wheel or normalized position, and lets it glide
 * or spring back in OnLateUpdate. Bounds and drag distances are measured in the coordinates of the
 * content's parent, so they add directly to its anchored position. CalculateOffset tells how far
 * the content has left an end, and movementType decides what is done with that. Input moves the
 * content at once, but ValueChanged is raised only from OnLateUpdate, which compares the position
 * with the one last notified.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// How far content pulled `overStretch` past an end of a view of `viewSize` is drawn: less and
// less the further it is pulled, never more than the view itself.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // In a view of 100, a pull of 100 is drawn as about 35 and a pull of 1000 as about 85.
    return (1.0f - 1.0f / (std::fabs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overStretch);
}

// A critically damped spring towards `target` over about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps omega finite when the smoothing time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1, so a long frame settles the spring instead
    // of throwing it out.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (result > target)) {
        // The speed goes too, or it would carry the content past the end in the next frame.
        result = target;
        velocity = 0.0f;
    }
    return result;
}

float& Axis(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float Axis(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

}  // namespace

// The gate of the input calls. Past it `content` is there, which the bounds helpers below use
// without a check of their own.
bool ScrollRect::IsActive() const {
    return IsActiveAndEnabled() && !IsDestroyPending() && content.Get();
}

// Without a viewport the object's own rectangle is the view; null if it has none either.
RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

UiFrame ScrollRect::ContentParentFrame() const {
    const GameObject* parent = content->GetGameObject().Parent();
    return parent ? PlacementOf(*parent).frame : UiFrame{};
}

// Goes through screen pixels because the view need not be the content's parent.
ScrollRect::Bounds ScrollRect::ViewBounds() const {
    const RectTransform* view = View();
    const Rect screen = view ? view->ScreenRect() : Rect{};
    const Rect r = ContentParentFrame().ToLocal(screen);
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    const Rect r = ContentParentFrame().ToLocal(content->ScreenRect());
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

// The correction that brings the content, once moved by `delta`, back to the end it has left; zero
// while it covers the view. With a view of 0 to 100, content at 10 to 310 gives -10 and content at
// -250 to 50 gives 50.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == ScrollMovement::Unrestricted) return offset;
    const Bounds view = ViewBounds();
    const Bounds c = ContentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        float cMin = Axis(c.min, axis) + Axis(delta, axis);
        float cMax = Axis(c.max, axis) + Axis(delta, axis);
        const float viewSize = Axis(view.Size(), axis);
        // Content shorter than the view behaves as if it were as long, around its pivot.
        const float size = cMax - cMin;
        // The pivot decides where short content rests. Content at 20 to 80 in a view of 0 to 100
        // counts as 0 to 100 with a pivot of 0.5 and stays; with a pivot of 0 it counts as 20 to
        // 120 and goes back by 20.
        if (size < viewSize) {
            const float excess = viewSize - size;
            const float pivot = Axis(content->pivot, axis);
            cMin -= excess * pivot;
            cMax += excess * (1.0f - pivot);
        }
        // Now at least as long as the view, the content cannot fall short at both ends, so one
        // correction is enough.
        if (cMin > Axis(view.min, axis))
            Axis(offset, axis) = Axis(view.min, axis) - cMin;
        else if (cMax < Axis(view.max, axis))
            Axis(offset, axis) = Axis(view.max, axis) - cMax;
    }
    return offset;
}

// Callers may work out both axes; one that does not scroll keeps its old value here.
void ScrollRect::SetContentPosition(Vector2 p) {
    const Vector2 old = content->AnchoredPosition();
    if (!horizontal) p.x = old.x;
    if (!vertical) p.y = old.y;
    if (p != old) content->SetAnchoredPosition(p);
}

Vector2 ScrollRect::NormalizedPosition() const {
    if (!content.Get()) return {};
    const Bounds view = ViewBounds();
    const Bounds c = ContentBounds();
    Vector2 out{};
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = Axis(c.Size(), axis) - Axis(view.Size(), axis);
        const float past = Axis(view.min, axis) - Axis(c.min, axis);
        // Content of 300 in a view of 100 hides 200; with its low edge 50 before the view's, the
        // result is 0.25. Pulled past an end it leaves 0 to 1. Content that hides nothing gives
        // just 0 or 1.
        Axis(out, axis) = hidden > 0.0f ? past / hidden : (past > 0.0f ? 1.0f : 0.0f);
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
    FAIL_IF(!content.Get(), Warning, "ScrollRect '" + GetTransform().Path() + "' has no content to position");
    const Bounds view = ViewBounds();
    const Bounds c = ContentBounds();
    Vector2 p = content->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = Axis(c.Size(), axis) - Axis(view.Size(), axis);
        // The reverse of NormalizedPosition: 0.25 with 200 hidden puts the low edge 50 before the
        // view's. The content then moves by the difference from its present edge, so its anchors
        // need not be known.
        const float wantMin = Axis(view.min, axis) - Axis(n, axis) * hidden;
        Axis(p, axis) += wantMin - Axis(c.min, axis);
    }
    SetContentPosition(p);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    SetNormalizedPosition({x, NormalizedPosition().y});
}
void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({NormalizedPosition().x, y});
}

void ScrollRect::AddListener(ScrollEvent event, Component& target, std::string operation) {
    listeners_.push_back({event, Handle<Component>(target), std::move(operation), {}});
}

void ScrollRect::AddListener(ScrollEvent event, std::function<void(ScrollRect&)> callback) {
    listeners_.push_back({event, {}, {}, std::move(callback)});
}

void ScrollRect::Notify(ScrollEvent event) {
    // A callback may add listeners, which could move the list under the loop; those added hear the
    // next event.
    const auto copy = listeners_;
    for (const Listener& l : copy) {
        if (l.event != event) continue;
        if (l.callback) {
            l.callback(*this);
        } else if (Component* target = l.target.Get()) {
            OpArg arg;
            // When both axes scroll, the horizontal position is the one sent. Other events send an
            // empty argument.
            if (event == ScrollEvent::ValueChanged)
                arg = horizontal ? HorizontalNormalizedPosition() : VerticalNormalizedPosition();
            target->Call(l.operation, arg);
        } else {
            Log::Warning("ScrollRect '" + GetTransform().Path() + "': the target of '" + l.operation +
                         "' is gone; skipped");
        }
    }
}

void ScrollRect::PointerPressed() {
    // A press stops a glide even if no drag follows.
    if (IsActive()) velocity_ = {};
}

void ScrollRect::BeginDrag(Vector2 screenPoint) {
    if (!IsActive()) return;
    // Drag measures from these two starting points rather than from the last move, so the rubber
    // band's shortening never adds up.
    pointerStartLocal_ = ContentParentFrame().ToLocal(screenPoint);
    contentStart_ = content->AnchoredPosition();
    dragging_ = true;
    Notify(ScrollEvent::BeginDrag);
}

void ScrollRect::Drag(Vector2 screenPoint) {
    if (!dragging_ || !IsActive()) return;
    const Vector2 delta = ContentParentFrame().ToLocal(screenPoint) - pointerStartLocal_;
    Vector2 p = contentStart_ + delta;
    const Vector2 current = content->AnchoredPosition();
    // The bounds are those of the content where it lies now, so the offset is asked for the move
    // still to be made.
    const Vector2 offset = CalculateOffset(p - current);
    p += offset;
    if (movementType == ScrollMovement::Elastic) {
        const Vector2 viewSize = ViewBounds().Size();
        // Adding the offset has put the content at its end; this gives back part of the pull. In a
        // view of 100, an offset of -100 leaves it about 35 past the end.
        for (int axis = 0; axis < 2; ++axis)
            if (Axis(offset, axis) != 0.0f) Axis(p, axis) -= RubberDelta(Axis(offset, axis), Axis(viewSize, axis));
    }
    SetContentPosition(p);
}

void ScrollRect::EndDrag() {
    if (!dragging_) return;
    // Cleared even when inactive, so a drag cannot outlive its release. The speed gathered so far
    // carries on as a glide.
    dragging_ = false;
    if (IsActive()) Notify(ScrollEvent::EndDrag);
}

void ScrollRect::ScrollWheel(Vector2 notches) {
    if (!IsActive()) return;
    // Wheel up shows what lies above (content down) or, on a horizontal strip, what lies to
    // the left; a tilt to the right shows what lies to the right.
    Vector2 delta{-notches.x, -notches.y};
    if (horizontal && !vertical && std::fabs(notches.y) > std::fabs(notches.x)) delta = {notches.y, 0.0f};
    if (vertical && !horizontal && std::fabs(notches.x) > std::fabs(notches.y)) delta = {0.0f, -notches.x};
    const Vector2 current = content->AnchoredPosition();
    Vector2 p = current + delta * scrollSensitivity;
    // Elastic content may pass its end here; OnLateUpdate springs it back.
    if (movementType == ScrollMovement::Clamped) p += CalculateOffset(p - current);
    SetContentPosition(p);
    Notify(ScrollEvent::Scroll);
}

// The order matters: first the content settles, then a drag's speed is taken against the previous
// position, and only then is that position replaced and the change notified.
void ScrollRect::OnLateUpdate() {
    if (!content.Get()) return;
    const float dt = Time::UnscaledDeltaTime();
    Vector2 position = content->AnchoredPosition();
    if (!dragging_ && dt > 0.0f) {
        const Vector2 offset = CalculateOffset({});
        // At rest and within its ends, the content is left alone.
        if (offset != Vector2{} || velocity_ != Vector2{}) {
            for (int axis = 0; axis < 2; ++axis) {
                float& v = Axis(velocity_, axis);
                if (!(axis == 0 ? horizontal : vertical)) {
                    v = 0.0f;
                    continue;
                }
                float& p = Axis(position, axis);
                if (movementType == ScrollMovement::Elastic && Axis(offset, axis) != 0.0f) {
                    // The offset is taken afresh each frame, so the target stays at the same end,
                    // and a glide's speed passes into the spring.
                    p = SmoothDamp(p, p + Axis(offset, axis), v, elasticity, dt);
                    if (std::fabs(v) < 1.0f) v = 0.0f;
                } else if (inertia) {
                    // The rate is the share of speed left after a second, whatever the frame rate:
                    // 0.25 leaves half after half a second.
                    v *= std::pow(decelerationRate, dt);
                    // Decay alone would never reach zero.
                    if (std::fabs(v) < 1.0f) v = 0.0f;
                    p += v * dt;
                } else {
                    v = 0.0f;
                }
            }
            if (movementType == ScrollMovement::Clamped) {
                const Vector2 clamp = CalculateOffset(position - content->AnchoredPosition());
                position += clamp;
                // Held at an end, it stops rather than pushing on against it.
                if (clamp.x != 0.0f) velocity_.x = 0.0f;
                if (clamp.y != 0.0f) velocity_.y = 0.0f;
            }
            SetContentPosition(position);
            position = content->AnchoredPosition();
        }
    }
    if (dragging_ && inertia && dt > 0.0f && havePrevious_) {
        const Vector2 now = (position - previousPosition_) / dt;
        // Blended to smooth uneven pointer moves: a frame of 0.02 seconds takes a fifth of the new
        // speed.
        velocity_ = Vector2::Lerp(velocity_, now, dt * 10.0f);
    }
    previousPosition_ = position;
    havePrevious_ = true;
    // The first pass only records the position, so the initial layout raises no event.
    if (!haveNotified_) {
        notifiedPosition_ = position;
        haveNotified_ = true;
    } else if (position != notifiedPosition_) {
        // Stored before the call, so if a listener moves the content, the next pass sees that as a
        // new change.
        notifiedPosition_ = position;
        Notify(ScrollEvent::ValueChanged);
    }
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
    // Otherwise a move made while disabled would count as drag speed. The notified position is
    // kept, so such a move still raises ValueChanged later.
    havePrevious_ = false;
}

}  // namespace engine
