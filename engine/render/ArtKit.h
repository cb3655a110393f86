#pragma once
// The game's pictures, drawn in code so the repository carries no binary art: the pitch, the
// ball, the crowd, the sky, UI panels and icons, particle sprites and the net. Every function
// returns a fresh image (bottom row first); none needs a window.
#include <string_view>

#include "engine/core/Image.h"
#include "engine/render/Mesh.h"

namespace engine::ArtKit {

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
ImageRef Pitch(int width = 1024, int height = 1024);
// Plain grass that tiles (around the stadium, under the stands).
ImageRef Grass(int size = 256);

// A ball of black pentagons and white hexagons, for the sphere mesh's uv layout.
ImageRef BallPanels(Color hexagons = Color::White(), Color pentagons = Color::Hex(0x1A1A1A), int width = 512, int height = 256);
// Stand full of spectators, rows of heads and shirts on terraces; tiles horizontally.
ImageRef Crowd(int width = 1024, int height = 256, Color teamA = Color::Hex(0xD32F2F), Color teamB = Color::Hex(0x1E5BC6));
// A sky wrapped around the view: u along the horizon, v from straight down (0) to straight
// up (1); blue gradient with soft clouds above the horizon.
ImageRef Sky(int width = 1024, int height = 512);
// Advertising boards along the pitch: bright bands with blocky letters; tiles horizontally.
ImageRef Boards(int width = 1024, int height = 64);
// The goal's net: white cords on clear, to draw as a cutout; tiles.
ImageRef Net(int size = 64, int cells = 4);

// A white rounded rectangle with a soft lower edge, nine-sliced: tint it with the UI colour.
SpriteRef RoundedPanel(int radius = 24, bool outline = false);
// A round-cornered button with a vertical sheen; tint it.
SpriteRef Button(int radius = 28);
// Icons, white on clear unless coloured by nature (coin).
SpriteRef SoundOnIcon(int size = 128);
SpriteRef SoundOffIcon(int size = 128);
SpriteRef CoinIcon(int size = 128);
SpriteRef StarIcon(int size = 128);
// A football seen head on: white with a dark middle pentagon and patches cut by the rim.
SpriteRef BallIcon(int size = 128);
// A pointing hand, index finger up: a white glove with a dark outline, for gesture hints.
// Its fingertip lies at HandIconTip() (fractions of the image, y up).
SpriteRef HandIcon(int size = 128);
inline constexpr Vector2 HandIconTip() { return {0.42f, 0.955f}; }
// Straight rays from the middle fading outward, white on clear: a burst behind a banner.
SpriteRef Rays(int size = 256, int count = 14);
// A soft bar, clear at the left end and full at the right, soft across: the streak a finger
// leaves. Stretch it along the stroke.
SpriteRef Streak(int length = 64, int width = 32);

// A word painted as a title: filled with a vertical gradient, outlined, with a drop shadow.
// The image fits the text with its outline and shadow; an empty text (or no font) gives a
// small clear image.
struct LetteringStyle {
    Color top = Color::White();
    Color bottom = Color::White();
    Color outline = Color::Black();
    float outlineWidth = 6.0f;  // pixels
    Color shadow{0, 0, 0, 0.45f};
    Vector2 shadowOffset{0.0f, -6.0f};  // pixels, y up
    bool bold = true;
};
SpriteRef Lettering(std::string_view text, float size, const LetteringStyle& style = {});

// The program's icon for desktops: a rounded tile of pitch with the goal, a ball and the
// golden trail of its curl.
ImageRef AppIcon(int size = 256);
// Particle sprites: a soft round glow and a hard-edged spark; white, tint them.
ImageRef SoftCircle(int size = 64);
ImageRef Spark(int size = 64);
// A soft cloudy puff for smoke and dust, white; tint it.
ImageRef SmokePuff(int size = 64);
// The cross-section of a glowing ribbon for trails: v across the ribbon (the image's height),
// full in the middle and clear at both edges; the same along u. White, tint it.
ImageRef Ribbon(int size = 32);

// A footballer about 1.8 m tall, feet at the origin, facing -z (towards a camera looking
// along +z), built from rounded parts. One submesh per colour, in the order of FigurePart,
// so a renderer gives it one material each: shirt, shorts, skin, socks, boots, hair.
enum FigurePart { FigureShirt, FigureShorts, FigureSkin, FigureSocks, FigureBoots, FigureHair, FigurePartCount };
MeshRef Figure();

// A sprite over a whole image.
SpriteRef MakeSprite(ImageRef image, Vector4 border = {0, 0, 0, 0});

}  // namespace engine::ArtKit
