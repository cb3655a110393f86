#pragma once
// The ball's drawn spin. The model above it turns by its spin factor times the game time on
// every physics step (RandomRotator), which after the first seconds of a session is hundreds
// of degrees a step: drawn as it is, the ball's panels flicker at random instead of turning.
// This picture undoes the model's own turn and turns steadily instead, while the model's spin
// runs: a few turns a second about an axis set by the curl, never more than the eye can follow
// in one frame. Only the picture moves; the body, its axes and the model's rotation are as the
// rules say.
#include "engine/core/Core.h"

namespace game {

class RandomRotator;

class BallSpinLook : public engine::Component {
public:
    float turnsPerSecond = 4.0f;
    float maxDegreesPerFrame = 40.0f;

    void OnLateUpdate() override;

private:
    engine::Quaternion spin_{};
    engine::Vector3 axis_{1, 0, 0};
    bool spinning_ = false;
};

}  // namespace game
