/*
 * Packs small pictures into shared texture pages and reports where each one lies. Get is the main
 * path: it checks the picture, finds or makes its entry, has Put claim room through AtlasPacker,
 * has Copy upload the pixels, and returns texture coordinates from PlaceOf. Pictures unfit for a
 * page go to the TextureCache instead. Room given up is only counted as dead area until Reclaim
 * empties the page, which can move pictures and delete textures, so it must run when no place
 * handed out is still in use. Page work, the destructor included, needs the GL context current.
 */
#include "engine/render/UiAtlas.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "engine/render/Shaders.h"

namespace engine {

// Single rectangles are never handed back, so this is the one way to regain room; every spot given
// out before it becomes void.
void AtlasPacker::Clear() {
    free_.clear();
    free_.push_back({0, 0, size_, size_});
}

AtlasPacker::Spot AtlasPacker::Place(int w, int h) {
    if (w <= 0 || h <= 0) return {};
    std::size_t best = free_.size();
    long long bestWaste = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < free_.size(); ++i) {
        const Free& f = free_[i];
        if (f.w < w || f.h < h) continue;
        const long long waste = static_cast<long long>(f.w) * f.h - static_cast<long long>(w) * h;
        // The strict comparison keeps the earliest of equally good rectangles.
        if (waste < bestWaste) {
            bestWaste = waste;
            best = i;
        }
    }
    if (best == free_.size()) return {};
    // A copy, because the erase below invalidates references into the vector.
    const Free f = free_[best];
    free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(best));
    // The longer leftover keeps the full side, so big pieces stay big.
    Free right{f.x + w, f.y, f.w - w, f.h}, below{f.x, f.y + h, w, f.h - h};
    // The two leftovers cover the rest without overlapping. Placing 30 x 20 in 100 x 100 leaves 70
    // beside and 80 below, so the right piece shrinks to 70 x 20 and the lower one widens to 100 x
    // 80.
    if (f.w - w < f.h - h) {
        right.h = h;
        below.w = f.w;
    }
    if (right.w > 0 && right.h > 0) free_.push_back(right);
    if (below.w > 0 && below.h > 0) free_.push_back(below);
    return {f.x, f.y, true};
}

namespace gl {

namespace {
// Copy writes its one-texel border with literal offsets of 1 and 2, so a change here must be
// matched there.
constexpr int kMargin = 1;
constexpr int kWhiteSize = 2;
}  // namespace

UiAtlas::UiAtlas(TextureCache& own, int pageSize) : own_(own), pageSize_(std::max(16, pageSize)) {}

UiAtlas::~UiAtlas() {
    for (Page& p : pages_)
        if (p.texture) glDeleteTextures(1, &p.texture);
}

int UiAtlas::AddPage() {
    Page page(pageSize_);
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    // Only storage is allocated and its contents are undefined; a place has to be written before
    // it is drawn.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pageSize_, pageSize_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The default minifying filter reads mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Page has no destructor that frees the texture, so moving pages as the vector grows is
    // harmless; the atlas deletes the textures itself. References into pages_ do not survive this
    // call.
    pages_.push_back(std::move(page));
    if (pages_.size() > 1) Log::Debug("UI atlas: page " + std::to_string(pages_.size()) + " opened");
    return static_cast<int>(pages_.size()) - 1;
}

AtlasPlace UiAtlas::White(int page) {
    if (pages_.empty()) AddPage();
    if (page < 0 || page >= PageCount()) page = 0;
    Page& p = pages_[static_cast<std::size_t>(page)];
    // The block is claimed on first request and not counted in the page's live area, which is why
    // Reclaim tests for it separately.
    if (!p.white.ok) {
        constexpr int side = kWhiteSize + 2 * kMargin;
        p.white = p.packer.Place(side, side);
        if (p.white.ok) {
            const std::vector<std::uint8_t> px(side * side * 4, 255);
            glBindTexture(GL_TEXTURE_2D, p.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, p.white.x, p.white.y, side, side, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        }
    }
    // A page filled before it was asked for white: the plain white texture serves.
    if (!p.white.ok) return {own_.White(), {0, 0, 1, 1}, -1};
    const float inv = 1.0f / static_cast<float>(pageSize_);
    // Only the inner 2 x 2 texels are handed out; the white ring around them keeps filtering off
    // the neighbours.
    return {p.texture, {(p.white.x + kMargin) * inv, (p.white.y + kMargin) * inv, kWhiteSize * inv, kWhiteSize * inv}, page};
}

// On a 1024 page the limit is 510 pixels a side. It also guarantees that an empty page has room
// for whatever passes, which Put relies on to finish.
bool UiAtlas::Fits(const Image& image) const {
    return image.smooth && !image.repeat && image.width > 0 && image.height > 0 &&
           image.width + 2 * kMargin <= pageSize_ / 2 && image.height + 2 * kMargin <= pageSize_ / 2;
}

// Call only for a picture that passed Fits: the loop has no other end than success, and a larger
// one would open pages forever.
bool UiAtlas::Put(Entry& e, const Image& image) {
    e.w = image.width;
    e.h = image.height;
    const int w = e.w + 2 * kMargin, h = e.h + 2 * kMargin;
    for (int i = 0;; ++i) {
        if (i == PageCount()) AddPage();
        Page& p = pages_[static_cast<std::size_t>(i)];
        const AtlasPacker::Spot s = p.packer.Place(w, h);
        if (!s.ok) continue;  // full: the next page, a new one past the last
        e.page = i;
        e.x = s.x + kMargin;
        e.y = s.y + kMargin;
        p.live += static_cast<long long>(w) * h;
        e.copied = false;
        return true;
    }
}

// The area comes from the entry's recorded size, not the image's current one, so it equals what
// Put added. Setting the page to -1 makes a second call harmless.
void UiAtlas::Release(Entry& e) {
    if (e.page < 0 || e.page >= PageCount()) return;
    Page& p = pages_[static_cast<std::size_t>(e.page)];
    const long long area = static_cast<long long>(e.w + 2 * kMargin) * (e.h + 2 * kMargin);
    p.live -= area;
    p.dead += area;
    e.page = -1;
}

void UiAtlas::Copy(const Entry& e, const Image& image) {
    const Page& p = pages_[static_cast<std::size_t>(e.page)];
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, e.x, e.y, e.w, e.h, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // The margin: the bottom and top rows, then the left and right columns with the corners.
    const auto* px = image.pixels.data();
    const std::size_t row = static_cast<std::size_t>(e.w) * 4;
    glTexSubImage2D(GL_TEXTURE_2D, 0, e.x, e.y - 1, e.w, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexSubImage2D(GL_TEXTURE_2D, 0, e.x, e.y + e.h, e.w, 1, GL_RGBA, GL_UNSIGNED_BYTE, px + row * (e.h - 1));
    // A column is not contiguous in the image, so its texels are gathered here first, with one
    // extra at each end for the corners.
    scratch_.resize(static_cast<std::size_t>(e.h + 2) * 4);
    for (int side = 0; side < 2; ++side) {
        const int col = side ? e.w - 1 : 0;
        for (int y = -1; y <= e.h; ++y) {
            // For a picture 10 high, y runs from -1 to 10 and the rows read are 0, 0, 1 up to 9,
            // 9.
            const int sy = std::clamp(y, 0, e.h - 1);
            std::memcpy(&scratch_[static_cast<std::size_t>(y + 1) * 4], px + row * sy + static_cast<std::size_t>(col) * 4, 4);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, side ? e.x + e.w : e.x - 1, e.y - 1, 1, e.h + 2, GL_RGBA, GL_UNSIGNED_BYTE,
                        scratch_.data());
    }
    ++copies_;
}

AtlasPlace UiAtlas::PlaceOf(const Entry& e) const {
    const float inv = 1.0f / static_cast<float>(pageSize_);
    return {pages_[static_cast<std::size_t>(e.page)].texture, {e.x * inv, e.y * inv, e.w * inv, e.h * inv}, e.page};
}

void UiAtlas::Reserve(const ImageRef& image) {
    if (!image || !Fits(*image)) return;
    Entry& e = entries_[image.get()];
    // Entries are keyed by address, which a new image can reuse, so the weak pointer must confirm
    // that it is the same one.
    if (e.page >= 0 && e.source.lock() == image) return;
    if (e.page >= 0) Release(e);
    e = Entry{};
    e.source = image;
    Put(e, *image);
}

AtlasPlace UiAtlas::Get(const ImageRef& image) {
    if (!image) return White(0);
    image->Realize();
    // Negative sizes count as 0 here, since converting them to an unsigned type would give a huge
    // number.
    const std::size_t bytes = static_cast<std::size_t>(std::max(0, image->width)) * std::max(0, image->height) * 4;
    if (!Fits(*image) || image->pixels.size() < bytes) {
        // Too big for a page, repeating, filtered to the nearest texel, or malformed (the
        // cache logs that and gives white). A place it held before it changed is let go.
        if (auto it = entries_.find(image.get()); it != entries_.end()) {
            Release(it->second);
            entries_.erase(it);
        }
        return {own_.Get(image, false), {0, 0, 1, 1}, -1};
    }
    Entry& e = entries_[image.get()];
    // Another picture at the address of a released one, or this one at a new size.
    if (e.page >= 0 && (e.source.lock() != image || e.w != image->width || e.h != image->height)) Release(e);
    if (e.page < 0) {
        e = Entry{};
        e.source = image;
        Put(e, *image);
    }
    // Changed pixels of the same size overwrite the same spot, so places already handed out stay
    // valid.
    if (!e.copied || e.version != image->version) {
        Copy(e, *image);
        e.copied = true;
        e.version = image->version;
    }
    return PlaceOf(e);
}

void UiAtlas::Reclaim() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            Release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        Page& p = pages_[i];
        // A page with as much dead as live area is kept; dead must exceed live.
        if (p.dead == 0 || p.dead <= p.live) continue;
        // Mostly holes: its pictures go back in, packed, as they are drawn again.
        for (auto it = entries_.begin(); it != entries_.end();)
            it = it->second.page == static_cast<int>(i) ? entries_.erase(it) : std::next(it);
        // The entries went without Release, so the counters are simply zeroed; the white block is
        // forgotten too and is written again on request.
        p.packer.Clear();
        p.white = {};
        p.live = p.dead = 0;
    }
    // Entries store page indices, so pages can go only from the end; an empty one in the middle
    // stays for reuse.
    while (pages_.size() > 1 && pages_.back().live == 0 && !pages_.back().white.ok) {
        glDeleteTextures(1, &pages_.back().texture);
        pages_.pop_back();
    }
}

int UiAtlas::TakeCopies() {
    const int n = copies_;
    copies_ = 0;
    return n;
}

}  // namespace gl
}  // namespace engine
