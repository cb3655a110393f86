#pragma once
// The game's own art, drawn in code so the repository carries no binary art: the pitch, the
// ball, the crowd, the sky, the boards and the net of a stadium; the menu's panels, buttons
// and icons; the banner's rays, the gesture hint's hand and streak; the desktop icon; the
// footballers' figure. Every function returns a fresh image or mesh (images bottom row first);
// none needs a window. Painted with engine/render/ImagePaint.
#include "engine/core/Image.h"
#include "engine/render/Mesh.h"

namespace scenes::art {

// The pitch texture covers one half of a football pitch, seen from above: u across
// (touchline to touchline, kPitchWidth metres plus kPitchMargin each side), v along (from
// the halfway line to the goal line at v = 1 minus the margin). Lay it on a plane of
// PitchPlaneWidth() x PitchPlaneLength() metres whose far edge lies behind the goal line.
inline constexpr float kPitchWidth = 68.0f;
inline constexpr float kPitchHalfLength = 52.5f;
inline constexpr float kPitchMargin = 4.0f;
inline constexpr float PitchPlaneWidth() { return kPitchWidth + 2 * kPitchMargin; }
inline constexpr float PitchPlaneLength() { return kPitchHalfLength + 2 * kPitchMargin; }
// Mown stripes across the pitch, lines in white (penalty area, goal area, spot, arc, centre).
engine::ImageRef Pitch(int width = 1024, int height = 1024);
// The same half pitch on a beach: raked sand of colour `sand` with the same lines laid as blue
// rope (spots as blue discs), each with a dark rim where it sinks into the sand.
engine::ImageRef SandPitch(engine::Color sand, int width = 1024, int height = 1024);
// Plain grass that tiles (around the stadium, under the stands).
engine::ImageRef Grass(int size = 256);
// A lawn seen from its edge, for flat backdrops: mown stripes across that widen towards the
// bottom (nearer), opaque.
engine::ImageRef Lawn(int width = 256, int height = 512);

// A ball of black pentagons and white hexagons, laid out for BallSphere(): the six faces of a
// cube around the ball, three along the bottom half of the picture and three along the top,
// so every panel is painted at nearly the same size and keeps its shape (a latitude and
// longitude picture crowds the poles and smears them).
engine::ImageRef BallPanels(engine::Color hexagons = engine::Color::White(), engine::Color pentagons = engine::Color::Hex(0x1A1A1A),
                            int width = 384, int height = 256);
// The ball's sphere for that picture: each face of a cube cut into `cells` x `cells` squares
// and pushed out onto the sphere, with its own part of the picture.
engine::MeshRef BallSphere(float radius = 1.0f, int cells = 8);
// The direction from the ball's centre that point (u, v) of the ball's picture shows.
engine::Vector3 BallPictureDirection(float u, float v);
// A stand full of spectators on terraces, mostly in the home side's two colours, with scarves
// and flags; tiles horizontally. The same people in each pose, one frame of `frameHeight` rows
// per pose stacked upward in the order of CrowdPose: a stand shows one frame at a time. With
// `poses` below the count, only the first ones are painted (a still backdrop needs one).
enum class CrowdPose { IdleA, IdleB, CheerA, CheerB, Groan };
inline constexpr int kCrowdPoseCount = 5;
engine::ImageRef Crowd(int width = 512, int frameHeight = 256, engine::Color teamA = engine::Color::Hex(0xD32F2F),
                       engine::Color teamB = engine::Color::Hex(0x1E5BC6), int poses = kCrowdPoseCount);
// A sky wrapped around the view: u along the horizon, v from straight down (0) to straight
// up (1); blue gradient with soft clouds above the horizon.
engine::ImageRef Sky(int width = 1024, int height = 512);
// The same wrap at night: deep blue at the horizon fading to black overhead, with a scatter
// of stars above the horizon's haze.
engine::ImageRef NightSky(int width = 1024, int height = 512);
// Advertising boards along the pitch: bright bands with blocky letters; tiles horizontally.
engine::ImageRef Boards(int width = 1024, int height = 64);
// The goal's net: white cords on clear, to draw as a cutout; tiles.
engine::ImageRef Net(int size = 64, int cells = 4);
// A paper flake for confetti: a white strip twice as wide as it is high, with softened edges,
// centred on clear; turning particles so read as paper catching the light at every angle.
engine::ImageRef ConfettiFlake(int size = 16);

// A white rounded rectangle with a soft lower edge, nine-sliced: tint it with the UI colour.
engine::SpriteRef RoundedPanel(int radius = 24, bool outline = false);
// A round-cornered button with a vertical sheen; tint it.
engine::SpriteRef Button(int radius = 28);
// Icons, white on clear unless coloured by nature (coin).
engine::SpriteRef SoundOnIcon(int size = 128);
engine::SpriteRef SoundOffIcon(int size = 128);
engine::SpriteRef CoinIcon(int size = 128);
engine::SpriteRef StarIcon(int size = 128);
// A gift box tied with a ribbon and a bow.
engine::SpriteRef GiftIcon(int size = 128);
// A golden cup with two handles on a stepped base.
engine::SpriteRef TrophyIcon(int size = 128);
// Three podium steps, the middle one highest, numbered 2 1 3.
engine::SpriteRef PodiumIcon(int size = 128);
// A round clock face with its hands, for time.
engine::SpriteRef ClockIcon(int size = 128);
// A football seen head on: white with a dark middle pentagon and patches cut by the rim.
engine::SpriteRef BallIcon(int size = 128);
// A pointing hand, index finger up: a white glove with a dark outline, for gesture hints.
// Its fingertip lies at HandIconTip() (fractions of the image, y up).
engine::SpriteRef HandIcon(int size = 128);
inline constexpr engine::Vector2 HandIconTip() { return {0.42f, 0.955f}; }
// Straight rays from the middle fading outward, white on clear: a burst behind a banner.
engine::SpriteRef Rays(int size = 256, int count = 14);
// A soft bar, clear at the left end and full at the right, soft across: the streak a finger
// leaves. Stretch it along the stroke.
engine::SpriteRef Streak(int length = 64, int width = 32);

// The program's icon for desktops: a rounded tile of pitch with the goal, a ball and the
// golden trail of its curl.
engine::ImageRef AppIcon(int size = 256);

// A footballer about 1.8 m tall, feet at the origin, facing -z (towards a camera looking
// along +z), built from rounded parts in one submesh, so a figure is one draw. Every part
// samples the figure's kit picture (Kit below): the head its face, the torso its shirt with
// the number, every other part a cell of plain colour. The pose raises both arms about the
// shoulders; the rest of the body stays as it is.
enum FigurePart { FigureShirt, FigureShorts, FigureSkin, FigureSocks, FigureBoots, FigureHair, FigureHands, FigurePartCount };
enum class FigurePose { Standing, ArmsOut, ArmsUp };
engine::MeshRef Figure(FigurePose pose = FigurePose::Standing);

// What a kit picture shows: the colours of the parts (0xRRGGBB; `hands` are the skin's on a
// wall player and the gloves on a keeper), the number on the shirt (0: none) and in what
// colour, and the face: eyes and brows (an alien has its own eyes), brows drawn in a frown.
struct KitLook {
    unsigned shirt, shorts, skin, socks, boots, hair, hands;
    int number = 0;
    unsigned numberColour = 0xFFFFFF;
    bool eyes = true;
    bool frown = false;
};
// The kit picture Figure() is mapped onto: kKitSize square, the head's wrap on the top half,
// the torso's below it, a row of plain cells along the bottom. Painted on first draw.
inline constexpr int kKitSize = 128;
engine::ImageRef Kit(const KitLook& look);

}  // namespace scenes::art
