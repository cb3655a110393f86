#pragma once
// A picture in memory: 8-bit RGBA rows, bottom row first (as OpenGL uploads them). Textures,
// sprites and the procedural art are images; the renderer uploads each one once, on first use,
// and again when its version changes.
//
// A deferred image knows its name and size at once but paints its pixels only when Realize()
// is first called (the renderer does so before the upload): a headless run, which draws
// nothing, never pays for painting or holding procedural art.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Image;
using ImageRef = std::shared_ptr<Image>;

struct Image {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4
    std::uint32_t version = 0;         // bump after changing pixels
    bool repeat = false;               // wrap (tiling) rather than clamp at the edges
    bool smooth = true;                // linear filtering and mipmaps
    // Paints a deferred image: an image of this name and size, whose pixels (and repeat and
    // smooth flags) Realize() takes over. Empty once painted, and for ordinary images.
    std::function<ImageRef()> recipe;
    // Its mipmap levels below the full picture, each half the size of the one before down to
    // 1 x 1, made by MakeMipmaps for the pixels of `mipmapsVersion` (a renderer that makes
    // its mipmaps on the CPU takes them from here and lets them go once uploaded).
    std::vector<std::vector<std::uint8_t>> mipmaps;
    std::uint32_t mipmapsVersion = 0;

    Image() = default;
    Image(std::string n, int w, int h) : name(std::move(n)), width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

    // An image of w x h pixels, painted by `paint` on first Realize(); no pixels are held until then.
    static ImageRef Deferred(std::string name, int w, int h, std::function<ImageRef()> paint);
    bool Realized() const { return !recipe; }
    // Paints a deferred image now (once); nothing for an image already painted. A recipe whose
    // image differs in size is logged and its image taken as it is, so what is drawn is right.
    void Realize();
    // Paints these deferred images on a worker thread, one after another, so that their first
    // Realize() (a first draw) finds them painted instead of painting for a frame's worth of
    // tens of milliseconds. Only for recipes that touch nothing shared (no other image, no
    // font): each runs away from the main thread. A Realize() before the worker is done waits
    // for that image alone. Main thread only.
    static void PaintAhead(const std::vector<ImageRef>& images);
    // Fills `mipmaps` from the pixels, each level a 2 x 2 box average of the one above.
    void MakeMipmaps();
    // Waits until the worker has painted everything asked of it (for tests and benchmarks).
    static void WaitForPaintAhead();
    // Painted, or painted ahead and waiting for its Realize(): a Realize() now costs nothing.
    bool ReadyToRealize() const;
    // Painted, and every pixel's alpha full: nothing behind it shows through. Looked at once
    // for each version of the pixels.
    bool Opaque() const;

    void Set(int x, int y, const Color& c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = ToByte(c.r);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.b);
        p[3] = ToByte(c.a);
    }
    Color Get(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
    static std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

private:
    mutable const std::uint8_t* opaqueFor_ = nullptr;  // the pixels and version Opaque() last read
    mutable std::uint32_t opaqueVersion_ = 0;
    mutable bool opaque_ = false;
};

// A part of an image used as a UI picture; `border` (pixels: left, bottom, right, top) marks a
// nine-slice frame whose corners keep their size when the sprite is stretched.
struct Sprite {
    ImageRef image;
    Vector4 uv{0, 0, 1, 1};  // x0, y0, x1, y1 in [0, 1]
    Vector4 border{0, 0, 0, 0};
    float pixelsPerUnit = 1.0f;
};

using SpriteRef = std::shared_ptr<Sprite>;

}  // namespace engine
