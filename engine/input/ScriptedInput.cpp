/*
 * Keeps a list of input steps, timed or by frame, and hands over the due ones on each poll. The
 * chaining helpers all end in AddAt or AddOnFrame, which append a step and count it; Poll then
 * walks the list in the order of adding, not of time. The first Poll fixes the origin, so steps
 * added between later polls still count from there. Delivered steps leave the list, which is why
 * progress is kept in two counters.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Frame durations add up in floating point; a step at 0.1 s must still land on frame 6 at 60 Hz.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

ScriptedInput& ScriptedInput::AddAt(double seconds, const InputEvent& event) {
    // Negated so that NaN, which fails the comparison, is caught along with negative times.
    if (!(seconds >= 0.0)) {
        Log::Warning("Scripted input step at " + std::to_string(seconds) + " s moved to 0 s");
        seconds = 0.0;
    }
    steps_.push_back({false, seconds, 0, event, false});
    ++total_;
    return *this;
}

ScriptedInput& ScriptedInput::AddOnFrame(long long frame, const InputEvent& event) {
    if (frame < 0) {
        Log::Warning("Scripted input step on frame " + std::to_string(frame) + " moved to frame 0");
        frame = 0;
    }
    steps_.push_back({true, 0.0, frame, event, false});
    ++total_;
    return *this;
}

ScriptedInput& ScriptedInput::PressAt(double s, Vector2 p, int button) {
    return AddAt(s, InputEvent::Down(p, button));
}
ScriptedInput& ScriptedInput::MoveAt(double s, Vector2 p) {
    return AddAt(s, InputEvent::Move(p));
}
ScriptedInput& ScriptedInput::ReleaseAt(double s, Vector2 p, int button) {
    return AddAt(s, InputEvent::Up(p, button));
}
ScriptedInput& ScriptedInput::TapAt(double s, Vector2 p) {
    return PressAt(s, p).ReleaseAt(s, p);
}
ScriptedInput& ScriptedInput::KeyDownAt(double s, KeyCode k) {
    return AddAt(s, InputEvent::KeyPress(k));
}
ScriptedInput& ScriptedInput::KeyUpAt(double s, KeyCode k) {
    return AddAt(s, InputEvent::KeyRelease(k));
}
ScriptedInput& ScriptedInput::KeyAt(double s, KeyCode k) {
    return KeyDownAt(s, k).KeyUpAt(s, k);
}
ScriptedInput& ScriptedInput::WheelAt(double s, Vector2 notches) {
    return AddAt(s, InputEvent::Scroll(notches));
}

ScriptedInput& ScriptedInput::SwipeAt(double s, Vector2 from, Vector2 to, double duration, int steps) {
    // At least one move, which also keeps the division below away from zero.
    steps = std::max(steps, 1);
    duration = std::max(duration, 0.0);
    PressAt(s, from);
    for (int i = 1; i <= steps; ++i) {
        // Counting from 1 leaves the start to the press and ends at exactly t = 1. With 4 steps
        // over 0.2 s the moves fall 0.05, 0.1, 0.15 and 0.2 s after the press.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        MoveAt(s + duration * t, from + (to - from) * t);
    }
    return ReleaseAt(s + duration, to);
}

ScriptedInput& ScriptedInput::PressOnFrame(long long f, Vector2 p, int button) {
    return AddOnFrame(f, InputEvent::Down(p, button));
}
ScriptedInput& ScriptedInput::MoveOnFrame(long long f, Vector2 p) {
    return AddOnFrame(f, InputEvent::Move(p));
}
ScriptedInput& ScriptedInput::ReleaseOnFrame(long long f, Vector2 p, int button) {
    return AddOnFrame(f, InputEvent::Up(p, button));
}
ScriptedInput& ScriptedInput::KeyOnFrame(long long f, KeyCode k) {
    AddOnFrame(f, InputEvent::KeyPress(k));
    return AddOnFrame(f, InputEvent::KeyRelease(k));
}

void ScriptedInput::Poll(const InputTime& now, std::vector<InputEvent>& out) {
    if (!started_) {
        started_ = true;
        origin_ = now;
    }
    const double elapsed = now.realtime - origin_.realtime;
    const long long frames = now.frame - origin_.frame;
    for (Step& s : steps_) {
        if (s.delivered) continue;
        // A step added after its frame or time has gone by is still due, and goes out at the next
        // poll.
        const bool due = s.byFrame ? frames >= s.frame : elapsed + kTimeTolerance >= s.seconds;
        if (!due) continue;
        s.delivered = true;
        ++delivered_;
        // A timed step happened at its own moment, between frames; a frame step at the frame.
        out.push_back(s.byFrame ? s.event : s.event.At(origin_.realtime + s.seconds));
    }
    // Drop the delivered prefix so long scripts do not rescan it every frame.
    auto firstPending = std::find_if(steps_.begin(), steps_.end(), [](const Step& s) { return !s.delivered; });
    // Only the leading run goes: of delivered, pending, delivered, the first is erased and the
    // third stays behind the pending one, its flag keeping it from going out twice.
    steps_.erase(steps_.begin(), firstPending);
}

}  // namespace engine
