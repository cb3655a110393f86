/*
 * Keeps hold of one routine or tween together with the component that runs it, and stops the held
 * one when another takes its place. Tweens are tracked through a small shared slot that their
 * completion action can clear, even though the handle itself may be copied or gone by then.
 */
#include "game/util/UniqueRoutine.h"

#include <stdexcept>

#include "game/util/TweenManager.h"

namespace game {

using namespace engine;

UniqueRoutine::UniqueRoutine() : tweenSlot_(std::make_shared<TweenSlot>()) {}

UniqueRoutine::UniqueRoutine(Routine enumerator, Component* script) : UniqueRoutine() {
    if (!script) throw std::invalid_argument("UniqueRoutine: script is missing");
    routine = script->StartRoutine(std::move(enumerator));
    callingScript = script;
}

Tween* UniqueRoutine::currentTween() const {
    Tween* t = tweenSlot_->tween;
    // The tween is pooled, so its pointer outlives its use; a changed generation means that it now
    // serves someone else.
    return t && t->active && t->generation == tweenSlot_->generation ? t : nullptr;
}

void UniqueRoutine::StopRoutine() {
    if (routine.Empty()) return;
    // The owner may be gone by now, in which case there is nothing to stop it on.
    if (Component* owner = callingScript.Get()) owner->StopRoutine(routine);
}

void UniqueRoutine::ReplaceOrStartRoutine(Routine enumerator, Component* script) {
    if (!script) throw std::invalid_argument("UniqueRoutine: script is missing");
    RoutineHandle started = script->StartRoutine(std::move(enumerator));
    // Must come before the two assignments below, since it still needs the old handle and the old
    // owner.
    StopRoutine();
    routine = started;
    callingScript = script;
}

void UniqueRoutine::ReplaceOrStartRoutine(const RoutineHandle& running, Component* script) {
    StopRoutine();
    routine = running;
    callingScript = script;
}

void UniqueRoutine::ReplaceOrStartRoutine(const RoutineHandle& running) {
    StopRoutine();
    routine = running;
}

void UniqueRoutine::ReplaceOrStartTween(Tween* tween) {
    TweenManager* manager = TweenManager::instance();
    callingScript = manager;
    if (Tween* held = currentTween()) manager->Stop(held);
    tweenSlot_->tween = nullptr;
    if (!tween) return;
    routine = tween->routine;
    tweenSlot_->tween = tween;
    // Remembered for currentTween, which compares it with the tween's present number.
    tweenSlot_->generation = tween->generation;
    // When the tween completes: its own action first, then this handle lets go of it.
    std::weak_ptr<TweenSlot> slot = tweenSlot_;
    auto own = std::move(tween->settings.onComplete);
    unsigned generation = tween->generation;
    // The weak pointer lets the action run harmlessly after every copy of this handle is gone.
    tween->settings.onComplete = [own = std::move(own), slot, generation]() {
        if (own) own();
        if (auto s = slot.lock(); s && s->generation == generation) s->tween = nullptr;
    };
}

UniqueRoutine StartUniqueRoutine(Component* script, Routine enumerator) { return UniqueRoutine(std::move(enumerator), script); }

}  // namespace game
