/*
 * Computes effect sprites on the CPU, one texel at a time. Each texel's centre is measured from
 * the image's middle, the distance becomes a coverage from 0 to 1, and that coverage is stored as
 * alpha. The functions share no state and do not call each other, so they can run in any order.
 */
#include "engine/render/StockImages.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ImagePaint.h"

namespace engine::StockImages {

ImageRef SoftCircle(int size) {
    auto img = std::make_shared<Image>("SoftCircle", size, size);
    const float c = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The half texel samples centres, which keeps the sprite symmetric: at size 64 the
            // middle is 32, and texels 31 and 32 both lie 0.5 from it.
            const float r = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c) / c;
            const float a = Mathf::Clamp01(1.0f - r);
            // The cubic is flat at both ends, so neither the middle nor the rim shows a crease; at
            // r = 0.75, a is 0.25 and alpha about 0.16.
            img->Set(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
        }
    return img;
}

ImageRef ShadowPatch(int size) {
    auto img = std::make_shared<Image>("ShadowPatch", size * 2, size);
    const float c = static_cast<float>(size) * 0.5f;
    const auto smooth = [](float a) { return a * a * (3 - 2 * a); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
            // Doubling before the clamp holds the disc at 1 out to half the radius; at three
            // quarters it is down to 0.5.
            const float disc = Mathf::Clamp01((1.0f - std::hypot(dx, dy) / c) * 2.0f);
            img->Set(x, y, {1, 1, 1, smooth(disc)});
            // Taking the larger of the two offsets gives square contours. The factor 8 limits the
            // fade to the outer eighth of the half size, 4 texels at size 64.
            const float edge = 1.0f - std::max(std::fabs(dx), std::fabs(dy)) / c;
            img->Set(x + size, y, {1, 1, 1, smooth(Mathf::Clamp01(edge * 8.0f))});
        }
    return img;
}

ImageRef Spark(int size) {
    auto img = std::make_shared<Image>("Spark", size, size);
    const float c = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = std::fabs(static_cast<float>(x) + 0.5f - c) / c, dy = std::fabs(static_cast<float>(y) + 0.5f - c) / c;
            const float core = Mathf::Clamp01(1.0f - std::hypot(dx, dy) * 2.2f);
            // Each ray is narrow across, gone at an eighth of the half size, and fades linearly
            // along its length. Both add up in the middle, hence the clamp below.
            const float rays = Mathf::Clamp01(1.0f - dx * 8.0f) * Mathf::Clamp01(1.0f - dy) + Mathf::Clamp01(1.0f - dy * 8.0f) * Mathf::Clamp01(1.0f - dx);
            img->Set(x, y, {1, 1, 1, Mathf::Clamp01(core + rays * 0.8f)});
        }
    return img;
}

ImageRef SmokePuff(int size) {
    auto img = std::make_shared<Image>("SmokePuff", size, size);
    const float c = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float r = std::hypot(px - c, py - c) / c;
            const float body = Mathf::Clamp01(1.0f - r);
            if (body <= 0) continue;
            // Billows: noise eats into the edge more than the middle.
            const float n = ImagePaint::Fbm(px / static_cast<float>(size) * 4.0f, py / static_cast<float>(size) * 4.0f, 31, 3);
            // With n at 0.5 the middle reaches about 0.69; from about 0.78 upwards it saturates at
            // 1.
            const float a = Mathf::Clamp01(body * body * (3 - 2 * body) * (0.55f + 0.9f * (n - 0.5f)) * 1.25f);
            const float k = 0.9f + 0.1f * n;
            img->Set(x, y, {k, k, k, a});
        }
    return img;
}

ImageRef Ribbon(int size) {
    auto img = std::make_shared<Image>("Ribbon", 4, size);
    for (int y = 0; y < size; ++y) {
        const float across = 1.0f - std::fabs((static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f);
        // A bright core with a soft glow around it.
        const float core = Mathf::Clamp01((across - 0.45f) / 0.25f);
        const float glow = across * across;
        // The weights sum to 1.25, so the clamp gives the middle a flat, full band.
        const float a = Mathf::Clamp01(core * 0.7f + glow * 0.55f);
        for (int x = 0; x < 4; ++x) img->Set(x, y, {1, 1, 1, a});
    }
    return img;
}

}  // namespace engine::StockImages
