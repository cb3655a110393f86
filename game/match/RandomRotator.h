#pragma once
// The ball's spin in flight: switched on by the kick, off by the first contact. The angle per
// physics step is the spin factor times the game time of the step (the time since the game
// began), so a ball kicked late in a long session spins faster per step.
#include "engine/core/Core.h"
#include "game/util/MatchView.h"

namespace game {

class RandomRotator : public BallSpin {
public:
    // The rotator created last: the one on the newest ball.
    static inline engine::Handle<RandomRotator> m_Instance;

    float m_Speed = 10.0f;
    bool m_RotationIsEnabled = false;

    bool Spins() const override { return m_RotationIsEnabled; }
    void OnCreate() override { m_Instance = this; }
    void OnFixedUpdate() override {
        if (!m_RotationIsEnabled) return;
        const float m = m_Speed * engine::Time::GameTime();
        GetTransform().Rotate(engine::Vector3{m, m, m}, engine::Space::Self);
    }
};

}  // namespace game
