#pragma once
// A looping "press me" pulse: the object's scale swings gently around 1, in real time so it
// also plays on a paused match-end panel. Switched off, it leaves the scale where it is.
#include <cmath>

#include "engine/core/Core.h"

namespace game {

class AttentionPulse : public engine::Component {
public:
    bool playing = false;
    float amplitude = 0.08f;
    float speed = 5.0f;

    void OnUpdate() override {
        if (!playing) return;
        phase_ += engine::Time::UnscaledDeltaTime() * speed;
        const float s = 1.0f + amplitude * std::sin(phase_);
        GetTransform().SetLocalScale({s, s, 1.0f});
    }

private:
    float phase_ = 0.0f;
};

}  // namespace game
