#pragma once
// The UI's pictures and glyph pages packed into a few large textures, so that a panel's
// images, frames and texts share one texture and go out in one draw. Each picture keeps its
// own place in a page until it is released; a page that is full makes the next one.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Image.h"
#include "engine/core/Math.h"

namespace engine {

// Places rectangles in a square page: each goes in the smallest free rectangle it fits, and
// what is left of that rectangle is cut in two along its shorter leftover side. No GL: a
// page's geometry only.
class AtlasPacker {
public:
    explicit AtlasPacker(int size) : size_(size) { Clear(); }
    struct Spot {
        int x = 0, y = 0;
        bool ok = false;
    };
    // Room for w x h pixels, or !ok when the page has none left.
    Spot Place(int w, int h);
    void Clear();
    int Size() const { return size_; }

private:
    struct Free {
        int x, y, w, h;
    };
    int size_;
    std::vector<Free> free_;
};

namespace gl {

class TextureCache;

// Where a picture is drawn from: a texture and the picture's rectangle in it (x, y, width,
// height in texture coordinates).
struct AtlasPlace {
    unsigned texture = 0;
    Vector4 rect{0, 0, 1, 1};
    int page = -1;  // -1: a texture of its own, outside the pages
};

class UiAtlas {
public:
    // Pictures up to half a page on each side, their margin included, go in the pages. Each
    // has a one-pixel margin copied from its edges, so that filtering at its edge reads what
    // a texture of its own would clamp to, never a neighbour. Bigger pictures, repeating ones
    // and those drawn with nearest filtering keep a texture of their own from `own`.
    UiAtlas(TextureCache& own, int pageSize);
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    // The picture's place, copied into a page when it is new or its pixels changed. Places
    // handed out stay right until Reclaim.
    AtlasPlace Get(const ImageRef& image);
    // Keeps a place for a picture that will be drawn, without painting or copying it yet:
    // the glyph pages, placed before the pictures so that they share the first page.
    void Reserve(const ImageRef& image);
    // The white block of a page, for plain rectangles drawn with that page's pictures.
    AtlasPlace White(int page);
    // Between frames: forgets pictures that no longer exist and packs a page anew once more
    // of it is dead than alive (its pictures go back in when next drawn); empty pages after
    // the first are let go.
    void Reclaim();

    int PageCount() const { return static_cast<int>(pages_.size()); }
    int PageSize() const { return pageSize_; }
    // Pixel copies into the pages since the last call (a still screen makes none).
    int TakeCopies();

private:
    struct Page {
        unsigned texture = 0;
        AtlasPacker packer;
        long long live = 0, dead = 0;  // pixel areas of pictures held and of those let go
        AtlasPacker::Spot white;
        explicit Page(int size) : packer(size) {}
    };
    struct Entry {
        std::weak_ptr<Image> source;
        int page = -1;
        int x = 0, y = 0, w = 0, h = 0;  // the picture's pixels, inside its margin
        std::uint32_t version = 0;
        bool copied = false;
    };
    int AddPage();
    bool Fits(const Image& image) const;
    bool Put(Entry& e, const Image& image);
    void Copy(const Entry& e, const Image& image);
    void Release(Entry& e);
    AtlasPlace PlaceOf(const Entry& e) const;

    TextureCache& own_;
    int pageSize_;
    std::vector<Page> pages_;
    std::unordered_map<const Image*, Entry> entries_;
    std::vector<std::uint8_t> scratch_;
    int copies_ = 0;
};

}  // namespace gl
}  // namespace engine
