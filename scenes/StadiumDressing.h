#pragma once
// What the stadium looks like: meshes and materials on the objects the match plays with, and
// the sky, sun and stands around them. Only the renderer reads any of it, so a headless run
// builds the same scene and simply never draws it.
namespace engine {
class GameObject;
}

namespace scenes {

// The pitch, goal, stands, sky and sun of stadium `stadium`.
void DressStadium(int stadium);
// The ball's model and ready marker (the ball template's children).
void DressBall(engine::GameObject& model, engine::GameObject& readyMarker, float radius);
// The two pickups.
void DressPickup(engine::GameObject& pickup, bool extraBall);

}  // namespace scenes
