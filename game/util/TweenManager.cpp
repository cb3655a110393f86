/*
 * Runs pooled tweens as routines: Play fills a free slot and starts Run, which steps the value
 * once a frame until its length is used up, then repeats or releases the slot. Slots are reused,
 * so the generation number tells one use of a Tween from the next.
 */
#include "game/util/TweenManager.h"

namespace game {

using namespace engine;

Tween* TweenManager::Play(TweenSettings settings) {
    Tween* tween = nullptr;
    for (auto& t : pool_)
        if (!t->active) {
            tween = t.get();
            break;
        }
    if (!tween) {
        pool_.push_back(std::make_unique<Tween>());
        tween = pool_.back().get();
    }
    tween->settings = std::move(settings);
    tween->active = true;
    // Marks a new use of the slot, so pointers kept from an earlier use can be recognised as
    // stale.
    tween->generation++;
    tween->routine = StartRoutine(Run(tween));
    return tween;
}

void TweenManager::Stop(Tween* tween) {
    if (!tween || !tween->active) return;
    StopRoutine(tween->routine);
    Release(tween);
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t n = 0;
    for (auto& t : pool_) n += t->active ? 1 : 0;
    return n;
}

void TweenManager::Release(Tween* tween) {
    tween->active = false;
    // Clearing the settings also drops the callbacks and whatever they captured.
    tween->settings = TweenSettings{};
    tween->routine = RoutineHandle{};
}

Routine TweenManager::Run(Tween* tween) {
    const unsigned generation = tween->generation;
    auto step = [tween](float progress) {
        auto& s = tween->settings;
        float from[4] = {s.from.x, s.from.y, s.from.z, s.from.w};
        float to[4] = {s.to.x, s.to.y, s.to.z, s.to.w};
        // Components beyond the driven dimensions keep their start value.
        float out[4] = {s.from.x, s.from.y, s.from.z, s.from.w};
        for (int i = 0; i < s.dimensions && i < 4; ++i)
            out[i] = s.formula ? s.formula(from[i], to[i], progress) : Mathf::Lerp(from[i], to[i], progress);
        if (s.onStep) s.onStep({out[0], out[1], out[2], out[3]});
    };
    for (;;) {
        auto& s = tween->settings;
        tween->remaining = s.length;
        if (s.length <= 0.0f) step(1.0f);  // a zero-length glide lands at once
        for (;;) {
            if (tween->remaining > 0.0f) {
                tween->remaining -= s.unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
                step(1.0f - tween->remaining / s.length);
            }
            if (tween->remaining <= 0.0f) break;
            co_await NextFrame{};
        }
        // The completion action may stop this tween or start others.
        if (s.onComplete) {
            // Called through a copy, because stopping this tween inside the action clears the
            // settings that hold the original.
            auto done = s.onComplete;
            done();
        }
        // Here the slot may already be free or serving another tween, so this routine must leave
        // it alone.
        if (!tween->active || tween->generation != generation) co_return;
        if (tween->settings.repeat == TweenRepeat::Once) {
            Release(tween);
            co_return;
        }
        // A glide from 0 to 10 next runs from 10 to 0.
        if (tween->settings.repeat == TweenRepeat::PingPong) std::swap(tween->settings.from, tween->settings.to);
        co_await NextFrame{};
    }
}

}  // namespace game
