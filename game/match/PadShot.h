#pragma once
// The shot with a gamepad: the leading pad's right stick plays the swipe through the input
// system's stick pointer (engine/input/StickPointer.h). This component tells the pointer where
// to press (on the ball, while it waits for a kick and nothing covers the game) and how fast it
// moves; the ball then reads the pointer's events as it reads a finger's, so the shot rules,
// the swipe hints and the shot log are the same. It also shakes the pad on the kick, a post and
// a goal.
#include <optional>

#include "engine/core/Core.h"

namespace game {

class PadShot : public engine::Component {
public:
    // Reference pixels per second at full deflection, and the stick's dead zone (0 to 1).
    float stickSpeed = 2400.0f;
    float deadZone = 0.25f;
    // A shake: the heavy and the light motor (0 to 1) and how long, in milliseconds.
    struct Shake {
        float low = 0.0f;
        float high = 0.0f;
        int milliseconds = 0;
    };
    Shake kickShake{0.3f, 0.6f, 120};
    Shake postShake{0.9f, 0.4f, 200};
    Shake goalShake{0.7f, 1.0f, 450};

    static inline engine::Handle<PadShot> instance;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    enum class Moment { Kick, Post, Goal };
    // Shakes the leading pad for a moment of the shot; nothing without a pad or this component.
    static void Feel(Moment moment);

    // Where the stick presses now: the ball's screen point while it is ready for a swipe.
    std::optional<engine::Vector2> PressPoint() const;

private:
    void Tune();
};

}  // namespace game
