#pragma once
// What the stadium looks like: meshes and materials on the objects the match plays with, and
// the sky, sun and stands around them. Only the renderer reads any of it, so a headless run
// builds the same scene and simply never draws it.
#include <memory>
#include <vector>

#include "engine/core/Image.h"

namespace engine {
class GameObject;
class UiModel;
struct Image;
}

namespace scenes {

// How each stadium differs: the height of its stands, its light, its sky and its crowd.
struct StadiumLook {
    const char* name;
    float standHeight;        // metres; the stands' solid bodies take it too
    bool night;               // floodlights under a dark sky
    unsigned crowdA, crowdB;  // the two teams' colours in the stands (0xRRGGBB)
    unsigned surround;        // tint of the ground around the pitch
    unsigned pitch;           // tint of the pitch (sand on the beach)
    float crowdShare;         // how much of the stands' faces the crowd fills (0..1)
    // The ball's trails, chosen to stand out from this ground and sky: the ribbon's colour at
    // the ball and where it burns out, and the smoke's tint (0xRRGGBB).
    unsigned ribbonHead, ribbonTail, smoke;
    // The ring under a ball ready to kick, and how opaque it is; a dark rim always edges it,
    // so it reads on pale sand as well as on grass.
    unsigned readyRing;
    float readyRingOpacity;
};
// Stadium 0 is the day stadium, 1 the night stadium under floodlights, 2 the small town
// ground, 3 the beach pitch. Others read as stadium 0.
const StadiumLook& LookOf(int stadium);
inline constexpr int kStadiumCount = 4;

// A small view of stadium `stadium` for the shop, seen from a kicker's spot: its sky, stand
// and crowd, boards, pitch and goal in the match's own materials, under its own light. The
// pieces go under `root`, their renderers switched off; `view` draws them.
void BuildStadiumPreview(engine::GameObject& root, engine::UiModel& view, int stadium);
// The crowd picture of stadium `stadium` (art::Crowd in its colours), painted on first draw.
engine::ImageRef CrowdOf(int stadium);
// The pitch, goal, stands, sky and sun of stadium `stadium`.
void DressStadium(int stadium);
// The procedural pictures stadium `stadium` draws in its first frame, heaviest first, for
// engine::Image::PaintAhead: each is painted from its own values alone.
std::vector<std::shared_ptr<engine::Image>> PicturesToPaintAhead(int stadium);
// The ball's model and ready marker (the ball template's children).
void DressBall(engine::GameObject& model, engine::GameObject& readyMarker, float radius, const StadiumLook& look);
// The two pickups.
// A pickup's token: a badge of this radius (metres) that bobs, with its label beside it.
inline constexpr float kPickupRadius = 0.22f;
inline constexpr float kPickupLabelHeight = 0.3f;
void DressPickup(engine::GameObject& pickup, bool extraBall);
// The tutorial's own bonus ball, and the arrow over it that points it out.
void DressTutorialBonus(engine::GameObject& bonusBall, engine::GameObject& arrow);

}  // namespace scenes
