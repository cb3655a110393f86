#pragma once
// A pointer played with a stick, for gestures a touch screen makes with a finger: when the
// stick leaves its dead zone the pointer presses where the game says (the ball); while the
// stick is deflected the pointer moves at a velocity set by the deflection; when the stick
// comes back to the centre the pointer lets go where it stands. A quick flick forward is a
// quick straight swipe, a stick swung to one side and back is a bent swipe.
//
// The speed is in reference pixels (the 640 x 960 screen the game's pixel rules are written
// for) per second, so the same flick makes the same gesture on every window. The pointer
// moves between stick readings at the reading's velocity, each event at its own time, so the
// gesture does not depend on where the frames fall.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputEvent.h"

namespace engine {

class StickPointer {
public:
    // Where a press lands now, in screen pixels; nothing when there is nothing to press (no
    // ball ready), and then the stick must come back to the centre before it can press again.
    using Anchor = std::function<std::optional<Vector2>()>;
    void SetAnchor(Anchor anchor) { anchor_ = std::move(anchor); }
    bool HasAnchor() const { return static_cast<bool>(anchor_); }

    // Reference pixels per second at full deflection.
    float speed = 2400.0f;
    // Deflections up to this (0 to 1) are the centre.
    float deadZone = 0.25f;
    // Screen pixels per reference pixel (the UI scale).
    float pixelsPerReference = 1.0f;

    // A new reading of the stick (x right, y up, each -1 to 1) at `time`; the pointer events
    // it makes go to `out`.
    void Read(double time, Vector2 stick, std::vector<InputEvent>& out);
    // Moves the pointer on to `time` (the end of the input stage).
    void Advance(double time, std::vector<InputEvent>& out);
    // The stick's pad is gone or no longer leads: a press in progress ends without a gesture.
    void Cancel(double time, std::vector<InputEvent>& out);

    bool Pressing() const { return pressing_; }
    Vector2 Position() const { return position_; }
    Vector2 Stick() const { return stick_; }

private:
    Anchor anchor_;
    Vector2 stick_{};
    Vector2 position_{};
    double last_ = 0.0;
    bool pressing_ = false;
    // The stick left the centre with nothing to press: it must come back first.
    bool spent_ = false;
};

}  // namespace engine
