#pragma once
// One part of a kick: the swipe measure times `capacity`, clamped to [minSpeed, maxSpeed].
namespace game {

struct BallParameters {
    float minSpeed = 0.0f;
    float maxSpeed = 0.0f;
    float capacity = 0.0f;

    // minSpeed below the range, else maxSpeed above it, else the value.
    float Clamp(float value) const { return value < minSpeed ? minSpeed : (value > maxSpeed ? maxSpeed : value); }
};

}  // namespace game
