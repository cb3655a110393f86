/*
 * Paints the game's pictures from formulas and assembles the footballer from stretched primitives.
 * A painter in the `eager` namespace fills its image at once; the function of the same name
 * outside it returns a deferred image or sprite that calls the painter when pixels are first
 * needed. The outer function states size and border beforehand, so both copies of those numbers
 * must agree. Shapes are mostly given as signed distances, negative inside, which become coverage
 * over about a pixel and are laid down from back to front. The app icon skips the deferral.
 */
#include "scenes/art/ArtKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/ImagePaint.h"

namespace scenes::art {

using namespace engine;
using namespace engine::ImagePaint;

namespace {

// The footballer at a level of detail (the segments around a limb and around the head) in a
// pose.
MeshRef FigureAt(int limbSegments, int limbRings, int headSegments, int headRings, bool hair, FigurePose pose) {
    // One piece of the body before merging: a shared primitive, its place, lean and stretch, and
    // the kit colour it takes. Parts with `arm` at 0 ignore the pose.
    struct Part {
        FigurePart colour;
        MeshRef mesh;
        Vector3 position;
        Vector3 euler;
        Vector3 scale;
        int arm = 0;  // -1, 1: turns with that arm about its shoulder
    };
    // The capsule is 0.5 in radius and 2 high, and the helper below divides those out. A sock of
    // radius 0.062 and height 0.5 gets the scale {0.124, 0.25, 0.124}: 0.5 * 0.124 = 0.062 and 2 *
    // 0.25 = 0.5.
    const MeshRef limb = Mesh::Capsule(0.5f, 2.0f, limbSegments, limbRings);  // scaled per part
    const MeshRef ball = Mesh::Sphere(0.5f, headSegments, headRings);
    const MeshRef block = Mesh::Box();
    // A hand is a few pixels: half the head's detail.
    const MeshRef fist = Mesh::Sphere(0.5f, std::max(4, headSegments / 2), std::max(3, headRings / 2));
    auto capsule = [&](float r, float h) { return Vector3{r * 2, h * 0.5f, r * 2}; };
    std::vector<Part> parts;
    for (float side : {-1.0f, 1.0f}) {
        const int arm = side < 0 ? -1 : 1;
        parts.push_back({FigureBoots, block, {0.1f * side, 0.045f, -0.03f}, {}, {0.11f, 0.09f, 0.26f}});
        parts.push_back({FigureSocks, limb, {0.1f * side, 0.29f, 0}, {}, capsule(0.062f, 0.5f)});
        parts.push_back({FigureSkin, limb, {0.1f * side, 0.56f, 0}, {}, capsule(0.07f, 0.2f)});
        parts.push_back({FigureShorts, limb, {0.1f * side, 0.76f, 0}, {}, capsule(0.088f, 0.36f)});
        // The sign of `side` mirrors both the place and the lean. Turned by 8 degrees the lower
        // arm's top tips toward the body and its hand end away from it.
        parts.push_back({FigureSkin, limb, {0.265f * side, 1.08f, -0.01f}, {0, 0, 8 * side}, capsule(0.048f, 0.5f), arm});
        parts.push_back({FigureHands, fist, {0.29f * side, 0.84f, -0.015f}, {}, {0.085f, 0.1f, 0.075f}, arm});
        parts.push_back({FigureShirt, limb, {0.245f * side, 1.33f, 0}, {0, 0, 12 * side}, capsule(0.066f, 0.26f), arm});
    }
    // The hips are a capsule laid on its side by the 90 degree turn, so its scaled height, 2 * 0.2
    // = 0.4, becomes the width across the body.
    parts.push_back({FigureShorts, limb, {0, 0.9f, 0}, {0, 0, 90}, {0.25f, 0.2f, 0.22f}});
    // The index is taken just before the push, so it names the torso itself; the same goes for the
    // head below. The picture mapping further down compares against these two, so nothing may be
    // inserted between an index and its part.
    const std::size_t torso = parts.size();
    parts.push_back({FigureShirt, limb, {0, 1.22f, 0}, {}, {0.4f, 0.3f, 0.25f}});
    parts.push_back({FigureSkin, limb, {0, 1.53f, 0}, {}, capsule(0.05f, 0.14f)});
    const std::size_t head = parts.size();
    parts.push_back({FigureSkin, ball, {0, 1.67f, 0}, {}, {0.21f, 0.24f, 0.22f}});
    if (hair) parts.push_back({FigureHair, ball, {0, 1.71f, 0.012f}, {}, {0.22f, 0.2f, 0.225f}});
    // The arms turn outward about the shoulders, up to overhead.
    const float raise = pose == FigurePose::ArmsUp ? 160.0f : pose == FigurePose::ArmsOut ? 60.0f : 0.0f;
    auto mesh = std::make_shared<Mesh>("Figure");
    const float texel = 1.0f / kKitSize;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        Vector3 at = p.position;
        Quaternion turn = Quaternion::Euler(p.euler);
        // Turning an arm moves the part's centre about the shoulder and also turns the part
        // itself. With the arms out, the hand at (0.29, 0.84) lies (0.09, -0.58) from the
        // shoulder; 60 degrees take that to (0.55, -0.21), so the hand ends near (0.75, 1.21). The
        // other arm gets the opposite angle and mirrors it.
        if (p.arm != 0 && raise > 0.0f) {
            const Vector3 shoulder{0.2f * static_cast<float>(p.arm), 1.42f, 0.0f};
            const Quaternion q = Quaternion::Euler(0, 0, raise * static_cast<float>(p.arm));
            at = shoulder + q * (at - shoulder);
            // The order matters: the part's own lean applies first and the shoulder's turn on top
            // of it.
            turn = q * turn;
        }
        // Remembers where this part's vertices will begin, so the loop below remaps these alone
        // and leaves the parts already merged as they are.
        const std::size_t first = mesh->uv.size();
        mesh->Append(*p.mesh, Matrix4x4::TRS(at, turn, p.scale));
        // Into the kit picture: the head and the torso keep their own wrap, inside their band
        // (a texel in from its edges, so filtering never reaches the next band); every other
        // part sits on the middle of its plain cell.
        for (std::size_t k = first; k < mesh->uv.size(); ++k) {
            // The picture is split by height: 0 to 0.125 holds eight plain cells, 0.125 to 0.5 the
            // torso and 0.5 to 1 the head. A plain part collapses to one point, the middle of its
            // cell: colour index 2 gives u = 2.5 / 8 = 0.3125 and v = 0.0625.
            Vector2& uv = mesh->uv[k];
            if (i == head)
                uv = {uv.x, 0.5f + texel + uv.y * (0.5f - 2 * texel)};
            else if (i == torso)
                uv = {uv.x, 0.125f + texel + uv.y * (0.375f - 2 * texel)};
            else
                uv = {(static_cast<float>(p.colour) + 0.5f) / 8.0f, 0.0625f};
        }
    }
    return mesh;
}

}  // namespace

// Builds the same pose three times, at falling detail. The pose must go to all three, or the arms
// would jump at the switch of detail and the shadow would not match the body.
MeshRef Figure(FigurePose pose) {
    MeshRef mesh = FigureAt(12, 4, 16, 10, true, pose);
    // From the kicker's spot the wall and the keeper stand 9 m and more away, where a limb is a
    // few pixels wide: six sides read the same there. The shadow needs less still.
    mesh->lowDetail = FigureAt(6, 1, 8, 4, true, pose);
    mesh->lowDetail->name = "Figure (far)";
    // The switch at 6 m lies well short of the 9 m where the wall stands, so figures there are
    // already drawn in the light version.
    mesh->lowDetailDistance = 6.0f;
    // The shadow leaves the hair out, as it rises only about 2 cm above the head. At this detail
    // the floors on the fist take effect: 6 / 2 = 3 segments become 4 and 3 / 2 = 1 ring becomes
    // 3.
    mesh->shadowCaster = FigureAt(4, 1, 6, 3, false, pose);
    mesh->shadowCaster->name = "Figure (shadow)";
    return mesh;
}

// --- the pitch --------------------------------------------------------------------------------

// The painters themselves; the functions of the header hand out deferred images that call them
// on first draw.
namespace eager {

namespace {

// The painted lines of the half pitch: how far (X, Z) lies from the nearest line, and from
// the nearest spot's rim (negative inside), in metres.
struct LineDistances {
    float line, spot;
};
// X runs from the middle of the pitch to either side and Z from the halfway line at 0 to the goal
// line at L. Both pitch painters call this for each pixel, so their markings lie in the same
// places.
LineDistances PitchLineDistances(float X, float Z) {
    const float W = kPitchWidth, L = kPitchHalfLength;
    const float penaltyZ = L - 16.5f, goalAreaZ = L - 5.5f, spotZ = L - 11.0f;
    float d = 1e9f;
    auto seg = [&](float ax, float az, float bx, float bz) { d = std::min(d, SegmentDistance(X, Z, ax, az, bx, bz)); };
    // Measures the distance to the whole circle, then lets `keep` drop the stretches that aren't
    // painted; a dropped point leaves `d` as it was. The last argument is the penalty area's front
    // edge relative to the centre: for the penalty arc it is (L - 16.5) - (L - 11) = -5.5, so only
    // points more than 5.5 m in front of the spot count.
    auto arc = [&](float cx, float cz, float r, bool (*keep)(float, float, float, float)) {
        const float dist = std::fabs(std::hypot(X - cx, Z - cz) - r);
        if (keep(X - cx, Z - cz, r, penaltyZ - cz)) d = std::min(d, dist);
    };
    // The outline comes first: two touchlines, the goal line and the halfway line; the penalty and
    // goal areas follow, each without a side of its own on the goal line.
    seg(-W / 2, 0, -W / 2, L);
    seg(W / 2, 0, W / 2, L);
    seg(-W / 2, L, W / 2, L);
    seg(-W / 2, 0, W / 2, 0);
    seg(-20.16f, penaltyZ, 20.16f, penaltyZ);
    seg(-20.16f, penaltyZ, -20.16f, L);
    seg(20.16f, penaltyZ, 20.16f, L);
    seg(-9.16f, goalAreaZ, 9.16f, goalAreaZ);
    seg(-9.16f, goalAreaZ, -9.16f, L);
    seg(9.16f, goalAreaZ, 9.16f, L);
    // The penalty arc: only the part outside the penalty area.
    arc(0, spotZ, 9.15f, [](float, float dz, float, float limit) { return dz < limit; });
    // The centre circle's half on this side.
    arc(0, 0, 9.15f, [](float, float dz, float, float) { return dz >= 0; });
    // Corner arcs, inside the field.
    arc(-W / 2, L, 1.0f, [](float dx, float dz, float, float) { return dx >= 0 && dz <= 0; });
    arc(W / 2, L, 1.0f, [](float dx, float dz, float, float) { return dx <= 0 && dz <= 0; });
    // The nearer of the penalty spot and the centre spot, less their radius of 0.2 m, so the value
    // is zero on the rim.
    const float spot = std::min(std::hypot(X, Z - spotZ), std::hypot(X, Z)) - 0.2f;
    return {d, spot};
}

}  // namespace

ImageRef Pitch(int width, int height) {
    auto img = std::make_shared<Image>("Pitch", width, height);
    img->repeat = false;
    const float W = kPitchWidth, L = kPitchHalfLength, m = kPitchMargin;
    // The picture covers the half pitch plus the margin on all four sides. Row 0 is therefore at Z
    // = -m, behind the halfway line, and the middle column is at X = 0.
    const float spanX = W + 2 * m, spanZ = L + 2 * m;
    const float mx = spanX / static_cast<float>(width), mz = spanZ / static_cast<float>(height);
    // The larger of the two pixel sizes is used, so an edge is at least a pixel soft along the
    // coarser axis and never jagged there.
    const float px = std::max(mx, mz);  // metres per pixel, for edge smoothing
    const float half = 0.07f;           // half the width of a painted line (12 cm lines, a touch wider)
    const Color light = Color::Hex(0x55B24A), dark = Color::Hex(0x3A8A34);
    for (int y = 0; y < height; ++y) {
        const float Z = (static_cast<float>(y) + 0.5f) * mz - m;
        for (int x = 0; x < width; ++x) {
            const float X = (static_cast<float>(x) + 0.5f) * mx - spanX * 0.5f;
            // Mown stripes across the pitch, ten to the half, with a soft edge and grain.
            const float stripePos = Z / (L / 10.0f);
            const float f = stripePos - std::floor(stripePos);
            // In the margin Z is negative and the remainder can be -1, so the test is against 0
            // rather than 1.
            const bool odd = static_cast<int>(std::floor(stripePos)) % 2 != 0;
            float mixv = odd ? 1.0f : 0.0f;
            const float edge = 0.04f;
            // A stripe starts as an even mix with its neighbour's shade and reaches its own 4% of
            // the way in. At f = 0.02 the weight is 0.5 + 0.5 * 0.5 = 0.75.
            if (f < edge) mixv = Mathf::Lerp(odd ? 0.0f : 1.0f, mixv, 0.5f + 0.5f * f / edge);
            Color g = Mix(light, dark, mixv);
            const float grain = Fbm(X * 3.0f, Z * 3.0f, 3, 3) * 0.16f - 0.08f + (Hash(x, y, 9) - 0.5f) * 0.05f;
            g = Mul(g, 1.0f + grain);
            const float wear = Fbm(X * 0.15f, Z * 0.15f, 5, 2);
            // Wear shows where the slow noise passes 0.62 and stays partial: even a noise value of
            // 1 gives 0.38 * 2 * 0.5 = 0.38 of the worn colour.
            g = Mix(g, Color::Hex(0x6E9A45), Mathf::Clamp01((wear - 0.62f) * 2.0f) * 0.5f);
            g.a = 1;
            // The grass has to be in the image before the lines, because BlendOver mixes with the
            // pixel already there.
            img->Set(x, y, g);

            const LineDistances d = PitchLineDistances(X, Z);
            // Coverage is one half exactly on the line's edge and runs from 1 to 0 across one
            // pixel. With px = 0.1 m, a point 0.07 m from the line's middle gets 0.5 and one at
            // 0.12 m gets 0.
            float cov = Mathf::Clamp01((half - d.line) / px + 0.5f);
            // Taking the larger coverage, rather than blending twice, keeps the paint's opacity
            // the same where a spot meets a line.
            cov = std::max(cov, Mathf::Clamp01(-d.spot / px + 0.5f));
            if (cov > 0) BlendOver(*img, x, y, Color{0.97f, 0.98f, 0.95f, 0.95f}, cov);
        }
    }
    return img;
}

ImageRef SandPitch(Color sand, int width, int height) {
    auto img = std::make_shared<Image>("SandPitch", width, height);
    img->repeat = false;
    const float W = kPitchWidth, L = kPitchHalfLength, m = kPitchMargin;
    // The same frame as the grass pitch, so either picture can lie on the same ground and its
    // markings fall on the same metres.
    const float spanX = W + 2 * m, spanZ = L + 2 * m;
    const float mx = spanX / static_cast<float>(width), mz = spanZ / static_cast<float>(height);
    const float px = std::max(mx, mz);
    // Ropes are thicker than paint so they read from the spot; a dark rim where they sink in.
    const float half = 0.11f, rim = 0.07f;
    const Color rope = Color::Hex(0x1F5FBF), shade = Color::Hex(0x4A3A22);
    for (int y = 0; y < height; ++y) {
        const float Z = (static_cast<float>(y) + 0.5f) * mz - m;
        for (int x = 0; x < width; ++x) {
            const float X = (static_cast<float>(x) + 0.5f) * mx - spanX * 0.5f;
            // Raked ripples across the pitch and fine grain, never stripes as on grass.
            const float ripple = Fbm(X * 0.6f, Z * 2.2f, 41, 3) * 0.12f - 0.06f;
            const float grain = (Hash(x, y, 17) - 0.5f) * 0.08f;
            const float patch = Fbm(X * 0.08f, Z * 0.08f, 43, 3) * 0.14f - 0.07f;
            // The three noises are added and applied once to the given sand colour, so they shift
            // its brightness and leave its hue alone.
            Color c = Mul(sand, 1.0f + ripple + grain + patch);
            c.a = 1;
            img->Set(x, y, c);

            const LineDistances d = PitchLineDistances(X, Z);
            // The shade reaches 0.11 + 0.07 = 0.18 m from a line's middle, and 0.07 m beyond a
            // spot's rim.
            const float shadow = std::max(Mathf::Clamp01((half + rim - d.line) / px + 0.5f),
                                          Mathf::Clamp01((rim - d.spot) / px + 0.5f));
            // Shade goes down before the rope; the other way round it would darken the rope as
            // well.
            if (shadow > 0) BlendOver(*img, x, y, Color{shade.r, shade.g, shade.b, 0.45f}, shadow);
            const float cov = std::max(Mathf::Clamp01((half - d.line) / px + 0.5f), Mathf::Clamp01(-d.spot / px + 0.5f));
            if (cov > 0) BlendOver(*img, x, y, rope, cov);
        }
    }
    return img;
}

ImageRef Grass(int size) {
    auto img = std::make_shared<Image>("Grass", size, size);
    img->repeat = true;
    const Color base = Color::Hex(0x3D8C36);
    const int period = 8;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The width and the height of the picture each cover exactly 8 noise units, the same
            // as the period, so the column after the last would be u = 8, which equals u = 0, and
            // the tiles join without a seam.
            const float u = static_cast<float>(x) / size * period, v = static_cast<float>(y) / size * period;
            // Periodic in both axes: sample noise on a torus-like lattice.
            float n = Fbm(u, v, 21, 3, period);
            // The grain by pixel has no link between neighbours, so it needs no wrapping.
            n += (Hash(x, y, 4) - 0.5f) * 0.25f;
            Color c = Mul(base, 0.86f + n * 0.28f);
            c.a = 1;
            img->Set(x, y, c);
        }
    return img;
}

ImageRef Lawn(int width, int height) {
    auto img = std::make_shared<Image>("Lawn", width, height);
    img->repeat = false;
    const Color light = Color::Hex(0x2E9E4A), dark = Color::Hex(0x23823B);
    for (int y = 0; y < height; ++y) {
        // Distance into the picture: the stripes shrink towards the top (the far side).
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
        // Perspective by a reciprocal: about 1 / 1.75 = 0.57 at the bottom row and 1 / 0.25 = 4 at
        // the top. The stripe number thus goes from about 1.3 to 8.8, slowly at first and then
        // faster, which narrows the stripes toward the top.
        const float depth = 1.0f / (0.25f + (1.0f - v) * 1.5f);
        const float stripe = depth * 2.2f;
        const bool odd = static_cast<int>(std::floor(stripe)) % 2 != 0;
        for (int x = 0; x < width; ++x) {
            Color c = odd ? dark : light;
            const float grain = Fbm(static_cast<float>(x) * 0.05f, depth * 6.0f, 41, 3) * 0.14f - 0.07f + (Hash(x, y, 42) - 0.5f) * 0.04f;
            // Darker far off, as the stands shade it.
            c = Mul(c, (1.0f + grain) * (0.8f + 0.2f * (1.0f - v)));
            c.a = 1;
            img->Set(x, y, c);
        }
    }
    return img;
}

// --- the ball ---------------------------------------------------------------------------------

ImageRef BallPanels(Color hexagons, Color pentagons, int width, int height) {
    // For each pixel the painter finds the direction it shows on the ball, compares it with the
    // face centres, and derives both the panel's colour and the seam from the two closest faces.
    auto img = std::make_shared<Image>("Ball", width, height);
    img->repeat = true;
    // Pentagon centres: the icosahedron's vertices; hexagon centres: its face centres (the
    // dodecahedron's vertices). Comparing angular distances less each face's own angular
    // in-radius puts the seams where a stitched ball has them.
    const float phi = (1.0f + std::sqrt(5.0f)) * 0.5f, iphi = 1.0f / phi;
    // Twelve directions for the pentagons and twenty for the hexagons, scaled to length 1 so that
    // a dot product gives the cosine of the angle between them.
    std::vector<Vector3> pent, hex;
    for (float a : {-1.0f, 1.0f})
        for (float b : {-phi, phi}) {
            pent.push_back(Vector3{0, a, b}.Normalized());
            pent.push_back(Vector3{a, b, 0}.Normalized());
            pent.push_back(Vector3{b, 0, a}.Normalized());
        }
    for (float a : {-1.0f, 1.0f})
        for (float b : {-1.0f, 1.0f})
            for (float c : {-1.0f, 1.0f}) hex.push_back(Vector3{a, b, c}.Normalized());
    for (float a : {-iphi, iphi})
        for (float b : {-phi, phi}) {
            hex.push_back(Vector3{0, a, b}.Normalized());
            hex.push_back(Vector3{a, b, 0}.Normalized());
            hex.push_back(Vector3{b, 0, a}.Normalized());
        }
    const float pentRadius = 0.2877f, hexRadius = 0.3710f;  // radians, centre to edge middle
    const Color seam = Color::Hex(0x2B2B2B);
    // A face of the cube (a third of the width) spans a quarter turn of the ball.
    const float pxAngle = 0.5f * Mathf::PI / (static_cast<float>(width) / 3.0f);
    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / height;
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / width;
            const Vector3 dir = BallPictureDirection(u, v);
            float best = 1e9f, second = 1e9f;
            bool bestPent = false;
            // Keeps the two smallest values in one pass: a new best pushes the old one down to
            // second, so both are right whatever order the faces come in.
            auto consider = [&](const Vector3& c, float radius, bool isPent) {
                // The clamp guards acos: rounding can bring the dot product of two unit vectors
                // just above 1, and acos would then return NaN.
                const float ang = std::acos(Mathf::Clamp(Vector3::Dot(dir, c), -1.0f, 1.0f)) - radius;
                if (ang < best) {
                    second = best;
                    best = ang;
                    bestPent = isPent;
                } else if (ang < second) {
                    second = ang;
                }
            };
            for (const Vector3& c : pent) consider(c, pentRadius, true);
            for (const Vector3& c : hex) consider(c, hexRadius, false);
            // Where two faces are equally near the difference is 0, and that is where the seam
            // runs. With best = -0.10 and second = 0.06 the gap is 0.08, which shades the panel to
            // 0.88 + 0.12 * 0.67 = 0.96.
            const float gap = (second - best) * 0.5f;  // angular distance to the nearest seam
            Color c = bestPent ? pentagons : hexagons;
            // Panels bulge slightly: a little darker towards their seams.
            c = Mul(c, 0.88f + 0.12f * Mathf::Clamp01(gap / 0.12f));
            const float seamWidth = 0.012f;
            // The seam reaches 0.012 radians to either side of the meeting line, its edge softened
            // over the angle one pixel covers.
            const float cov = Mathf::Clamp01((seamWidth - gap) / pxAngle + 0.5f);
            c = Mix(c, seam, cov);
            c.a = 1;
            img->Set(x, y, c);
        }
    }
    return img;
}

// --- the crowd --------------------------------------------------------------------------------

// --- the sky ----------------------------------------------------------------------------------

ImageRef Sky(int width, int height) {
    auto img = std::make_shared<Image>("Sky", width, height);
    img->repeat = true;
    const Color zenith = Color::Hex(0x2A66C4), horizon = Color::Hex(0xCFE5F6), ground = Color::Hex(0x8A9AA6);
    const int period = 12;
    for (int y = 0; y < height; ++y) {
        // Rows map evenly to -1..1, bottom to top, with the horizon halfway up; the half pixel
        // keeps either end from being reached.
        const float elev = (static_cast<float>(y) + 0.5f) / height * 2.0f - 1.0f;  // -1 down, 1 up
        for (int x = 0; x < width; ++x) {
            Color c;
            if (elev >= 0) {
                // A power below 1 makes the blue come in quickly above the horizon: at 0.1 of the
                // way up the mix is already about 0.28.
                c = Mix(horizon, zenith, std::pow(elev, 0.55f));
                // Once round the picture is exactly one noise period, so the clouds meet where the
                // left and right edges join.
                const float u = static_cast<float>(x) / width * period;
                // Clouds flatten towards the horizon: stretch the noise by elevation.
                const float n = Fbm(u, elev * 6.0f / std::max(0.15f, elev + 0.1f), 31, 5, period);
                // Clouds are densest at elevation 0.25 and gone above about 0.70; at the horizon
                // 0.45 of them remains.
                const float band = Mathf::Clamp01(1.0f - std::fabs(elev - 0.25f) * 2.2f);
                const float cloud = Mathf::Clamp01((n - 0.52f) * 3.5f) * band;
                // Thin cloud is greyish and turns white by a noise value of 0.75, so the edges
                // look softer than the middles.
                const Color cloudColour = Mix(Color::Hex(0xB9C6D3), Color::White(), Mathf::Clamp01((n - 0.5f) * 4.0f));
                c = Mix(c, cloudColour, cloud * 0.9f);
            } else {
                c = Mix(horizon, ground, std::pow(-elev, 0.5f));
            }
            c.a = 1;
            img->Set(x, y, c);
        }
    }
    return img;
}

ImageRef NightSky(int width, int height) {
    auto img = std::make_shared<Image>("NightSky", width, height);
    // The base colour depends on the row alone and a star on its own pixel alone, so the picture
    // wraps sideways without a periodic noise.
    img->repeat = true;
    // The floodlights' glow hangs low over the stands; overhead the sky goes black.
    const Color zenith = Color::Hex(0x01020A), horizon = Color::Hex(0x15244A), ground = Color::Hex(0x05080C);
    for (int y = 0; y < height; ++y) {
        const float elev = (static_cast<float>(y) + 0.5f) / height * 2.0f - 1.0f;  // -1 down, 1 up
        for (int x = 0; x < width; ++x) {
            Color c = elev >= 0 ? Mix(horizon, zenith, std::pow(elev, 0.4f)) : Mix(horizon, ground, std::pow(-elev, 0.5f));
            // A few stars, thinning towards the haze at the horizon; one pixel, a few brighter.
            if (elev > 0.12f) {
                const float h = Hash(x, y, 53);
                // With evenly spread hash values about one pixel in 400 becomes a star.
                if (h > 0.9975f) {
                    // Brightness takes a second hash, as the first is always close to 1 here and
                    // would make the stars alike. The last factor fades them in from elevation
                    // 0.12 to full strength at 0.37.
                    const float bright = (0.45f + 0.55f * Hash(x, y, 54)) * Mathf::Clamp01((elev - 0.12f) * 4.0f);
                    c = Mix(c, Color::Hex(0xE8EEFF), bright);
                }
            }
            c.a = 1;
            img->Set(x, y, c);
        }
    }
    return img;
}

ImageRef Boards(int width, int height) {
    auto img = std::make_shared<Image>("Boards", width, height);
    img->repeat = true;
    struct Panel {
        Color back, text;
        const char* label;
    };
    const std::array<Panel, 4> panels = {Panel{Color::Hex(0x0D47A1), Color::White(), "CURLSHOT"},
                                         Panel{Color::Hex(0xFFC107), Color::Hex(0x1A1A1A), "GOAL!"},
                                         Panel{Color::Hex(0xC62828), Color::White(), "CURLSHOT"},
                                         Panel{Color::Hex(0x2E7D32), Color::White(), "FREE KICK"}};
    // The division drops any remainder, so the width should be a multiple of four: 1030 would give
    // panels of 257 and leave the last two columns unpainted.
    const int panelW = width / static_cast<int>(panels.size());
    for (std::size_t p = 0; p < panels.size(); ++p) {
        const int x0 = static_cast<int>(p) * panelW;
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x0 + panelW; ++x) {
                // A slight sheen, from 0.94 at the bottom to 1.06 at the top.
                const float shine = 1.0f + 0.12f * (static_cast<float>(y) / height - 0.5f);
                Color c = Mul(panels[p].back, shine);
                c.a = 1;
                img->Set(x, y, c);
            }
        const float size = static_cast<float>(height) * 0.62f;
        // The label is measured at the same size and weight it is stamped with; otherwise the
        // centring in the panel would be off.
        const float w = TextWidth(panels[p].label, size, true);
        StampText(*img, panels[p].label, static_cast<float>(x0) + (static_cast<float>(panelW) - w) * 0.5f, static_cast<float>(height) * 0.27f,
              size, panels[p].text, true);
    }
    return img;
}

ImageRef Net(int size, int cells) {
    auto img = std::make_shared<Image>("Net", size, size);
    img->repeat = true;
    const float cell = static_cast<float>(size) / cells;
    // At least 0.9 pixels to each side, so a cord doesn't vanish in a small picture. With size 256
    // and 8 cells a cell is 32 pixels and the half width 2.24.
    const float half = std::max(0.9f, cell * 0.07f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float fx = std::fmod(static_cast<float>(x) + 0.5f, cell), fy = std::fmod(static_cast<float>(y) + 0.5f, cell);
            // The distance to the nearest cell border. Cords run along the borders, so the
            // picture's own edges hold half a cord each, and tiling completes them.
            const float d = std::min(std::min(fx, cell - fx), std::min(fy, cell - fy));
            const float cov = Mathf::Clamp01(half - d + 0.5f);
            // The colour stays near white where the net is fully open, so filtering at a cord's
            // edge doesn't draw in a dark fringe.
            img->Set(x, y, {0.96f, 0.96f, 0.96f, cov});
        }
    return img;
}

ImageRef ConfettiFlake(int size) {
    auto img = std::make_shared<Image>("ConfettiFlake", size, size);
    const float c = static_cast<float>(size) * 0.5f;
    // The flake is as wide as the picture and half as tall: at size 32 it is 31 by 16. Half a
    // pixel is left at the sides for the soft edge.
    const float halfW = c - 0.5f, halfH = c * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = std::fabs(static_cast<float>(x) + 0.5f - c), dy = std::fabs(static_cast<float>(y) + 0.5f - c);
            const float cov = Mathf::Clamp01(halfW - dx + 0.5f) * Mathf::Clamp01(halfH - dy + 0.5f);
            // A faint crease across the middle, so a flake is not a flat swatch.
            const float shade = 1.0f - 0.12f * Mathf::Clamp01(1.0f - dx / (c * 0.25f));
            img->Set(x, y, {shade, shade, shade, cov});
        }
    return img;
}

// --- UI ---------------------------------------------------------------------------------------

SpriteRef RoundedPanel(int radius, bool outline) {
    // The 8 spare pixels hold a one-pixel border outside the shape and a straight stretch between
    // the corners.
    const int size = radius * 2 + 8;
    auto img = std::make_shared<Image>(outline ? "PanelOutline" : "Panel", size, size);
    const float c = static_cast<float>(size) * 0.5f, h = c - 1.0f;
    const float r = static_cast<float>(radius);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float d = RoundBoxSdf(px, py, c, c, h, h, r);
            const float cov = Mathf::Clamp01(0.5f - d);
            if (cov <= 0) continue;
            // A faint inner rim reads as a raised card; the outline variant has a strong one.
            float k = 1.0f;
            const float rim = outline ? 5.0f : 2.0f;
            // `d` is negative inside, so this picks a band just within the edge: 2 pixels wide on
            // a plain panel, 5 on an outlined one. The grey multiplies the tint, so the rim is a
            // darker shade of whatever colour the image gets.
            if (d > -rim) k = outline ? 0.72f : 0.9f;
            img->Set(x, y, {k, k, k, cov});
        }
    // The fixed border holds the whole corner, which ends at radius + 1. For radius 24 the picture
    // is 56 across and the borders 27 each, which leaves 2 pixels in the middle to stretch.
    const float b = static_cast<float>(radius + 3);
    return MakeSprite(img, {b, b, b, b});
}

SpriteRef Button(int radius) {
    // For radius 28 the lip is 7, so the picture is 64 by 71: the extra height is just what the
    // lip needs below the face.
    const int w = radius * 2 + 8, lip = std::max(4, radius / 4), hgt = radius * 2 + 8 + lip;
    auto img = std::make_shared<Image>("Button", w, hgt);
    const float r = static_cast<float>(radius);
    const float cx = static_cast<float>(w) * 0.5f, half = cx - 1.0f;
    const float faceCy = static_cast<float>(hgt) * 0.5f + static_cast<float>(lip) * 0.5f;
    // Face and lip are the same rounded box, one shifted down by the lip's depth. At radius 28 the
    // face spans rows 8 to 70 and the lip 1 to 63, so 7 rows of it show under the face.
    const float lipCy = faceCy - static_cast<float>(lip);
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float dLip = RoundBoxSdf(px, py, cx, lipCy, half, half, r);
            const float dFace = RoundBoxSdf(px, py, cx, faceCy, half, half, r);
            Color out = Color::Clear();
            if (dLip < 0.5f) out = Color{0.62f, 0.62f, 0.62f, Mathf::Clamp01(0.5f - dLip)};
            const float faceCov = Mathf::Clamp01(0.5f - dFace);
            if (faceCov > 0) {
                // Upper half lighter: the middle rows stretch, so the sheen stays at half height.
                const float k = py > faceCy ? 1.0f : 0.88f;
                const Color face{k, k, k, 1};
                // Over the lip the face is mixed in, so its lower edge blends into the darker
                // grey; where there is no lip below, the face brings its own alpha and the edge
                // fades to clear.
                out = out.a > 0 ? Mix(out, face, faceCov) : Color{k, k, k, faceCov};
                if (out.a < faceCov) out.a = faceCov;
            }
            img->Set(x, y, out);
        }
    const float b = static_cast<float>(radius + 3);
    // The lower border is larger by the lip, so the lip keeps its depth when a button is
    // stretched. At radius 28, 38 rows below and 31 above are fixed, and the 2 rows left hold the
    // change of tone at 39.
    return MakeSprite(img, {b, b + static_cast<float>(lip), b, b});
}

namespace {
// The part both sound icons share. Measures are fractions of `s`, so the drawing keeps its
// proportions at any size, and it stays left of the middle to leave room for the waves or the
// cross.
void Speaker(Image& img, float s) {
    const Color white = Color::White();
    FillShape(img, [&](float x, float y) { return RoundBoxSdf(x, y, s * 0.24f, s * 0.5f, s * 0.09f, s * 0.13f, s * 0.03f); }, white, 0, 0, s, s);
    const std::vector<Vector2> cone = {{s * 0.26f, s * 0.37f}, {s * 0.5f, s * 0.18f}, {s * 0.5f, s * 0.82f}, {s * 0.26f, s * 0.63f}};
    // Subtracting from a distance grows the shape, here by 1%, which also rounds the cone's sharp
    // corners.
    FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, cone) - s * 0.01f; }, white, 0, 0, s, s);
}
}  // namespace

SpriteRef SoundOnIcon(int size) {
    auto img = std::make_shared<Image>("SoundOn", size, size);
    const float s = static_cast<float>(size);
    Speaker(*img, s);
    // Two waves about the cone's mouth, at 0.17 and 0.3 of the size.
    for (float radius : {0.17f, 0.3f}) {
        FillShape(*img, [&](float x, float y) {
            const float dx = x - s * 0.5f, dy = y - s * 0.5f;
            const float ring = std::fabs(std::hypot(dx, dy) - s * radius) - s * 0.035f;
            // Keep the part within 50 degrees of the axis, with round ends.
            const float ang = std::atan2(std::fabs(dy), dx);
            const float limit = 50.0f * Mathf::Deg2Rad;
            // Within the limit the ring itself is the nearest thing; beyond it the nearest is the
            // arc's end point, upper or lower by the sign of dy. Returning the distance to that
            // point gives the round ends.
            if (ang <= limit && dx > 0) return ring;
            const float ex = s * 0.5f + std::cos(limit) * s * radius, ey = s * 0.5f + Mathf::Sign(dy) * std::sin(limit) * s * radius;
            return std::hypot(x - ex, y - ey) - s * 0.035f;
        }, Color::White(), 0, 0, s, s);
    }
    return MakeSprite(img);
}

SpriteRef SoundOffIcon(int size) {
    auto img = std::make_shared<Image>("SoundOff", size, size);
    const float s = static_cast<float>(size);
    Speaker(*img, s);
    // The cross spans 0.60 to 0.84 of the width, clear of the cone, which ends at 0.51.
    const float cx = s * 0.72f, cy = s * 0.5f, k = s * 0.12f, t = s * 0.04f;
    FillShape(*img, [&](float x, float y) {
        // The smaller of two distances joins the shapes, so both strokes are drawn in one fill and
        // don't overlay each other.
        return std::min(SegmentDistance(x, y, cx - k, cy - k, cx + k, cy + k), SegmentDistance(x, y, cx - k, cy + k, cx + k, cy - k)) - t;
    }, Color::White(), 0, 0, s, s);
    return MakeSprite(img);
}

SpriteRef CoinIcon(int size) {
    auto img = std::make_shared<Image>("Coin", size, size);
    const float s = static_cast<float>(size), c = s * 0.5f;
    const Color rim = Color::Hex(0xC77C02), face = Color::Hex(0xFFC928), light = Color::Hex(0xFFE98A), emboss = Color::Hex(0xE09B0B);
    // Edge of the coin, a little lower: it reads as thickness.
    FillShape(*img, [&](float x, float y) { return CircleSdf(x, y, c, c - s * 0.03f, s * 0.44f); }, Mul(rim, 0.85f), 0, 0, s, s);
    // Layers go down from the back: the low dark disc, this rim, the lit face, the embossed ring
    // and stars, then the glint. Moving one changes what it covers.
    FillShape(*img, [&](float x, float y) { return CircleSdf(x, y, c, c, s * 0.44f); }, rim, 0, 0, s, s);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float d = CircleSdf(px, py, c, c, s * 0.37f);
            const float cov = Mathf::Clamp01(0.5f - d);
            if (cov <= 0) continue;
            // Lit from the top left.
            const float t = Mathf::Clamp01(((px - c) * -0.6f + (py - c) * 0.8f) / (s * 0.37f) * 0.5f + 0.5f);
            // `t` is 0.5 at the coin's middle and rises toward the upper left. Squaring it gives
            // 0.25 there, so the light colour stays gathered near the lit edge.
            BlendOver(*img, x, y, Mix(face, light, t * t), cov);
        }
    // The absolute value of a circle's distance turns the disc into a ring, here 0.015 of the size
    // to either side of its radius.
    FillShape(*img, [&](float x, float y) { return std::fabs(CircleSdf(x, y, c, c, s * 0.3f)) - s * 0.015f; }, emboss, 0, 0, s, s);
    const auto star = StarPoints(c, c - s * 0.01f, s * 0.2f, s * 0.085f);
    FillShape(*img, [&](float x, float y) { return PolygonSdf(x, y, star); }, emboss, 0, 0, s, s);
    // The bright star is a little smaller and shifted up and to the left, so the darker one shows
    // as an edge on the lower right.
    const auto starLit = StarPoints(c - s * 0.008f, c + s * 0.004f, s * 0.19f, s * 0.08f);
    FillShape(*img, [&](float x, float y) { return PolygonSdf(x, y, starLit); }, Color::Hex(0xFFD54A), 0, 0, s, s);
    // A glint.
    FillShape(*img, [&](float x, float y) { return CircleSdf(x, y, c - s * 0.2f, c + s * 0.22f, s * 0.045f); }, Color{1, 1, 1, 0.8f}, 0, 0, s, s);
    return MakeSprite(img);
}

SpriteRef StarIcon(int size) {
    auto img = std::make_shared<Image>("Star", size, size);
    const float s = static_cast<float>(size), c = s * 0.5f;
    // The outer star is the outline: it is larger and grown by a further 2%, which blunts its
    // points.
    const auto outer = StarPoints(c, c - s * 0.02f, s * 0.47f, s * 0.2f);
    const auto inner = StarPoints(c, c - s * 0.01f, s * 0.36f, s * 0.15f);
    FillShape(*img, [&](float x, float y) { return PolygonSdf(x, y, outer) - s * 0.02f; }, Color::Hex(0xE08E00), 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return PolygonSdf(x, y, inner); }, Color::Hex(0xFFD23F), 0, 0, s, s);
    return MakeSprite(img);
}

SpriteRef GiftIcon(int size) {
    auto img = std::make_shared<Image>("Gift", size, size);
    const float s = static_cast<float>(size), c = s * 0.5f;
    const Color box = Color::Hex(0xE53935), boxDark = Color::Hex(0xB71C1C), ribbon = Color::Hex(0xFFD23F);
    // The box and its lid, the lid a little wider, each with a darker lower edge for depth.
    FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, c, s * 0.29f, s * 0.32f, s * 0.24f, s * 0.04f); }, boxDark, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, c, s * 0.31f, s * 0.3f, s * 0.21f, s * 0.03f); }, box, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, c, s * 0.6f, s * 0.4f, s * 0.09f, s * 0.04f); }, boxDark, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, c, s * 0.615f, s * 0.38f, s * 0.07f, s * 0.03f); }, box, 0, 0, s, s);
    // The ribbon down the middle and the bow's two loops and knot.
    FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, c, s * 0.37f, s * 0.065f, s * 0.32f, 0); }, ribbon, 0, 0, s, s);
    for (float side : {-1.0f, 1.0f}) {
        FillShape(*img, [&](float x, float y) {
            // Dividing x by 1.4 stretches the ring sideways into a loop. Its middle line comes
            // within 0.13 - 1.4 * 0.07 = 0.032 of the centre, under the knot painted afterwards.
            const float ring = std::fabs(std::hypot((x - (c + side * s * 0.13f)) / 1.4f, y - s * 0.8f) - s * 0.07f) - s * 0.035f;
            return ring;
        }, ribbon, 0, 0, s, s);
    }
    FillShape(*img, [&](float x, float y) { return CircleSdf(x, y, c, s * 0.77f, s * 0.055f); }, Color::Hex(0xF9A825), 0, 0, s, s);
    return MakeSprite(img);
}

SpriteRef TrophyIcon(int size) {
    auto img = std::make_shared<Image>("Trophy", size, size);
    const float s = static_cast<float>(size), c = s * 0.5f;
    const Color gold = Color::Hex(0xFFC928), dark = Color::Hex(0xC77C02), light = Color::Hex(0xFFE98A);
    // Handles: rings either side of the cup, their inner halves hidden under it.
    for (float side : {-1.0f, 1.0f})
        FillShape(*img, [&](float x, float y) {
            // The rings are centred 0.27 from the middle, the bowl's own radius, so the bowl
            // painted next covers their inner halves.
            return std::fabs(CircleSdf(x, y, c + side * s * 0.27f, s * 0.68f, s * 0.11f)) - s * 0.03f;
        }, dark, 0, 0, s, s);
    // The bowl: a half disc under a flat rim.
    auto bowl = [&](float x, float y) {
        // The larger of two distances keeps what lies in both shapes: the disc, cut flat at 0.86
        // of the height.
        const float disc = CircleSdf(x, y, c, s * 0.8f, s * 0.27f);
        return std::max(disc, y - s * 0.86f);
    };
    FillShape(*img, bowl, dark, 0, 0, s, s);
    // Adding to a distance shrinks the shape, so the gold fill leaves a dark outline 3% wide all
    // round.
    FillShape(*img, [&](float x, float y) { return bowl(x, y) + s * 0.03f; }, gold, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, c - s * 0.1f, s * 0.72f, s * 0.035f, s * 0.09f, s * 0.035f); }, light, 0, 0, s, s);
    // Stem, then a two-step base.
    FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, c, s * 0.43f, s * 0.05f, s * 0.1f, s * 0.02f); }, dark, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, c, s * 0.27f, s * 0.15f, s * 0.06f, s * 0.02f); }, gold, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, c, s * 0.15f, s * 0.22f, s * 0.07f, s * 0.02f); }, dark, 0, 0, s, s);
    const auto star = StarPoints(c, s * 0.7f, s * 0.1f, s * 0.045f);
    FillShape(*img, [&](float x, float y) { return PolygonSdf(x, y, star); }, Color::White(), 0, 0, s, s);
    return MakeSprite(img);
}

SpriteRef PodiumIcon(int size) {
    auto img = std::make_shared<Image>("Podium", size, size);
    const float s = static_cast<float>(size);
    struct Step {
        float cx, top;
        const char* place;
    };
    // Middle and top of each step as fractions of the size. The steps are 0.3 apart and 0.29 wide,
    // which leaves a narrow gap between them.
    const Step steps[] = {{0.2f, 0.45f, "2"}, {0.5f, 0.68f, "1"}, {0.8f, 0.33f, "3"}};
    const float half = s * 0.145f, bottom = s * 0.08f;
    for (const Step& st : steps) {
        // A rounded box is given by its middle and half height. For the first place, top 0.68 and
        // bottom 0.08 give a half height of 0.30 and a middle at 0.38.
        const float cx = st.cx * s, top = st.top * s, hh = (top - bottom) * 0.5f;
        FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, cx, bottom + hh, half, hh, s * 0.02f); }, Color::White(), 0, 0, s, s);
        FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, cx, top - s * 0.02f, half, s * 0.02f, s * 0.01f); },
                  Color::Hex(0xD0D8E0), 0, 0, s, s);
        const float size = s * 0.2f;
        const float w = TextWidth(st.place, size, true);
        StampText(*img, st.place, cx - w * 0.5f, top - s * 0.22f, size, Color::Hex(0x1E5AA8), true);
    }
    // A star over the winner's step.
    const auto star = StarPoints(s * 0.5f, s * 0.83f, s * 0.12f, s * 0.05f);
    FillShape(*img, [&](float x, float y) { return PolygonSdf(x, y, star); }, Color::Hex(0xFFD23F), 0, 0, s, s);
    return MakeSprite(img);
}

SpriteRef ClockIcon(int size) {
    auto img = std::make_shared<Image>("Clock", size, size);
    const float s = static_cast<float>(size), c = s * 0.5f;
    const Color ink = Color::Hex(0x14233C);
    FillShape(*img, [&](float x, float y) { return CircleSdf(x, y, c, c, s * 0.46f); }, ink, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return CircleSdf(x, y, c, c, s * 0.39f); }, Color::White(), 0, 0, s, s);
    // Twelve ticks, the quarters longer.
    for (int k = 0; k < 12; ++k) {
        // The angle starts at twelve o'clock and runs clockwise, which is why x takes the sine and
        // y the cosine: k = 3 is 90 degrees and lands at (1, 0), three o'clock.
        const float a = static_cast<float>(k) * Mathf::PI / 6.0f;
        const float inner = k % 3 == 0 ? 0.27f : 0.31f;
        const float ax = c + std::sin(a) * s * inner, ay = c + std::cos(a) * s * inner;
        const float bx = c + std::sin(a) * s * 0.35f, by = c + std::cos(a) * s * 0.35f;
        FillShape(*img, [&](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - s * 0.018f; }, ink, 0, 0, s, s);
    }
    // Hands at ten past ten, a red seconds hand and the hub.
    FillShape(*img, [&](float x, float y) { return SegmentDistance(x, y, c, c, c - s * 0.15f, c + s * 0.1f) - s * 0.035f; }, ink, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return SegmentDistance(x, y, c, c, c + s * 0.17f, c + s * 0.19f) - s * 0.028f; }, ink, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return SegmentDistance(x, y, c, c, c + s * 0.05f, c - s * 0.28f) - s * 0.012f; },
              Color::Hex(0xE53935), 0, 0, s, s);
    // The hub goes last, to cover the point where the three hands meet.
    FillShape(*img, [&](float x, float y) { return CircleSdf(x, y, c, c, s * 0.045f); }, ink, 0, 0, s, s);
    return MakeSprite(img);
}

namespace {
// A football seen head on, centred at (cx, cy) with radius r.
void PaintBall(Image& img, float cx, float cy, float r) {
    const Color dark = Color::Hex(0x1A1A1A);
    const float rim = r * 0.076f;
    // The fills are limited to the ball and two pixels around it, enough for its soft edge, so a
    // small ball in a large picture doesn't cost a pass over the whole of it.
    const float x0 = cx - r - 2, y0 = cy - r - 2, x1 = cx + r + 2, y1 = cy + r + 2;
    FillShape(img, [&](float x, float y) { return CircleSdf(x, y, cx, cy, r); }, dark, x0, y0, x1, y1);
    FillShape(img, [&](float x, float y) { return CircleSdf(x, y, cx, cy, r - rim); }, Color::White(), x0, y0, x1, y1);
    // A pentagon in the middle and five cut off by the rim.
    const auto middle = StarPoints(cx, cy, r * 0.34f, r * 0.34f * 0.809f, 5);
    std::vector<Vector2> pentagon;
    // 0.809 is the cosine of 36 degrees, which puts the star's inner points on the edges of a
    // regular pentagon; taking every second point leaves its corners.
    for (std::size_t i = 0; i < middle.size(); i += 2) pentagon.push_back(middle[i]);
    FillShape(img, [&](float x, float y) { return PolygonSdf(x, y, pentagon); }, dark, x0, y0, x1, y1);
    for (int k = 0; k < 5; ++k) {
        // The first patch is straight down, at 270 degrees, and the others follow 72 degrees
        // apart.
        const float a = Mathf::PI * 0.5f + Mathf::PI + static_cast<float>(k) * 2.0f * Mathf::PI / 5.0f;
        const float px = cx + std::cos(a) * r * 0.98f, py = cy + std::sin(a) * r * 0.98f;
        FillShape(img, [&](float x, float y) {
            // The larger distance clips the patch to the white disc, so it can't spill past the
            // rim.
            return std::max(CircleSdf(x, y, px, py, r * 0.3f), CircleSdf(x, y, cx, cy, r - rim));
        }, dark, x0, y0, x1, y1);
    }
}
}  // namespace

SpriteRef BallIcon(int size) {
    auto img = std::make_shared<Image>("BallIcon", size, size);
    const float s = static_cast<float>(size);
    PaintBall(*img, s * 0.5f, s * 0.5f, s * 0.46f);
    return MakeSprite(img);
}

SpriteRef HandIcon(int size) {
    auto img = std::make_shared<Image>("Hand", size, size);
    const float s = static_cast<float>(size);
    // The glove's parts, y up: the pointing finger, the back of the hand, three curled fingers,
    // the thumb, and the cuff at the wrist.
    auto glove = [s](float x, float y) {
        // Starts with the pointing finger and joins the other parts by taking the smallest
        // distance, which merges them into one outline without inner edges.
        float d = RoundBoxSdf(x, y, s * 0.42f, s * 0.70f, s * 0.078f, s * 0.235f, s * 0.078f);
        d = std::min(d, RoundBoxSdf(x, y, s * 0.53f, s * 0.33f, s * 0.21f, s * 0.19f, s * 0.1f));
        d = std::min(d, CircleSdf(x, y, s * 0.565f, s * 0.5f, s * 0.07f));
        d = std::min(d, CircleSdf(x, y, s * 0.655f, s * 0.485f, s * 0.068f));
        d = std::min(d, CircleSdf(x, y, s * 0.735f, s * 0.45f, s * 0.062f));
        d = std::min(d, SegmentDistance(x, y, s * 0.34f, s * 0.27f, s * 0.215f, s * 0.43f) - s * 0.062f);
        return d;
    };
    auto cuff = [s](float x, float y) { return RoundBoxSdf(x, y, s * 0.535f, s * 0.085f, s * 0.19f, s * 0.07f, s * 0.035f); };
    // Glove and cuff are joined for the shadow and the outline, so no dark line runs between them;
    // the colours are filled separately later.
    auto whole = [&](float x, float y) { return std::min(glove(x, y), cuff(x, y)); };
    const float line = s * 0.035f;
    const float drop = s * 0.03f;
    // A soft shadow down and to the right lifts it off whatever lies behind.
    FillShape(*img, [&](float x, float y) { return whole(x - drop, y + drop) - line; }, Color{0, 0, 0, 0.3f}, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return whole(x, y) - line; }, Color::Hex(0x1A1A2E), 0, 0, s, s);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float d = glove(px, py);
            const float cov = Mathf::Clamp01(0.5f - d);
            if (cov <= 0) continue;
            // White, a little shaded toward the lower right, as lit from the upper left.
            const float k = 1.0f - 0.12f * Mathf::Clamp01((px - py) / s + 0.3f);
            // Only the glove is painted white here. The cuff follows after the creases and covers
            // the strip where the two overlap, from 0.14 to 0.155 of the height.
            BlendOver(*img, x, y, Color{k, k, k, 1.0f}, cov);
        }
    const Color crease = Color::Hex(0x1A1A2E, 0.8f);
    const float t = s * 0.012f;
    FillShape(*img, [&](float x, float y) { return SegmentDistance(x, y, s * 0.61f, s * 0.52f, s * 0.61f, s * 0.43f) - t; }, crease, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return SegmentDistance(x, y, s * 0.698f, s * 0.5f, s * 0.698f, s * 0.415f) - t; }, crease, 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return SegmentDistance(x, y, s * 0.36f, s * 0.33f, s * 0.43f, s * 0.28f) - t; }, crease, 0, 0, s, s);
    FillShape(*img, cuff, Color::Hex(0x2F80ED), 0, 0, s, s);
    FillShape(*img, [&](float x, float y) { return RoundBoxSdf(x, y, s * 0.535f, s * 0.115f, s * 0.17f, s * 0.018f, s * 0.018f); },
          Color::Hex(0x8FC1FF), 0, 0, s, s);
    return MakeSprite(img);
}

SpriteRef Rays(int size, int count) {
    auto img = std::make_shared<Image>("Rays", size, size);
    const float c = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
            const float r = std::hypot(dx, dy) / c;
            // Beyond the inscribed circle nothing is written, so the corners stay as the new image
            // left them.
            if (r >= 1.0f) continue;
            // The cosine of `count` times the angle peaks `count` times in a full turn. A ray
            // begins where it passes 0.25 and is full from 0.75, which gives soft sides. A whole
            // number of rays is what lets the pattern close where atan2 jumps from -180 to 180
            // degrees.
            const float wedge = Mathf::Clamp01((std::cos(std::atan2(dy, dx) * static_cast<float>(count)) - 0.25f) / 0.5f);
            // Fading outward, and into a soft glow at the middle where the wedges meet.
            const float fade = std::pow(1.0f - r, 1.4f);
            const float core = Mathf::Clamp01(1.0f - r * 4.0f);
            const float a = Mathf::Clamp01(wedge * fade + core * 0.6f);
            img->Set(x, y, {1, 1, 1, a});
        }
    return MakeSprite(img);
}

SpriteRef Streak(int length, int width) {
    auto img = std::make_shared<Image>("Streak", length, width);
    for (int y = 0; y < width; ++y) {
        // 1 along the middle row and close to 0 at the edges; the next line smooths it, so the
        // streak has neither a ridge nor a hard border.
        const float across = 1.0f - std::fabs((static_cast<float>(y) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f);
        const float a = across * across * (3 - 2 * across);
        for (int x = 0; x < length; ++x) {
            const float along = (static_cast<float>(x) + 0.5f) / static_cast<float>(length);
            // The streak is faint at its left end and full at its right; the root lets it rise
            // early, with half the strength at a quarter of the length.
            img->Set(x, y, {1, 1, 1, a * std::sqrt(along)});
        }
    }
    return MakeSprite(img);
}

ImageRef AppIcon(int size) {
    auto img = std::make_shared<Image>("AppIcon", size, size);
    const float s = static_cast<float>(size), c = s * 0.5f;
    // A rounded tile of mown pitch, a little inset as desktop icons are.
    const float half = s * 0.46f, corner = s * 0.2f;
    const Color grassDark = Color::Hex(0x1F7A3A), grassLight = Color::Hex(0x2E9E4A);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float cov = Mathf::Clamp01(0.5f - RoundBoxSdf(px, py, c, c, half, half, corner));
            if (cov <= 0) continue;
            // Stripes across, as the pitch is mown; darker towards the bottom.
            const bool light = static_cast<int>(std::floor(py / (s * 0.125f))) % 2 == 0;
            // Brightness goes from 0.8 at the bottom to 1 at the top, over stripes an eighth of
            // the size high.
            const Color grass = Mul(light ? grassLight : grassDark, 0.8f + 0.2f * py / s);
            BlendOver(*img, x, y, grass, cov);
        }
    // The goal along the top: posts, bar and a faint net.
    const float postL = s * 0.2f, postR = s * 0.8f, bar = s * 0.8f, foot = s * 0.6f, t = s * 0.018f;
    FillShape(*img, [&](float x, float y) {
        // fmod keeps the sign of its input, so the cords come out evenly only right of the left
        // post and above its foot; the bounds given to this fill keep it there.
        const float fx = std::fmod(x - postL, s * 0.06f), fy = std::fmod(y - foot, s * 0.06f);
        const float cord = std::min(std::min(fx, s * 0.06f - fx), std::min(fy, s * 0.06f - fy)) - s * 0.004f;
        // Clips the cords to the goal's mouth, which is ten cells wide at 0.06 of the size a cell.
        return std::max(cord, RoundBoxSdf(x, y, c, (bar + foot) * 0.5f, (postR - postL) * 0.5f, (bar - foot) * 0.5f, 0));
    }, Color{1, 1, 1, 0.35f}, postL, foot, postR, bar);
    FillShape(*img, [&](float x, float y) {
        return std::min({SegmentDistance(x, y, postL, foot, postL, bar), SegmentDistance(x, y, postR, foot, postR, bar),
                         SegmentDistance(x, y, postL, bar, postR, bar)}) - t;
    }, Color::White(), 0, 0, s, s);
    // The kick's curl: a golden trail that swings out to the right and back into the ball,
    // thin where it began.
    const Vector2 from{s * 0.2f, s * 0.13f}, bend{s * 0.98f, s * 0.2f}, ball{s * 0.56f, s * 0.5f};
    const float r = s * 0.17f;
    std::vector<Vector2> path;
    for (int i = 0; i <= 24; ++i) {
        const float u = static_cast<float>(i) / 24.0f, v = 1 - u;
        // A quadratic Bezier curve: it starts at `from`, ends in the ball and is pulled toward
        // `bend` without reaching it. Halfway along, x is 0.25 * 0.2 + 0.5 * 0.98 + 0.25 * 0.56 =
        // 0.68 of the size.
        path.push_back({v * v * from.x + 2 * u * v * bend.x + u * u * ball.x, v * v * from.y + 2 * u * v * bend.y + u * u * ball.y});
    }
    FillShape(*img, [&](float x, float y) {
        float best = 1e9f;
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(path.size() - 1);
            // Each of the 24 pieces has one width, taken at its middle, growing from about 0.013
            // of the size at the start to 0.061 at the ball.
            const float width = s * (0.012f + 0.05f * u);
            best = std::min(best, SegmentDistance(x, y, path[i].x, path[i].y, path[i + 1].x, path[i + 1].y) - width);
        }
        return best;
    }, Color::Hex(0xFFD23F), 0, 0, s, s);
    // The ball's shadow on the grass, then the ball.
    FillShape(*img, [&](float x, float y) {
        const float dx = (x - ball.x - r * 0.15f) / (r * 1.05f), dy = (y - ball.y + r * 0.95f) / (r * 0.3f);
        // Inside the scaled space the ellipse is a unit circle. Multiplying by the shorter half
        // axis brings the value back to roughly pixels, so the edge stays about a pixel soft.
        return (std::hypot(dx, dy) - 1.0f) * r * 0.3f;
    }, Color{0, 0, 0, 0.3f}, 0, 0, s, s);
    // The ball is painted last and hides the trail's wide end.
    PaintBall(*img, ball.x, ball.y, r);
    return img;
}

}  // namespace eager

namespace {

// A picture painted on first draw. Its size is stated here, beside the painter's own, so a
// layout can use it before a pixel is painted; Realize() logs a painter that disagrees.
ImageRef Later(std::string name, int w, int h, std::function<ImageRef()> paint) {
    return Image::Deferred(std::move(name), w, h, std::move(paint));
}
// The sprite exists at once, around an image with no pixels yet. When the painter runs, its own
// sprite is dropped and just the image is kept, so the border that counts is the one passed here.
SpriteRef LaterSprite(std::string name, int w, int h, std::function<SpriteRef()> paint, Vector4 border = {0, 0, 0, 0}) {
    return MakeSprite(Later(std::move(name), w, h, [paint = std::move(paint)]() -> ImageRef {
                          SpriteRef s = paint();
                          // A painter that yields no sprite passes on a null image instead of
                          // being dereferenced.
                          return s ? s->image : nullptr;
                      }),
                      border);
}

}  // namespace

// The lambda runs long after this call has returned, so it captures the parameters by value; a
// reference would dangle. The same holds for the wrappers below.
ImageRef Pitch(int width, int height) { return Later("Pitch", width, height, [=] { return eager::Pitch(width, height); }); }
ImageRef SandPitch(Color sand, int width, int height) {
    return Later("SandPitch", width, height, [=] { return eager::SandPitch(sand, width, height); });
}
ImageRef Grass(int size) { return Later("Grass", size, size, [=] { return eager::Grass(size); }); }
ImageRef Lawn(int width, int height) { return Later("Lawn", width, height, [=] { return eager::Lawn(width, height); }); }
ImageRef BallPanels(Color hexagons, Color pentagons, int width, int height) {
    return Later("Ball", width, height, [=] { return eager::BallPanels(hexagons, pentagons, width, height); });
}
ImageRef Sky(int width, int height) { return Later("Sky", width, height, [=] { return eager::Sky(width, height); }); }
ImageRef NightSky(int width, int height) { return Later("NightSky", width, height, [=] { return eager::NightSky(width, height); }); }
ImageRef Boards(int width, int height) { return Later("Boards", width, height, [=] { return eager::Boards(width, height); }); }
ImageRef Net(int size, int cells) { return Later("Net", size, size, [=] { return eager::Net(size, cells); }); }
ImageRef ConfettiFlake(int size) { return Later("ConfettiFlake", size, size, [=] { return eager::ConfettiFlake(size); }); }

SpriteRef RoundedPanel(int radius, bool outline) {
    // Size and border repeat the painter's formulas, so a change to one must be made in the other;
    // a border that disagrees would stretch the corners.
    const int size = radius * 2 + 8;
    const float b = static_cast<float>(radius + 3);
    return LaterSprite(outline ? "PanelOutline" : "Panel", size, size, [=] { return eager::RoundedPanel(radius, outline); },
                       {b, b, b, b});
}
SpriteRef Button(int radius) {
    // The lip's formula is repeated as well, since both the height and the lower border depend on
    // it: radius 28 must give 71 and 38 here too.
    const int w = radius * 2 + 8, lip = std::max(4, radius / 4), hgt = radius * 2 + 8 + lip;
    const float b = static_cast<float>(radius + 3);
    return LaterSprite("Button", w, hgt, [=] { return eager::Button(radius); }, {b, b + static_cast<float>(lip), b, b});
}
// The icons pass no border, so they get zeros and have no fixed edges when stretched.
SpriteRef SoundOnIcon(int size) { return LaterSprite("SoundOn", size, size, [=] { return eager::SoundOnIcon(size); }); }
SpriteRef SoundOffIcon(int size) { return LaterSprite("SoundOff", size, size, [=] { return eager::SoundOffIcon(size); }); }
SpriteRef CoinIcon(int size) { return LaterSprite("Coin", size, size, [=] { return eager::CoinIcon(size); }); }
SpriteRef StarIcon(int size) { return LaterSprite("Star", size, size, [=] { return eager::StarIcon(size); }); }
SpriteRef GiftIcon(int size) { return LaterSprite("Gift", size, size, [=] { return eager::GiftIcon(size); }); }
SpriteRef TrophyIcon(int size) { return LaterSprite("Trophy", size, size, [=] { return eager::TrophyIcon(size); }); }
SpriteRef PodiumIcon(int size) { return LaterSprite("Podium", size, size, [=] { return eager::PodiumIcon(size); }); }
SpriteRef ClockIcon(int size) { return LaterSprite("Clock", size, size, [=] { return eager::ClockIcon(size); }); }
SpriteRef BallIcon(int size) { return LaterSprite("BallIcon", size, size, [=] { return eager::BallIcon(size); }); }
SpriteRef HandIcon(int size) { return LaterSprite("Hand", size, size, [=] { return eager::HandIcon(size); }); }
SpriteRef Rays(int size, int count) { return LaterSprite("Rays", size, size, [=] { return eager::Rays(size, count); }); }
// The length is the picture's width and the width its height, in the same order the painter uses.
SpriteRef Streak(int length, int width) { return LaterSprite("Streak", length, width, [=] { return eager::Streak(length, width); }); }

// Written to files at build time, never drawn: painted at once.
ImageRef AppIcon(int size) { return eager::AppIcon(size); }

}  // namespace scenes::art
