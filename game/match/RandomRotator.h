#pragma once
// The ball's spin in flight. Only the switch the kick and the contacts flip is here so far; the
// spin itself comes with the moving actors.
#include "engine/core/Core.h"

namespace game {

class RandomRotator : public engine::Component {
public:
    // The rotator created last: the one on the newest ball.
    static inline engine::Handle<RandomRotator> m_Instance;

    float m_Speed = 10.0f;
    bool m_RotationIsEnabled = false;

    void OnCreate() override { m_Instance = this; }
};

}  // namespace game
