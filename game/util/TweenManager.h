#pragma once
// Tweens: a value of up to four floats driven from a start to a target by an easing formula,
// as a routine on the scene's TweenManager. Tweens come from a pool and go back to it when they
// end or are stopped, so a glide every few seconds costs no allocation.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "game/util/EasingFunctions.h"
#include "game/util/SceneSingleton.h"

namespace game {


struct TweenSettings {
    engine::Vector4 from;
    engine::Vector4 to;
    int dimensions = 1;  // how many of x, y, z, w are driven
    EasingFunction formula;
    float length = 1.0f;
    bool unscaledTime = false;
    TweenRepeat repeat = TweenRepeat::Once;
    std::function<void(const engine::Vector4&)> onStep;
    std::function<void()> onComplete;
};

class Tween {
public:
    TweenSettings settings;
    float remaining = 0.0f;
    engine::RoutineHandle routine;
    bool active = false;
    unsigned generation = 0;  // bumped each time the tween is handed out again
};

class TweenManager : public SceneSingleton<TweenManager> {
public:
    // Starts a tween at once (its first step runs now) and returns it.
    Tween* Play(TweenSettings settings);
    // Stops a running tween without running its completion action and gives it back.
    void Stop(Tween* tween);
    std::size_t PoolSize() const { return pool_.size(); }
    std::size_t ActiveCount() const;

private:
    engine::Routine Run(Tween* tween);
    void Release(Tween* tween);
    std::vector<std::unique_ptr<Tween>> pool_;
};

}  // namespace game
