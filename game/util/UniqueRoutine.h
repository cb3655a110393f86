#pragma once
// A handle that owns at most one running routine of a component: starting a new one through
// it stops the one it held, so a caller never has two copies running.
#include <memory>

#include "engine/core/Core.h"

namespace game {

class Tween;

class UniqueRoutine {
public:
    engine::RoutineHandle routine;
    engine::Handle<engine::Component> callingScript;
    // The tween this handle runs (the shop strip's glide); absent once it has completed.
    Tween* currentTween() const;

    UniqueRoutine();
    // Starts the routine on script. A missing script is an error at once
    // (std::invalid_argument).
    UniqueRoutine(engine::Routine enumerator, engine::Component* script);

    void StopRoutine();
    // Starts the new routine (it runs at once up to its first wait), then stops the old one.
    void ReplaceOrStartRoutine(engine::Routine enumerator, engine::Component* script);
    void ReplaceOrStartRoutine(const engine::RoutineHandle& running, engine::Component* script);
    void ReplaceOrStartRoutine(const engine::RoutineHandle& running);
    // Holds a tween that has just been started on the scene's tween manager; a tween held
    // before is stopped without running its completion action.
    void ReplaceOrStartTween(Tween* tween);
    // True once anything was held, even after it stopped or finished: the handle never learns
    // that a routine ended by itself.
    bool IsRunning() const { return !routine.Empty(); }

private:
    struct TweenSlot {
        Tween* tween = nullptr;
        unsigned generation = 0;
    };
    std::shared_ptr<TweenSlot> tweenSlot_;
};

// The extension form: script.StartUniqueRoutine(enumerator).
UniqueRoutine StartUniqueRoutine(engine::Component* script, engine::Routine enumerator);

}  // namespace game
