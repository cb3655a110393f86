#include "engine/input/InputSystem.h"

#include <algorithm>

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
    fingerActive_ = false;
}

void InputSystem::PollInput() {
    for (int b = 0; b < kPointerButtons; ++b) down_[b] = up_[b] = false;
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
    }
    frameEvents_.push_back(e);
}

}  // namespace engine
