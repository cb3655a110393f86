#pragma once
// Painting into images in code, so a game can draw its pictures without shipping binary art:
// seeded noise, colour helpers, alpha-over blending, shapes given as signed distances filled
// with a smooth edge, text stamped from the UI font, and lettered titles. Images are bottom
// row first, coordinates in pixels with y up; nothing here needs a window.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/FontFace.h"
#include "engine/core/Image.h"

namespace engine::ImagePaint {

// --- noise ------------------------------------------------------------------------------------

// A repeatable value in [0, 1] for a lattice point and a seed.
inline float Hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
// Value noise in [0, 1] whose lattice repeats every `period` cells in x and y (0: no repeat),
// so a texture sampled over whole periods tiles.
float Noise(float x, float y, int seed, int period = 0);
// Octaves of Noise, each twice the frequency and half the weight of the one before; the
// period doubles with the frequency, so the sum tiles as the first octave does.
float Fbm(float x, float y, int seed, int octaves, int period = 0);

// --- colour and blending ----------------------------------------------------------------------

// The colour's red, green and blue times k; alpha kept.
inline Color Mul(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color Mix(const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); }

// Lays colour c over pixel (x, y) at `coverage` of its alpha (straight alpha, "over");
// pixels outside the image are left alone.
inline void BlendOver(Image& img, int x, int y, const Color& c, float coverage) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    const float a = Mathf::Clamp01(c.a * coverage);
    if (a <= 0.0f) return;
    const Color d = img.Get(x, y);
    const float outA = a + d.a * (1 - a);
    if (outA <= 0.0f) return;
    auto ch = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
    img.Set(x, y, {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), outA});
}

// --- shapes as signed distances ---------------------------------------------------------------

using Sdf = std::function<float(float, float)>;  // distance in pixels, negative inside

// Fills a shape over the box [x0, x1) x [y0, y1), each pixel covered by how far its centre lies
// inside the edge (a one-pixel ramp); with wrapX, columns outside the image wrap around
// (tiling textures).
void FillShape(Image& img, const Sdf& sdf, const Color& c, float x0, float y0, float x1, float y1, bool wrapX = false);

inline float CircleSdf(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
// A box of half sizes hw x hh centred at (cx, cy) with corners rounded to radius r.
inline float RoundBoxSdf(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
// Distance from (px, py) to the segment a-b; less a half width, it is a stroke's distance.
inline float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? Mathf::Clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
    return std::hypot(px - (ax + dx * t), py - (ay + dy * t));
}
// Any simple polygon, its corners in order (either way round).
float PolygonSdf(float x, float y, const std::vector<Vector2>& v);
// The corners of a star centred at (cx, cy), first point straight up, alternating between the
// outer and inner radius; the outer corners (every second one) alone make a regular polygon.
std::vector<Vector2> StarPoints(float cx, float cy, float outer, float inner, int points = 5);

// --- text -------------------------------------------------------------------------------------

// Text in one of the fonts (see Font::Default), stamped into an image with its pen starting at x
// and its baseline at y; with wrapX, letters past an edge continue at the other. Without the
// font nothing is drawn (Font::Default logs it).
void StampText(Image& img, std::string_view text, float x, float y, float size, const Color& c, FontFace face, bool wrapX = false);
// The width StampText's text takes; 0 without the font.
float TextWidth(std::string_view text, float size, FontFace face);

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
    bool display = true;  // in the display face (else the UI face)
};
SpriteRef Lettering(std::string_view text, float size, const LetteringStyle& style = {});

// A sprite over a whole image; `border` as Sprite::border.
SpriteRef MakeSprite(ImageRef image, Vector4 border = {0, 0, 0, 0});

}  // namespace engine::ImagePaint
