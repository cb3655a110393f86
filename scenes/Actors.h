#pragma once
// The stadium's actors: the eight obstacle skins (a pool of wall figures each, with the tip-over
// clip), the goalkeeper with one model per skin, the forty balls' looks, the walls of the level
// templates and the aim arrow.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "scenes/MatchTuning.h"

namespace engine {
class GameObject;
}
namespace game {
class GameLogic;
}

namespace scenes {

inline constexpr int kObstacleSkinCount = 8;
inline constexpr int kBallCount = 40;
// Figures per skin: as many as the fullest wall.
inline constexpr int kWallFiguresPerSkin = 5;

// Which shots get a wall, and of whom.
enum class LevelKind { Tournament, Practice, Tutorial };

// Levels built without goalkeeper and wall: the ball-flight tests want an open pitch. Process
// wide; off unless a test switches it on.
void SetOpenPitch(bool open);
bool OpenPitch();

// Fills the logic's eight figure sets with hidden figures under `obstaclesParent`.
void BuildObstaclePools(game::GameLogic& logic, engine::GameObject& obstaclesParent);
// The forty balls' looks, by ball number: the meshes and materials the match ball wears.
const std::vector<engine::MeshRef>& BallMeshes();
// The same balls with fewer triangles, for a small preview where the renderer is software:
// there each triangle costs more than its pixels.
const std::vector<engine::MeshRef>& BallPreviewMeshes();
const std::vector<engine::MaterialRef>& BallMaterials();
// One wall figure of obstacle skin `skin` (0 to 7), dressed as in a match, under `parent`.
void DressSkinFigure(engine::GameObject& parent, int skin);
// The ball's look switcher and its capsule (for the oblong ball) on the ball template's root.
void AddBallLooks(engine::GameObject& ballRoot, engine::GameObject& model, float radius);
// The goalkeeper, and the wall where a real free-kick wall would stand, on a level template.
void AddLevelActors(engine::GameObject& levelRoot, const LevelSpot& spot, float ballRadius, LevelKind kind, int index);
// Equips the run's --equip choice once the profile is loaded (right after the profile loader).
void AddEquipForRun();
// The arrow that follows the finger while aiming.
// The aim arrow lies this high over the pitch (just over the ready ring) and starts this far
// ahead of the point pressed, past the ready ring round the ball.
inline constexpr float kAimArrowHeight = 0.015f;
inline constexpr float kAimArrowStart = 0.4f;
void BuildAimGuide();

// Where the wall of a level stands: one point per wall player, in world space, each facing
// the ball's way. Empty for a level without a wall.
struct WallPlan {
    std::vector<engine::Vector3> points;
    engine::Quaternion facing;
    bool moving = false;
};
WallPlan PlanWall(const LevelSpot& spot, float ballRadius, LevelKind kind, int index);
// The same into `plan`, whose list keeps its room: every level build plans a wall.
void PlanWall(const LevelSpot& spot, float ballRadius, LevelKind kind, int index, WallPlan& plan);

}  // namespace scenes
