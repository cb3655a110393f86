#pragma once
// Drawn poses of the figures on the pitch: the wall jumps as the ball is struck and the keeper
// crouches ready, then stretches toward the ball's side. Only the model under a figure moves
// (its mesh swapped for a pose, its local place and tilt); the figure object with its collider
// and its slide along the line are left exactly as they are, so no shot ends differently.
// Nothing here draws from the shared random generator.
#include "engine/core/Core.h"
#include "engine/render/Mesh.h"

namespace game {

class MatchBall;

// The ball the figures watch: the match's latest kicked ball, else its ball in play.
MatchBall* WatchedBall();

// On a wall player's model: a hop as the ball leaves the foot.
class WallJump : public engine::Component {
public:
    float delay = 0.12f;     // seconds after the kick
    float height = 0.32f;    // metres at the top of the hop
    float duration = 0.5f;   // seconds in the air
    engine::MeshRef standing, armsUp;

    void OnUpdate() override;

private:
    float airborne_ = -1.0f;  // seconds since the kick, or < 0 while waiting for one
    bool sawKick_ = false;
};

// On a keeper's model: arms out and a small bounce while the kicker lines up; after the kick
// it leans toward the side the ball is heading, arms up, and straightens again for the next.
class KeeperPose : public engine::Component {
public:
    float maxLean = 28.0f;  // degrees of tilt at full stretch
    engine::MeshRef ready, reach;

    void OnUpdate() override;

private:
    float lean_ = 0.0f;    // degrees now, + toward -x
    float clock_ = 0.0f;   // for the bounce
    bool reaching_ = false;
};

}  // namespace game
