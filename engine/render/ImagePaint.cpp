/*
 * Paints pixels into an Image on the CPU, for textures and title sprites. Shapes and text both
 * work out a coverage from 0 to 1 per pixel and pass it to BlendOver, which also drops pixels
 * outside the image. Lettering builds on the text half: it measures first, fixes the image size
 * and padding, and leaves PaintLettering to stamp, outline and composite later with those same
 * numbers. Noise and Fbm stand apart and only return values.
 */
#include "engine/render/ImagePaint.h"

#include <string>

#include "engine/render/Font.h"

namespace engine::ImagePaint {

float Noise(float x, float y, int seed, int period) {
    // floor, not a plain cast, keeps the fractions in [0, 1) for negative coordinates too.
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
    // The second modulo brings negative cells into range: with period 4, cell -1 becomes 3, and
    // cell 4 becomes 0, so the last cell blends back into the first.
    auto wrap = [&](int v) { return period > 0 ? ((v % period) + period) % period : v; };
    const float a = Hash(wrap(xi), wrap(yi), seed), b = Hash(wrap(xi + 1), wrap(yi), seed);
    const float c = Hash(wrap(xi), wrap(yi + 1), seed), d = Hash(wrap(xi + 1), wrap(yi + 1), seed);
    // Smoothed weights have zero slope at the lattice points, which hides the cell borders.
    const float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    return Mathf::LerpUnclamped(Mathf::LerpUnclamped(a, b, u), Mathf::LerpUnclamped(c, d, u), v);
}

float Fbm(float x, float y, int seed, int octaves, int period) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed, so its lattice doesn't echo the one before.
        sum += Noise(x, y, seed + o * 17, period) * amp;
        norm += amp;
        x *= 2;
        y *= 2;
        period *= 2;
        amp *= 0.5f;
    }
    // Dividing by the summed weights (0.875 for three octaves) keeps the result in [0, 1]. At
    // least one octave is needed, or the divisor is zero.
    return sum / norm;
}

void FillShape(Image& img, const Sdf& sdf, const Color& c, float x0, float y0, float x1, float y1, bool wrapX) {
    // One pixel of margin leaves room for the soft edge. Columns aren't clamped as the rows are,
    // because wrapX needs those outside the image.
    const int ix0 = static_cast<int>(std::floor(x0)) - 1, ix1 = static_cast<int>(std::ceil(x1)) + 1;
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1), iy1 = std::min(img.height, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            const float d = sdf(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // A centre on the edge gets 0.5, half a pixel inside gets 1, half a pixel outside gets
            // 0.
            const float cov = Mathf::Clamp01(0.5f - d);
            if (cov <= 0) continue;
            int px = x;
            if (wrapX) px = ((x % img.width) + img.width) % img.width;
            BlendOver(img, px, y, c, cov);
        }
}

// Keeps the smallest squared distance to any edge and takes one root at the end. The sign starts
// positive (outside) and flips for each edge that a ray towards +x crosses. Needs at least one
// corner, and neighbouring corners must differ, since an edge's squared length is a divisor.
float PolygonSdf(float x, float y, const std::vector<Vector2>& v) {
    float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
    float s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = x - v[i].x, wy = y - v[i].y;
        const float t = Mathf::Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        const float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        // One end counts as inclusive and the other not, so a ray through a shared corner isn't
        // counted twice.
        const bool c1 = y >= v[i].y, c2 = y < v[j].y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

std::vector<Vector2> StarPoints(float cx, float cy, float outer, float inner, int points) {
    std::vector<Vector2> v;
    for (int i = 0; i < points * 2; ++i) {
        // Half a turn divided by the points: five points step by 36 degrees, from an outer corner
        // at 90 to an inner one at 126.
        const float a = Mathf::PI * 0.5f + static_cast<float>(i) * Mathf::PI / static_cast<float>(points);
        const float r = (i % 2 == 0) ? outer : inner;
        v.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return v;
}

void StampText(Image& img, std::string_view text, float x, float y, float size, const Color& c, FontFace face, bool wrapX) {
    Font* font = Font::Default(face);
    if (!font) return;
    const std::u32string s = DecodeUtf8(text);
    const int raster = static_cast<int>(std::lround(size));
    const Image& atlas = *font->Atlas();
    float pen = x;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Font::Glyph g = font->GetGlyph(s[i], raster);
        if (!g.empty) {
            const int w = static_cast<int>(std::lround((g.uv.z - g.uv.x) * atlas.width));
            const int h = static_cast<int>(std::lround((g.uv.w - g.uv.y) * atlas.height));
            const int ax = static_cast<int>(std::lround(g.uv.x * atlas.width));
            const int ay = static_cast<int>(std::lround(g.uv.y * atlas.height));
            // Only the drawn position is rounded; the pen keeps its fraction, so rounding errors
            // don't add up along the text.
            const int ox = static_cast<int>(std::lround(pen + g.x0)), oy = static_cast<int>(std::lround(y + g.y0));
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) {
                    const float cov = atlas.Get(ax + col, ay + row).a;
                    int px = ox + col;
                    if (wrapX) px = ((px % img.width) + img.width) % img.width;
                    BlendOver(img, px, oy + row, c, cov);
                }
        }
        // Empty glyphs, though not drawn, still move the pen.
        pen += font->Advance(s[i], size);
        if (i + 1 < s.size()) pen += font->Kerning(s[i], s[i + 1], size);
    }
}

float TextWidth(std::string_view text, float size, FontFace face) {
    Font* font = Font::Default(face);
    return font ? font->Measure(text, size).x : 0.0f;
}

namespace {

// Measuring and painting both take the face from here, so the width fits the letters. The display
// face ignores bold.
FontFace LetteringFace(const LetteringStyle& style) { return style.display ? FontFace::Display() : FontFace(style.bold); }

// Lettering's pixels, at the size Lettering measured.
ImageRef PaintLettering(std::string_view text, float size, const LetteringStyle& style, float outline, float pad, float baseline,
                        float ascent, float descent, int w, int h) {
    // The letters' coverage, then the outline grown from it: each covered pixel lifts the
    // pixels within the outline's reach, weighted by their distance for a smooth edge.
    Image glyphs("Glyphs", w, h);
    StampText(glyphs, text, pad, baseline, size, Color::White(), LetteringFace(style));
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<float> cover(n), grown(n, 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) cover[static_cast<std::size_t>(y) * w + x] = glyphs.Get(x, y).a;
    struct Offset {
        int dx, dy;
        float weight;
    };
    std::vector<Offset> disc;
    // With an outline of 6 the radius is 7: offsets at distance 5 weigh 1, at 6 weigh 0.5, and at
    // 7 drop out.
    const int r = static_cast<int>(std::ceil(outline + 0.5f));
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const float weight = Mathf::Clamp01(outline + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)));
            if (weight > 0) disc.push_back({dx, dy, weight});
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float c = cover[static_cast<std::size_t>(y) * w + x];
            if (c <= 0) continue;
            for (const Offset& o : disc) {
                const int px = x + o.dx, py = y + o.dy;
                if (px < 0 || py < 0 || px >= w || py >= h) continue;
                float& g = grown[static_cast<std::size_t>(py) * w + px];
                // The maximum, not a sum, keeps overlapping discs from hardening the soft edge.
                g = std::max(g, c * o.weight);
            }
        }
    auto at = [&](const std::vector<float>& v, int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : v[static_cast<std::size_t>(y) * w + x];
    };

    auto img = std::make_shared<Image>("Lettering", w, h);
    const int sx = static_cast<int>(std::lround(style.shadowOffset.x)), sy = static_cast<int>(std::lround(style.shadowOffset.y));
    // Descent is negative below the baseline. With baseline 20, ascent 40 and descent -10, the
    // gradient runs from 17 to 58.
    const float bottom = baseline + descent * 0.3f, top = baseline + ascent * 0.95f;
    for (int y = 0; y < h; ++y) {
        const float t = Mathf::Clamp01((static_cast<float>(y) - bottom) / std::max(1.0f, top - bottom));
        const Color fill = Mix(style.bottom, style.top, t);
        for (int x = 0; x < w; ++x) {
            // Back to front: shadow, outline, fill. Reading at x - sx, y - sy moves the outlined
            // shape by the offset.
            BlendOver(*img, x, y, style.shadow, at(grown, x - sx, y - sy));
            BlendOver(*img, x, y, style.outline, at(grown, x, y));
            BlendOver(*img, x, y, fill, at(cover, x, y));
        }
    }
    return img;
}

}  // namespace

SpriteRef Lettering(std::string_view text, float size, const LetteringStyle& style) {
    Font* font = text.empty() || size <= 0 ? nullptr : Font::Default(LetteringFace(style));
    if (!font) return MakeSprite(std::make_shared<Image>("Lettering", 4, 4));
    const float outline = std::max(0.0f, style.outlineWidth);
    const float reach = outline + std::max(std::fabs(style.shadowOffset.x), std::fabs(style.shadowOffset.y));
    // The defaults give 6 + 6 + 2 = 14 pixels on every side.
    const float pad = std::ceil(reach) + 2.0f;
    const float ascent = font->Ascent(size), descent = font->Descent(size);
    const int w = static_cast<int>(std::ceil(TextWidth(text, size, LetteringFace(style)) + pad * 2));
    const int h = static_cast<int>(std::ceil(ascent - descent + pad * 2));
    const float baseline = pad - descent;
    // Measured now, painted on first draw.
    return MakeSprite(Image::Deferred("Lettering", w, h, [text = std::string(text), size, style, outline, pad, baseline, ascent, descent, w, h] {
        // The captures are copies, the text included, because painting may happen after the
        // caller's string is gone.
        return PaintLettering(text, size, style, outline, pad, baseline, ascent, descent, w, h);
    }));
}


SpriteRef MakeSprite(ImageRef image, Vector4 border) {
    auto s = std::make_shared<Sprite>();
    s->image = std::move(image);
    s->border = border;
    return s;
}

}  // namespace engine::ImagePaint
