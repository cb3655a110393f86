// The figures' kit pictures: a face wrapped round the head, a shirt with its number wrapped
// round the torso, and plain cells for the rest, laid out as Figure() maps its parts.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/render/ImagePaint.h"
#include "scenes/art/ArtKit.h"

namespace scenes::art {

using namespace engine;
using namespace engine::ImagePaint;

namespace {

constexpr int kCell = kKitSize / 8;        // the plain cells along the bottom
constexpr int kTorsoY = kKitSize / 8;      // the torso's band: a quarter up to a half
constexpr int kTorsoH = kKitSize * 3 / 8;
constexpr int kHeadY = kKitSize / 2;       // the head's band: the top half
constexpr int kHeadH = kKitSize / 2;

float Luma(const Color& c) { return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f; }

// Fills the band [y0, y0 + h) with `c`, lit from above: a touch lighter at the top, darker low.
void Band(Image& img, int y0, int h, const Color& c, float light) {
    for (int y = y0; y < y0 + h; ++y) {
        const float t = (static_cast<float>(y - y0) + 0.5f) / static_cast<float>(h);
        Color shade = Mul(c, 1.0f - light + light * 2.0f * t);
        shade.a = 1;
        for (int x = 0; x < img.width; ++x) img.Set(x, y, shade);
    }
}

// The number in the middle of (cx, cy) `size` high, outlined in `edge` so it reads on any shirt.
void Number(Image& img, const std::string& digits, float cx, float cy, float size, const Color& fill, const Color& edge) {
    const float fontSize = size / 0.73f;  // a digit stands about 0.73 em
    const float x = cx - TextWidth(digits, fontSize, true) * 0.5f, y = cy - size * 0.5f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) StampText(img, digits, x + static_cast<float>(dx), y + static_cast<float>(dy), fontSize, edge, true, true);
    StampText(img, digits, x, y, fontSize, fill, true, true);
}

ImageRef PaintKit(const KitLook& look) {
    auto img = std::make_shared<Image>("Kit", kKitSize, kKitSize);
    img->repeat = true;  // the wraps meet at u = 0 and 1
    const Color shirt = Color::Hex(look.shirt), skin = Color::Hex(look.skin), hair = Color::Hex(look.hair);
    const unsigned cells[8] = {look.shirt, look.shorts, look.skin, look.socks, look.boots, look.hair, look.hands, look.shirt};
    for (int k = 0; k < 8; ++k)
        for (int y = 0; y < kCell; ++y)
            for (int x = k * kCell; x < (k + 1) * kCell; ++x) img->Set(x, y, Color::Hex(cells[k]));

    // The shirt: front at u = 0.75 (the figure faces -z), back at 0.25; v runs up the torso.
    Band(*img, kTorsoY, kTorsoH, shirt, 0.12f);
    const Color trim = Luma(shirt) > 0.55f ? Mul(shirt, 0.55f) : Mix(shirt, Color::White(), 0.55f);
    const float front = kKitSize * 0.75f, back = kKitSize * 0.25f;
    // A V collar at the front, a band round the neck.
    const float neck = static_cast<float>(kTorsoY + kTorsoH) - 3.0f;
    FillShape(*img, [&](float x, float y) {
        return std::fabs(SegmentDistance(x, y, front - 7, neck + 2, front, neck - 6) ) - 1.0f;
    }, Color(trim.r, trim.g, trim.b, 1), front - 9, neck - 8, front + 1, neck + 3);
    FillShape(*img, [&](float x, float y) {
        return std::fabs(SegmentDistance(x, y, front + 7, neck + 2, front, neck - 6)) - 1.0f;
    }, Color(trim.r, trim.g, trim.b, 1), front - 1, neck - 8, front + 9, neck + 3);
    for (int x = 0; x < kKitSize; ++x)
        if (std::fabs(static_cast<float>(x) - front) > 7.0f) img->Set(x, kTorsoY + kTorsoH - 2, trim);
    if (look.number > 0) {
        const Color fill = Color::Hex(look.numberColour);
        const Color edge = Luma(fill) > 0.5f ? Color(0.08f, 0.08f, 0.1f, 1) : Color(1, 1, 1, 1);
        const std::string digits = std::to_string(look.number);
        // Small on the chest's right side, large across the back.
        Number(*img, digits, front - 9.0f, kTorsoY + kTorsoH * 0.62f, 8.0f, fill, edge);
        Number(*img, digits, back, kTorsoY + kTorsoH * 0.52f, 20.0f, fill, edge);
    }

    // The head: the sphere's wrap, front at u = 0.75, top at the band's top.
    Band(*img, kHeadY, kHeadH, skin, 0.1f);
    const float fx = kKitSize * 0.75f;
    auto at = [](float v) { return static_cast<float>(kHeadY) + v * static_cast<float>(kHeadH); };
    // Hair over the crown and the back of the head, where the hair cap sits, with a soft line.
    for (int y = kHeadY; y < kHeadY + kHeadH; ++y)
        for (int x = 0; x < kKitSize; ++x) {
            const float dx = std::fabs(static_cast<float>(x) + 0.5f - fx);
            const float d = std::fmin(dx, static_cast<float>(kKitSize) - dx) / (kKitSize * 0.5f);  // 0 front, 1 back
            const float line = 0.7f - d * 0.3f;  // the hairline falls toward the nape
            const float v = (static_cast<float>(y - kHeadY) + 0.5f) / kHeadH;
            if (v > line) BlendOver(*img, x, y, hair, Mathf::Clamp01((v - line) * 40.0f));
        }
    const Color cheek = Mix(skin, Color::Hex(0xE57373), 0.25f);
    for (float side : {-1.0f, 1.0f}) {
        const float ex = fx + side * 7.0f;
        FillShape(*img, [&](float x, float y) { return CircleSdf(x, y, ex + side * 1.5f, at(0.44f), 3.0f); }, Color(cheek.r, cheek.g, cheek.b, 0.5f),
                  ex - 6, at(0.44f) - 5, ex + 6, at(0.44f) + 5);
        if (look.eyes) {
            FillShape(*img, [&](float x, float y) { return std::hypot((x - ex) / 3.0f, (y - at(0.555f)) / 2.0f) * 2.0f - 2.0f; },
                      Color::White(), ex - 4, at(0.555f) - 3, ex + 4, at(0.555f) + 3);
            FillShape(*img, [&](float x, float y) { return CircleSdf(x, y, ex - side * 0.4f, at(0.55f), 1.3f); },
                      Color::Hex(0x2B1B12), ex - 3, at(0.55f) - 3, ex + 3, at(0.55f) + 3);
            // Brows in the hair's colour; a frown turns their inner ends down.
            const float inner = look.frown ? -1.6f : 0.4f;
            FillShape(*img, [&](float x, float y) {
                return SegmentDistance(x, y, ex - side * 3.0f, at(0.625f) + inner, ex + side * 3.0f, at(0.625f) + 0.6f) - 0.8f;
            }, Mul(hair, 0.8f), ex - 5, at(0.625f) - 4, ex + 5, at(0.625f) + 4);
        }
    }
    // The nose's shadow and the mouth.
    const Color shadow = Mul(skin, 0.78f);
    FillShape(*img, [&](float x, float y) { return SegmentDistance(x, y, fx + 0.5f, at(0.53f), fx + 1.0f, at(0.46f)) - 0.8f; },
              Color(shadow.r, shadow.g, shadow.b, 0.8f), fx - 3, at(0.44f), fx + 4, at(0.56f));
    const Color lips = Mix(Mul(skin, 0.6f), Color::Hex(0x8E2424), 0.5f);
    FillShape(*img, [&](float x, float y) {
        // A slight smile: the ends a little higher than the middle.
        const float bend = (x - fx) * (x - fx) * 0.04f;
        return std::fabs(y - (at(0.385f) + bend)) - 0.7f + (std::fabs(x - fx) > 4.0f ? 10.0f : 0.0f);
    }, Color(lips.r, lips.g, lips.b, 1), fx - 5, at(0.385f) - 3, fx + 5, at(0.385f) + 3);
    return img;
}

}  // namespace

ImageRef Kit(const KitLook& look) {
    char name[96];
    std::snprintf(name, sizeof name, "Kit %06X %06X %06X %d", look.shirt, look.skin, look.hands, look.number);
    return Image::Deferred(name, kKitSize, kKitSize, [look] { return PaintKit(look); });
}

}  // namespace scenes::art
