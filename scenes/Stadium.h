#pragma once
// The stadium scenes: the pitch, the goal with its net, the field's out volumes, the stands,
// the pickups, the camera rig, the HUD with the pause panel, the match controller, the ball
// template and the level templates built from the tuning values.
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "scenes/MatchTuning.h"

namespace scenes {

// The goal's measures in metres; the goal line's middle is the world origin and the field
// lies toward -z.
inline constexpr float kGoalWidth = 7.32f;
inline constexpr float kGoalHeight = 2.44f;
inline constexpr float kGoalDepth = 2.0f;
inline constexpr float kPostThickness = 0.12f;

// Builds stadium `stadium` (0 for the scene named "main") into the scene being loaded.
void BuildStadium(engine::Scene& scene, int stadium, const MatchTuning& tuning);

// Where a level spot puts the ball and which way it faces (toward the middle of the goal).
engine::Vector3 BallSpotPosition(const LevelSpot& spot, float ballRadius);
engine::Quaternion BallSpotRotation(const LevelSpot& spot);

}  // namespace scenes
