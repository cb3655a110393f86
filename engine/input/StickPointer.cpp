#include "engine/input/StickPointer.h"

#include <algorithm>

namespace engine {

namespace {
// The stick lets go a little inside the dead zone it pressed at, so a reading that hovers on
// the edge does not press and release over and over.
constexpr float kReleaseShare = 0.8f;
}  // namespace

void StickPointer::Advance(double time, std::vector<InputEvent>& out) {
    if (!pressing_) {
        last_ = time;
        return;
    }
    const double dt = time - last_;
    last_ = std::max(last_, time);
    if (dt <= 0.0) return;
    // A diagonal reads longer than 1 on a square stick; the speed is that of a full push.
    Vector2 v = stick_;
    if (v.Magnitude() > 1.0f) v = v.Normalized();
    const Vector2 step = v * (speed * pixelsPerReference * static_cast<float>(dt));
    if (step.x == 0.0f && step.y == 0.0f) return;
    position_ += step;
    out.push_back(InputEvent::Move(position_).At(time));
}

void StickPointer::Read(double time, Vector2 stick, std::vector<InputEvent>& out) {
    Advance(time, out);
    stick_ = stick;
    const float m = stick.Magnitude();
    if (pressing_) {
        if (m < deadZone * kReleaseShare) {
            pressing_ = false;
            out.push_back(InputEvent::Up(position_).At(time));
        }
        return;
    }
    if (m <= deadZone) {
        spent_ = false;
        return;
    }
    if (spent_) return;
    const std::optional<Vector2> at = anchor_ ? anchor_() : std::nullopt;
    if (!at) {
        spent_ = true;
        return;
    }
    pressing_ = true;
    position_ = *at;
    last_ = time;
    out.push_back(InputEvent::Down(position_).At(time));
}

void StickPointer::Cancel(double time, std::vector<InputEvent>& out) {
    stick_ = {};
    spent_ = false;
    if (!pressing_) return;
    pressing_ = false;
    out.push_back(InputEvent::Cancel(position_).At(time));
}

}  // namespace engine
