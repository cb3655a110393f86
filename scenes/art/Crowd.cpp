// The crowd in the stands: rows of painted people on concrete terraces, the same people in
// each pose, one frame of the picture per pose, so the stands react by showing another frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/render/ImagePaint.h"
#include "scenes/art/ArtKit.h"

namespace scenes::art {

using namespace engine;
using namespace engine::ImagePaint;

namespace {

// Paints the stand's picture pixel by pixel. Crowd fixes the size and hands back a deferred image,
// whose painter draws the empty steps once, copies them for each pose, draws the people on the
// copy and stacks the frames upward in one atlas. A person has no stored state: looks and habits
// come from Hash of the seat, the row and a number for each trait, so the pose changes only how
// they are held. The steps and the people both divide the frame height by this row count, which
// keeps bodies lined up with their terraces.
constexpr int kRows = 6;

// Dark concrete steps, each lighter at its front edge, the higher ones in the roof's shade.
void Terraces(Image& img) {
    const float rowH = static_cast<float>(img.height) / kRows;
    for (int y = 0; y < img.height; ++y) {
        const float inRow = std::fmod(static_cast<float>(y), rowH) / rowH;
        const float depth = static_cast<float>(y) / static_cast<float>(img.height);
        for (int x = 0; x < img.width; ++x) {
            Color c = Mix(Color::Hex(0x5A6070), Color::Hex(0x343844), inRow);
            // Darkens by up to 30% towards the top of the frame, with a little grain per pixel.
            // Alpha is set again afterwards so that scaling the colour can't leave the step
            // translucent.
            c = Mul(c, 1.0f - depth * 0.3f + (Hash(x, y, 2) - 0.5f) * 0.05f);
            c.a = 1;
            img.Set(x, y, c);
        }
    }
}

// A capsule: `width` is taken off the distance to the segment, so it is half the line's thickness
// and the ends come out round. The box is one pixel wider than that on each side to leave room for
// the edge.
void Stroke(Image& img, float ax, float ay, float bx, float by, float width, const Color& c) {
    FillShape(img, [=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - width; }, c,
              std::fmin(ax, bx) - width - 1, std::fmin(ay, by) - width - 1, std::fmax(ax, bx) + width + 1, std::fmax(ay, by) + width + 1,
              true);
}

void Disc(Image& img, float cx, float cy, float r, const Color& c) {
    FillShape(img, [=](float x, float y) { return CircleSdf(x, y, cx, cy, r); }, c, cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1, true);
}

// One frame: everyone in the pose, back rows first so the nearer ones overlap them.
void People(Image& img, CrowdPose pose, Color teamA, Color teamB) {
    const std::array<Color, 6> others = {Color::Hex(0xF2F2F2), Color::Hex(0xFFC107), Color::Hex(0x212121),
                                         Color::Hex(0x43A047), Color::Hex(0x90A4AE), Color::Hex(0x795548)};
    const std::array<Color, 6> skins = {Color::Hex(0xF1C27D), Color::Hex(0xE0AC69), Color::Hex(0xC68642),
                                        Color::Hex(0x8D5524), Color::Hex(0xFFDBAC), Color::Hex(0x5C3A21)};
    const std::array<Color, 5> hairs = {Color::Hex(0x2B1B12), Color::Hex(0x4E342E), Color::Hex(0xD4A84B),
                                        Color::Hex(0x111111), Color::Hex(0x9E9E9E)};
    const float rowH = static_cast<float>(img.height) / kRows;
    const float spacing = rowH * 0.44f;
    // At the default 512 by 256, rowH is 42.7 and spacing 18.8, so 27 people fit. The maximum
    // keeps one person in a very narrow picture, and cx below divides by this count.
    const int perRow = std::max(1, static_cast<int>(static_cast<float>(img.width) / spacing));
    const bool cheering = pose == CrowdPose::CheerA || pose == CrowdPose::CheerB;
    const bool standing = cheering || pose == CrowdPose::Groan;
    const float wave = pose == CrowdPose::CheerB ? -1.0f : 1.0f;
    for (int r = kRows - 1; r >= 0; --r) {
        const float baseY = static_cast<float>(r) * rowH + rowH * 0.26f;
        // From 1.0 in the front row down to 0.75 in the back one, in keeping with the darker upper
        // steps.
        const float shade = 1.0f - static_cast<float>(r) / kRows * 0.3f;
        for (int i = 0; i < perRow; ++i) {
            // The pose takes no part in this test, so a seat is empty in every frame or in none.
            // Reusing one of these trait numbers for something new would tie the two traits
            // together.
            if (Hash(i, r, 12) < 0.05f) continue;  // an empty seat
            auto lit = [&](Color c, float k = 1.0f) {
                c = Mul(c, shade * k);
                c.a = 1;
                return c;
            };
            const float pick = Hash(i, r, 13);
            // Below 0.55 wears teamA, up to 0.8 teamB, the rest a neutral colour. The factor 5.99
            // keeps the index at 5 even for a hash of 1, so it has to follow the size of the
            // array.
            const Color shirt = lit(pick < 0.55f ? teamA : pick < 0.8f ? teamB : others[static_cast<std::size_t>(Hash(i, r, 14) * 5.99f)],
                                    0.85f + Hash(i, r, 15) * 0.25f);
            const Color skin = lit(skins[static_cast<std::size_t>(Hash(i, r, 16) * 5.99f)]);
            const Color hair = lit(hairs[static_cast<std::size_t>(Hash(i, r, 19) * 4.99f)]);
            // Body shapes: slim, broad, and now and then a child.
            const float build = Hash(i, r, 20);
            const float scale = build < 0.12f ? 0.78f : 1.0f;
            // A child's build is also below 0.45, so children get the slim width and then the
            // smaller scale on top.
            const float bw = rowH * (build < 0.45f ? 0.12f : build < 0.85f ? 0.15f : 0.19f) * scale;
            const float bh = rowH * 0.2f * scale;
            const float headR = rowH * 0.1f * scale;
            // Seats share out the whole width evenly, so the gap across the tiling edge matches
            // the others. The jitter is at most a fifth of the spacing either way.
            float cx = (static_cast<float>(i) + 0.5f) * static_cast<float>(img.width) / static_cast<float>(perRow) +
                       (Hash(i, r, 11) - 0.5f) * spacing * 0.4f;
            // Standing lifts the whole body; the idle crowd shifts about a little between frames.
            const float jump = pose == CrowdPose::CheerB ? rowH * 0.04f * (Hash(i, r, 22) < 0.5f ? 1.0f : -1.0f) : 0.0f;
            // In CheerB half the people rise to 0.24 of a row and half sink to 0.16, so switching
            // between the cheer frames looks like jumping out of step.
            const float lift = standing ? rowH * 0.2f + jump : 0.0f;
            const bool fidgets = pose == CrowdPose::IdleB && Hash(i, r, 21) < 0.4f;
            if (fidgets) cx += Hash(i, r, 23) < 0.5f ? -1.2f : 1.2f;
            // bodyY is the body's middle and bh half its height, so the feet end stays at baseY
            // plus lift whatever the scale.
            const float bodyY = baseY + bh + lift;
            const float top = bodyY + bh;
            const float headY = top + headR * 0.85f;
            const bool scarf = Hash(i, r, 24) < 0.3f;
            const bool flag = Hash(i, r, 25) < 0.045f;
            const Color scarfA = lit(pick < 0.5f ? teamA : teamB), scarfB = lit(Color::White(), 0.9f);

            FillShape(img, [&](float x, float y) { return RoundBoxSdf(x, y, cx, bodyY, bw, bh, bw * 0.8f); }, shirt, cx - bw - 2,
                      bodyY - bh - 2, cx + bw + 2, top + 2, true);
            // Arms: where the hands go in this pose.
            const float arm = std::fmax(1.2f, rowH * 0.045f * scale);
            const float sy = top - arm;
            for (float side : {-1.0f, 1.0f}) {
                const float sx = cx + side * (bw - arm * 0.5f);
                float hx = sx, hy = sy;
                bool show = true;
                if (cheering && scarf) {
                    // These points must match the ends and height of the scarf drawn further down,
                    // or the hands come away from it.
                    hx = cx + side * (bw + headR * 0.9f), hy = headY + headR * 2.2f;  // the scarf held up high
                } else if (cheering) {
                    // The angle is measured from upright. `wave` changes sign between the cheer
                    // frames, so the arm leaning further out swaps sides.
                    const float a = (side * wave > 0 ? 0.5f : 0.25f) + Hash(i, r, 26) * 0.2f;  // a V, waving
                    hx = sx + side * std::sin(a) * rowH * 0.38f, hy = sy + std::cos(a) * rowH * 0.38f;
                } else if (pose == CrowdPose::Groan) {
                    // Elbows out, hands on the head.
                    const float ex = sx + side * headR * 1.6f, ey = headY;
                    Stroke(img, sx, sy, ex, ey, arm, shirt);
                    hx = cx + side * headR * 0.5f, hy = headY + headR * 0.9f;
                    Stroke(img, ex, ey, hx, hy, arm, shirt);
                    // The arm is already drawn in two pieces through the elbow; this stops a
                    // third, straight stroke from shoulder to hand.
                    show = false;
                } else if (fidgets && Hash(i, r, 27) < 0.35f) {
                    hx = cx + side * arm * 0.8f, hy = top - bh * 0.5f;  // clapping
                } else {
                    // Skips the hand's disc as well as the arm.
                    continue;  // arms at rest, by the sides
                }
                if (show) Stroke(img, sx, sy, hx, hy, arm, shirt);
                Disc(img, hx, hy, arm * 1.1f, skin);
            }
            // Head, with hair on top.
            Disc(img, cx, headY, headR, skin);
            // The larger of the two distances keeps only what lies in both shapes: a circle
            // slightly bigger than the head, cut off below the hairline.
            FillShape(img, [&](float x, float y) {
                return std::fmax(CircleSdf(x, y, cx, headY + headR * 0.2f, headR * 1.02f), headY + headR * 0.35f - y);
            }, hair, cx - headR - 2, headY, cx + headR + 2, headY + headR * 1.4f, true);
            if (pose == CrowdPose::Groan) {  // the hands again, over the hair
                Disc(img, cx - headR * 0.5f, headY + headR * 0.9f, arm * 1.1f, skin);
                Disc(img, cx + headR * 0.5f, headY + headR * 0.9f, arm * 1.1f, skin);
            }
            if (scarf) {
                if (cheering) {
                    const float y = headY + headR * 2.2f;
                    const float x0 = cx - bw - headR * 0.9f, x1 = cx + bw + headR * 0.9f;
                    // Short pieces in alternating colours make the stripes, and the minimum trims
                    // the last one. A scarf 17.9 pixels long gets six pieces, the last 2.9 long.
                    for (float x = x0; x < x1; x += 3.0f)
                        Stroke(img, x, y, std::fmin(x + 3.0f, x1), y, arm * 0.9f,
                               static_cast<int>((x - x0) / 3.0f) % 2 ? scarfB : scarfA);
                } else {
                    Stroke(img, cx - bw * 0.8f, top - 1.0f, cx + bw * 0.8f, top - 1.0f, arm * 0.8f, scarfA);
                    Stroke(img, cx + bw * 0.4f, top - 1.0f, cx + bw * 0.5f, top - bh * 0.9f, arm * 0.7f, scarfA);
                }
            }
            if (flag) {
                // A pole from the raised hand with the team's flag: hanging at rest, flying in a cheer.
                const float px = cx + bw + arm, py = cheering ? headY + headR : top;
                const float len = rowH * 0.75f;
                Stroke(img, px, py, px, py + len, 0.7f, lit(Color::Hex(0xBDBDBD)));
                const float fw = rowH * 0.45f, fh = rowH * 0.3f;
                const float dir = cheering ? wave : 1.0f;
                const float droop = cheering ? 0.0f : fh * 0.5f;
                const Color fa = lit(teamA), fb = lit(teamB);
                // `dir` mirrors the cloth, so t grows from the pole towards either side, and the
                // box spans both. The middle line sinks with t by `droop` and ripples slightly.
                // The test along t is scaled by fw to be in pixels like the one across. Even seats
                // fly teamA's colour, odd ones teamB's.
                FillShape(img, [&](float x, float y) {
                    const float t = (x - px) * dir / fw;  // 0 at the pole, 1 at the free end
                    const float mid = py + len - fh * 0.5f - droop * t + std::sin(t * 5.0f) * 1.2f;
                    return std::fmax(std::fabs(y - mid) - fh * 0.5f, std::fmax(-t, t - 1.0f) * fw);
                }, std::fmod(std::fabs(static_cast<float>(i)), 2.0f) < 1.0f ? fa : fb, px - fw - 1, py + len - fh - droop - 3,
                          px + fw + 1, py + len + 3, true);
                // The white band sits a third of the way out and drops by a third of the droop, so
                // it follows the hanging cloth.
                Stroke(img, px + dir * fw * 0.33f, py + len - fh - droop * 0.33f + 1, px + dir * fw * 0.33f, py + len - 1 - droop * 0.33f,
                       fh * 0.12f, lit(Color::White()));
            }
        }
    }
}

ImageRef PaintCrowd(int width, int frameHeight, Color teamA, Color teamB, int poses) {
    auto atlas = std::make_shared<Image>("Crowd", width, frameHeight * poses);
    atlas->repeat = true;
    // Each pose on its own picture, so nothing a person holds up spills into the next frame.
    Image steps("CrowdSteps", width, frameHeight);
    Terraces(steps);
    for (int k = 0; k < poses; ++k) {
        Image frame = steps;
        People(frame, static_cast<CrowdPose>(k), teamA, teamB);
        // The pixel count serves both as the offset and as the number of bytes, which holds only
        // while a pixel element is one byte. Frame k begins at row k times frameHeight, so the
        // order of CrowdPose is the order of the frames.
        std::memcpy(&atlas->pixels[static_cast<std::size_t>(k) * frame.pixels.size()], frame.pixels.data(), frame.pixels.size());
    }
    return atlas;
}

}  // namespace

// Clamping comes first because the announced height and the painter must agree on the number of
// frames, and each frame number must be a valid pose; 0 gives one frame. The painter captures by
// value, as it can run after this call has returned.
ImageRef Crowd(int width, int frameHeight, Color teamA, Color teamB, int poses) {
    poses = std::clamp(poses, 1, kCrowdPoseCount);
    return Image::Deferred("Crowd", width, frameHeight * poses, [=] { return PaintCrowd(width, frameHeight, teamA, teamB, poses); });
}

}  // namespace scenes::art
