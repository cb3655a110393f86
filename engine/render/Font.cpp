/*
 * Loads TrueType faces, measures UTF-8 text with them and paints glyphs on demand into one atlas
 * image per font. Text is decoded to code points first, and metrics come from the font tables in
 * font units, scaled to pixels at each call. Measuring therefore leaves the atlas alone, while
 * GetGlyph rasterizes a glyph at its first use, packs it in rows and caches its box and uv. When
 * the atlas fills up, cache and pixels are dropped together and a generation count moves on.
 * Default finds the shared faces once and keeps them for the whole run.
 */
#include "engine/render/Font.h"

#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
// With the one-pixel margin the UI atlas keeps round each picture, a glyph page takes a quarter
// of one of its 2048-pixel pages, so three faces and the UI's pictures share one texture.
constexpr int kAtlasSize = 1022;
constexpr char32_t kReplacement = 0xFFFD;
}  // namespace

// Turns each malformed byte into one replacement character and moves on by that single byte, so
// decoding picks up again at the next valid lead byte. A valid sequence joins six bits per
// following byte: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; }
        else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; }
        else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; }
        else { out.push_back(kReplacement); ++i; continue; }
        // A sequence cut off by the end of the text is malformed; without this test the loop below
        // would read past the end.
        if (i + static_cast<std::size_t>(extra) >= s.size()) { out.push_back(kReplacement); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The metrics are in font units. stb's info keeps a pointer into the font's data_ rather than a
// copy, so those bytes must stay in place as long as the font is used.
struct Font::Impl {
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    FAIL_IF_V(!in, nullptr, Error, "Font: cannot open '" + path + "'");
    std::shared_ptr<Font> font(new Font());
    font->path_ = path;
    // In one read: a character at a time is most of a headless run's start for this file.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A failed size query gives -1 and a failed read clears the data, so both end, like an empty
    // file, in the error below instead of reaching stb.
    if (size > 0) {
        font->data_.resize(static_cast<std::size_t>(size));
        if (!in.read(reinterpret_cast<char*>(font->data_.data()), size)) font->data_.clear();
    }
    font->impl_ = std::make_unique<Impl>();
    const int offset = font->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->data_.data(), 0);
    FAIL_IF_V(offset < 0 || !stbtt_InitFont(&font->impl_->info, font->data_.data(), offset), nullptr, Error,
              "Font: '" + path + "' is not a TrueType font");
    stbtt_GetFontVMetrics(&font->impl_->info, &font->impl_->ascent, &font->impl_->descent, &font->impl_->lineGap);
    // White everywhere, coverage in alpha: text is tinted by its colour like any image. Made
    // with the first glyph: measuring text (all a headless run does) needs no atlas.
    font->atlas_ = Image::Deferred("FontAtlas " + path, kAtlasSize, kAtlasSize, [name = "FontAtlas " + path] {
        auto atlas = std::make_shared<Image>(name, kAtlasSize, kAtlasSize);
        for (std::size_t p = 0; p < atlas->pixels.size(); p += 4) atlas->pixels[p] = atlas->pixels[p + 1] = atlas->pixels[p + 2] = 255;
        return atlas;
    });
    return font;
}

std::u32string_view Font::LanguageLetters() {
    static const std::u32string letters =
        DecodeUtf8("ÄÖÜäöüß ÁÉÍÓÚÑÜáéíóúñü¿¡ ÃÕÂÊÔÀÇãõâêôàç ÈËÎÏÛÙŸŒÆèëîïûùÿœæ «»€ºª");
    return letters;
}

bool Font::Covers(std::u32string_view text) const {
    for (char32_t c : text)
        if (c != U' ' && stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c)) == 0) return false;
    return true;
}

std::shared_ptr<Font> Font::LoadFirst(const std::vector<std::string>& paths, std::u32string_view needed) {
    for (const std::string& path : paths) {
        // Probing first lets a path that does not exist pass quietly, where Load would log an
        // error.
        if (!std::ifstream(path)) continue;
        std::shared_ptr<Font> font = Load(path);
        if (!font) continue;
        if (!font->Covers(needed)) {
            Log::Warning("Font: '" + path + "' lacks letters of the game's languages; trying the next face");
            continue;
        }
        return font;
    }
    return nullptr;
}

Font* Font::Default(FontFace face) {
    struct Slot {
        std::shared_ptr<Font> font;
        Font* fallback = nullptr;
        bool tried = false;
    };
    static Slot slots[3];
    const int index = face.display ? 2 : face.bold ? 1 : 0;
    Slot& s = slots[index];
    // One search per face and run, even after a failure, so its log lines come once. A null result
    // is possible and callers have to handle it. The fallback is a bare pointer to a font owned by
    // another static slot.
    if (s.tried) return s.font ? s.font.get() : s.fallback;
    s.tried = true;
    auto in = [](std::initializer_list<const char*> dirs, const char* name) {
        std::vector<std::string> paths;
        for (const char* dir : dirs) paths.push_back(std::string(dir) + name);
        return paths;
    };
    const std::u32string_view letters = LanguageLetters();
    if (face.display) {
        s.font = LoadFirst(in({"/usr/share/fonts/opentype/league-spartan/", "/usr/share/fonts/OTF/"}, "LeagueSpartan-Bold.otf"), letters);
        if (!s.font) {
            Log::Warning("Font: League Spartan is not installed (package fonts-league-spartan); titles use the bold UI face");
            s.fallback = Default(FontFace(true));
        }
        return s.font ? s.font.get() : s.fallback;
    }
    const char* lato = face.bold ? "Lato-Bold.ttf" : "Lato-Regular.ttf";
    const char* dejavu = face.bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    s.font = LoadFirst(in({"/usr/share/fonts/truetype/lato/", "/usr/share/fonts/TTF/"}, lato), letters);
    if (!s.font) {
        s.font = LoadFirst(in({"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/share/fonts/dejavu/"}, dejavu), letters);
        if (s.font)
            Log::Warning(std::string("Font: Lato is not installed (package fonts-lato); texts use ") + dejavu);
        else
            Log::Error(std::string("Font: neither ") + lato + " nor " + dejavu +
                       " is installed (packages fonts-lato, fonts-dejavu-core); texts stay empty");
    }
    return s.font.get();
}

// size is the em size in pixels, not the line height: a font of 1000 units per em at size 20
// scales by 0.02.
float Font::Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&impl_->info, size); }
float Font::Ascent(float size) const { return static_cast<float>(impl_->ascent) * Scale(size); }
float Font::Descent(float size) const { return static_cast<float>(impl_->descent) * Scale(size); }
// Descent is negative below the baseline, hence the subtraction: 800, -200 and a gap of 100 make
// 1100 units, or 22 pixels at a scale of 0.02.
float Font::LineHeight(float size) const {
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * Scale(size);
}

float Font::Advance(char32_t c, float size) const {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(c), &advance, &lsb);
    return static_cast<float>(advance) * Scale(size);
}

float Font::Kerning(char32_t a, char32_t b, float size) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b))) * Scale(size);
}

float Font::LineWidth(std::u32string_view line, float size) const {
    float w = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        w += Advance(line[i], size);
        // Kerning belongs to the gap between two letters, so a line of n letters adds n - 1 of
        // them.
        if (i + 1 < line.size()) w += Kerning(line[i], line[i + 1], size);
    }
    return w;
}

Vector2 Font::Measure(std::string_view text, float size) const {
    if (text.empty() || size <= 0.0f) return {0, 0};
    const std::u32string s = DecodeUtf8(text);
    float widest = 0;
    int lines = 1;
    std::size_t start = 0;
    // Runs one step past the last letter so the final line is measured without a newline after it.
    // A text ending in a newline counts an empty last line.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == U'\n') {
            widest = std::max(widest, LineWidth(std::u32string_view(s).substr(start, i - start), size));
            if (i < s.size()) ++lines;
            start = i + 1;
        }
    }
    return {widest, static_cast<float>(lines) * LineHeight(size)};
}

const Font::Glyph& Font::GetGlyph(char32_t c, int rasterSize) {
    rasterSize = std::clamp(rasterSize, 1, 256);
    // The clamped size fits the low 16 bits, so code point and size cannot overlap in the key. A
    // request above 256 shares the glyph made at 256.
    const std::uint64_t key = (static_cast<std::uint64_t>(c) << 16) | static_cast<std::uint64_t>(rasterSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    Glyph g;
    const float scale = Scale(static_cast<float>(rasterSize));
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&impl_->info, static_cast<int>(c), scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // A glyph without ink, such as a space, or one too big for the atlas is not painted, but it is
    // still cached below so the question is not asked again.
    if (w > 0 && h > 0 && w < kAtlasSize - 2 && h < kAtlasSize - 2) {
        atlas_->Realize();
        // Glyphs fill a row from left to right, and the next row starts above the tallest one so
        // far. The free pixel between neighbours keeps filtered sampling from mixing them.
        if (penX_ + w + 1 >= kAtlasSize) {
            penX_ = 1;
            penY_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        if (penY_ + h + 1 >= kAtlasSize) {
            // Full: start over. Rare (many sizes of many scripts); the next frame redraws all.
            Log::Info("Font: glyph atlas of '" + path_ + "' is full; starting a new one");
            // From here, references returned earlier are invalid and old uvs point at cleared
            // pixels; generation_ marks the change. Clearing alpha is enough since the colour
            // stays white.
            glyphs_.clear();
            for (std::size_t p = 3; p < atlas_->pixels.size(); p += 4) atlas_->pixels[p] = 0;
            penX_ = penY_ = 1;
            rowHeight_ = 0;
            ++generation_;
        }
        std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) * h);
        stbtt_MakeCodepointBitmap(&impl_->info, bitmap.data(), w, h, w, scale, scale, static_cast<int>(c));
        // stb writes rows top-down; the atlas keeps the bottom row first like every image.
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                // The first bitmap row goes to the top of the cell: with h = 10, row 0 lands at
                // penY_ + 9.
                const int ax = penX_ + col, ay = penY_ + (h - 1 - row);
                atlas_->pixels[(static_cast<std::size_t>(ay) * kAtlasSize + ax) * 4 + 3] = bitmap[static_cast<std::size_t>(row) * w + col];
            }
        atlas_->version++;
        g.empty = false;
        g.x0 = static_cast<float>(x0);
        g.x1 = static_cast<float>(x1);
        // Negating swaps the two edges: a box from -12 to 3 in stb's terms becomes y0 = -3 and y1
        // = 12.
        g.y0 = static_cast<float>(-y1);  // stb's y grows downward from the baseline
        g.y1 = static_cast<float>(-y0);
        const float inv = 1.0f / kAtlasSize;
        g.uv = {penX_ * inv, penY_ * inv, (penX_ + w) * inv, (penY_ + h) * inv};
        penX_ += w + 1;
        rowHeight_ = std::max(rowHeight_, h);
    }
    // Stored after any clearing above, so the new glyph outlives a restart of the atlas.
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace engine
