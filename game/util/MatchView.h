#pragma once
// What the figures on the pitch and the ball's looks read of the running match. The match sits
// above them and answers through these, so they need not know the match controller or the
// ball's own class.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"

namespace game {

// The ball in play, as the figures and its own look see it.
class MatchBall : public engine::Component {
public:
    virtual bool Kicked() const = 0;
    // The sideways wind of the flight now (negative: to the left).
    virtual float Curl() const = 0;
};

// A ball model's spin in flight: on from the kick to the first contact.
class BallSpin : public engine::Component {
public:
    virtual bool Spins() const = 0;
};

class MatchView : public engine::Component {
public:
    // The match of the loaded stadium; absent once it is gone.
    static inline engine::Handle<MatchView> current;

    // The ball the figures watch: the match's latest kicked ball, else its ball in play.
    virtual MatchBall* WatchedBall() const = 0;
    // The net's cloth is pushed by this ball.
    virtual void SetNetCollidders(engine::GameObject* _Obj) = 0;
    // The wall players of an obstacle skin, lent to the levels; null for an unknown skin.
    virtual const std::vector<engine::Handle<engine::GameObject>>* ObstaclePool(std::int32_t skin) const = 0;
    // Where the lent players go back to between levels.
    virtual engine::GameObject* ObstaclesParent() const = 0;
};

}  // namespace game
