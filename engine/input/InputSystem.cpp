#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

InputSystem::InputSystem(Engine& engine) : engine_(&engine) {
    if (engine.Get<InputSystem>()) Log::Warning("A second input system replaces the first");
    engine.Provide<InputSystem>(this);
    engine.AddSystem(this);
}

InputSystem::~InputSystem() {
    // The engine may already be gone when the system outlives it.
    if (!Engine::IsAlive(engine_)) return;
    engine_->RemoveSystem(this);
    if (engine_->Get<InputSystem>() == this) engine_->Provide<InputSystem>(nullptr);
}

InputSystem* InputSystem::CurrentOrNull() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Get<InputSystem>() : nullptr;
}

void InputSystem::AddSource(std::shared_ptr<InputSource> source) {
    if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(std::move(source));
}

void InputSystem::RemoveSource(const InputSource* source) {
    std::erase_if(sources_, [&](const std::shared_ptr<InputSource>& s) { return s.get() == source; });
}

void InputSystem::Queue(const InputEvent& event) {
    pending_.push_back(event);
}

void InputSystem::ReleaseAll() {
    for (int b = 0; b < kPointerButtons; ++b)
        if (held_[b]) Queue(InputEvent::Cancel(position_, b));
    for (KeyCode k : keysHeld_) Queue(InputEvent::KeyRelease(k));
    // A pad's releases do not come either while another window has the focus.
    for (const Pad& p : pads_) {
        for (int b = 0; b < kPadButtons; ++b)
            if (p.held[b]) Queue(InputEvent::PadRelease(p.id, static_cast<PadButton>(b)));
        for (int a = 0; a < kPadAxes; ++a)
            if (p.axis[a] != 0.0f) Queue(InputEvent::PadMove(p.id, static_cast<PadAxis>(a), 0.0f));
    }
    fingerActive_ = false;
}

void InputSystem::PollInput() {
    for (int b = 0; b < kPointerButtons; ++b) down_[b] = up_[b] = false;
    for (int b = 0; b < kPadButtons; ++b) padDown_[b] = padUp_[b] = false;
    keysDown_.clear();
    keysUp_.clear();
    scroll_ = {};
    frameEvents_.clear();

    const Clock& clock = engine_->GetClock();
    const InputTime now{clock.realtime, clock.frameCount};
    // The window system's stamps of this batch: all seen first, so the newest sets the clock's
    // offset before any is placed.
    for (const Stamp& s : pendingStamps_) serverClock_.Observe(s.serverMs, now.realtime);
    for (const Stamp& s : pendingStamps_)
        if (s.index < pending_.size()) pending_[s.index].time = serverClock_.Place(s.serverMs);
    pendingStamps_.clear();
    scratch_.clear();
    scratch_.swap(pending_);
    // A source may add or remove sources while polled (a script that ends itself).
    // The copy reuses its capacity, so a steady frame allocates nothing.
    pollSources_.assign(sources_.begin(), sources_.end());
    for (auto& s : pollSources_) s->Poll(now, scratch_);
    pollSources_.clear();

    // Times run forward within the frame and never leave it: a source's clock may differ a
    // little from the engine's (the window's), and one that cannot tell gets the frame's time.
    double t = lastPoll_;
    for (InputEvent& e : scratch_) {
        if (e.time < 0.0) e.time = now.realtime;
        t = e.time = std::clamp(e.time, t, std::max(t, now.realtime));
        Apply(e);
    }
    stick_.Advance(std::max(t, now.realtime), made_);
    ApplyMade(std::max(t, now.realtime));
    lastPoll_ = std::max(lastPoll_, now.realtime);
    if (observer_) observer_->InputTaken(now, scratch_);
    scratch_.clear();
    ++serial_;
}

void InputSystem::Apply(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::PointerDown:
            if (!Valid(e.button)) return;
            if (e.button == 0) position_ = e.position;
            if (held_[e.button]) return;  // mouse and finger both pressing: one press
            // The first press of the frame is where the touch began.
            if (e.button == 0 && !down_[0]) pressPosition_ = e.position;
            held_[e.button] = true;
            down_[e.button] = true;
            break;
        case InputEventType::PointerMove:
            position_ = e.position;
            break;
        case InputEventType::PointerUp:
            if (!Valid(e.button)) return;
            if (e.button == 0) position_ = e.position;
            if (!held_[e.button]) return;
            held_[e.button] = false;
            up_[e.button] = true;
            break;
        case InputEventType::KeyDown:
            if (!keysHeld_.insert(e.key).second) return;  // key repeat
            keysDown_.insert(e.key);
            return;
        case InputEventType::KeyUp:
            if (keysHeld_.erase(e.key) == 0) return;
            keysUp_.insert(e.key);
            return;
        case InputEventType::Wheel:
            scroll_ += e.wheel;
            break;
        case InputEventType::PadAdded:
        case InputEventType::PadRemoved:
        case InputEventType::PadButtonDown:
        case InputEventType::PadButtonUp:
        case InputEventType::PadAxisMotion:
            ApplyPad(e);
            ApplyMade(e.time);
            return;
    }
    frameEvents_.push_back(e);
}

// --- game controllers --------------------------------------------------------------------

namespace {

// What a pad's button also is on the keyboard.
KeyCode KeyOf(int button) {
    switch (static_cast<PadButton>(button)) {
        case PadButton::A:
            return Key::Return;
        case PadButton::B:
            return Key::Escape;
        case PadButton::DPadUp:
            return Key::Up;
        case PadButton::DPadDown:
            return Key::Down;
        case PadButton::DPadLeft:
            return Key::Left;
        case PadButton::DPadRight:
            return Key::Right;
        default:
            return 0;
    }
}

// The left stick steps like the D-pad: pushed past kStepOut toward a side it holds that
// arrow down; it lets go once back inside kStepIn on that side, so a stick resting near the
// edge does not chatter.
constexpr float kStepOut = 0.5f;
constexpr float kStepIn = 0.3f;
// A stick pushed this far makes its pad the leading one (a slight drift does not).
constexpr float kLeadDeflection = 0.5f;

KeyCode StickKey(float x, float y, KeyCode held) {
    if (std::max(std::fabs(x), std::fabs(y)) > kStepOut) {
        if (std::fabs(x) > std::fabs(y)) return x > 0.0f ? Key::Right : Key::Left;
        return y > 0.0f ? Key::Up : Key::Down;
    }
    const float along = held == Key::Right ? x : held == Key::Left ? -x : held == Key::Up ? y : held == Key::Down ? -y : 0.0f;
    return along > kStepIn ? held : 0;
}

}  // namespace

bool InputSystem::PadButtonHeld(PadButton b) const {
    for (const Pad& p : pads_)
        if (p.id == lead_) return p.held[Index(b)];
    return false;
}

float InputSystem::PadAxisValue(PadAxis a) const {
    for (const Pad& p : pads_)
        if (p.id == lead_) return p.axis[static_cast<int>(a)];
    return 0.0f;
}

InputSystem::Pad* InputSystem::FindPad(int id) {
    for (Pad& p : pads_)
        if (p.id == id) return &p;
    return nullptr;
}

void InputSystem::Lead(int id, double time) {
    if (id == lead_) return;
    // The pointer the old pad's stick was playing ends with its lead.
    stick_.Cancel(time, made_);
    lead_ = id;
    auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
    if (it != pads_.end()) std::rotate(it, it + 1, pads_.end());
}

void InputSystem::ApplyPad(const InputEvent& e) {
    if (e.type == InputEventType::PadAdded) {
        if (FindPad(e.pad)) return;
        // A new pad waits behind the one in use; it leads once it is used.
        pads_.insert(pads_.begin(), Pad{e.pad});
        if (lead_ < 0) lead_ = e.pad;
        return;
    }
    Pad* pad = FindPad(e.pad);
    if (!pad) return;  // an event of a pad already gone, or never announced
    switch (e.type) {
        case InputEventType::PadRemoved: {
            for (int b = 0; b < kPadButtons; ++b)
                if (pad->held[b] && KeyOf(b)) made_.push_back(InputEvent::KeyRelease(KeyOf(b)));
            if (pad->leftStickKey) made_.push_back(InputEvent::KeyRelease(pad->leftStickKey));
            const bool leading = e.pad == lead_;
            std::erase_if(pads_, [&](const Pad& p) { return p.id == e.pad; });
            if (leading) {
                stick_.Cancel(e.time, made_);
                lead_ = pads_.empty() ? -1 : pads_.back().id;
            }
            return;
        }
        case InputEventType::PadButtonDown:
        case InputEventType::PadButtonUp: {
            if (e.button < 0 || e.button >= kPadButtons) return;
            const bool down = e.type == InputEventType::PadButtonDown;
            if (pad->held[e.button] == down) return;
            pad->held[e.button] = down;
            (down ? padDown_ : padUp_)[e.button] = true;
            if (down) Lead(e.pad, e.time);
            if (const KeyCode k = KeyOf(e.button)) made_.push_back(down ? InputEvent::KeyPress(k) : InputEvent::KeyRelease(k));
            return;
        }
        case InputEventType::PadAxisMotion: {
            if (e.button < 0 || e.button >= kPadAxes || !std::isfinite(e.value)) return;
            const float v = std::clamp(e.value, -1.0f, 1.0f);
            pad->axis[e.button] = v;
            const auto axis = static_cast<PadAxis>(e.button);
            if (axis != PadAxis::LeftTrigger && axis != PadAxis::RightTrigger && std::fabs(v) >= kLeadDeflection)
                Lead(e.pad, e.time);
            pad = FindPad(e.pad);  // Lead reorders the list
            if (axis == PadAxis::LeftX || axis == PadAxis::LeftY) {
                const KeyCode k = StickKey(pad->axis[0], pad->axis[1], pad->leftStickKey);
                if (k != pad->leftStickKey) {
                    if (pad->leftStickKey) made_.push_back(InputEvent::KeyRelease(pad->leftStickKey));
                    if (k) made_.push_back(InputEvent::KeyPress(k));
                    pad->leftStickKey = k;
                }
            } else if ((axis == PadAxis::RightX || axis == PadAxis::RightY) && e.pad == lead_) {
                stick_.Read(e.time, {pad->axis[2], pad->axis[3]}, made_);
            }
            return;
        }
        default:
            return;
    }
}

void InputSystem::ApplyMade(double time) {
    if (made_.empty()) return;
    std::vector<InputEvent> batch;
    batch.swap(made_);
    for (InputEvent& m : batch) {
        if (m.time < 0.0) m.time = time;
        Apply(m);
    }
    // Keep the room for the next frame's.
    batch.clear();
    if (made_.empty()) made_.swap(batch);
}

}  // namespace engine
