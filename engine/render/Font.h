#pragma once
// TrueType text through stb_truetype. Metrics need no window, so headless runs measure texts
// exactly as the window draws them; glyphs are rasterised on demand into one atlas image,
// which the renderer uploads like any other texture.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/FontFace.h"
#include "engine/core/Image.h"
#include "engine/core/Math.h"

namespace engine {

// Decodes UTF-8; malformed bytes become U+FFFD, one per bad byte, so a bad string never stops
// the text after it.
std::u32string DecodeUtf8(std::string_view text);

class Font {
public:
    struct Glyph {
        // Quad relative to the pen position on the baseline, y up, at the raster size.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Vector4 uv{0, 0, 0, 0};  // x0, y0, x1, y1 in the atlas
        bool empty = true;       // a space: nothing to draw
    };

    // Loads a TrueType file; an unreadable or invalid file gives nullptr and a log line.
    static std::shared_ptr<Font> Load(const std::string& path);
    // The game's faces from the system fonts, each loaded once: the UI face is Lato (Regular or
    // Bold), the display face League Spartan Bold. A face that is missing, or lacks a letter of
    // the game's languages, falls back (logged once): the UI face to DejaVu Sans, the display
    // face to the bold UI face. nullptr (logged) when no candidate is installed.
    static Font* Default(FontFace face = {});
    // The first of `paths` that exists, loads and has a glyph for every character of `needed`;
    // nullptr when none does. Files that are absent are passed over without a log line.
    static std::shared_ptr<Font> LoadFirst(const std::vector<std::string>& paths, std::u32string_view needed);
    // The letters of English, German, Spanish, Portuguese and French beyond plain ASCII.
    static std::u32string_view LanguageLetters();
    // Whether the font has a glyph of its own for every character of `text`.
    bool Covers(std::u32string_view text) const;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Path() const { return path_; }

    // Sizes are the em size in pixels, as UI font sizes are.
    float Scale(float size) const;
    float Ascent(float size) const;
    float Descent(float size) const;  // negative
    float LineHeight(float size) const;
    float Advance(char32_t c, float size) const;
    float Kerning(char32_t a, char32_t b, float size) const;
    // Width of the widest line and the height of all lines ('\n' separates them).
    Vector2 Measure(std::string_view text, float size) const;
    float LineWidth(std::u32string_view line, float size) const;

    // The glyph rasterised at `rasterSize` whole pixels, added to the atlas if new.
    const Glyph& GetGlyph(char32_t c, int rasterSize);
    const ImageRef& Atlas() const { return atlas_; }
    // Bumped when the atlas was full and started over; glyphs fetched before are stale.
    std::uint32_t AtlasGeneration() const { return generation_; }

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::vector<unsigned char> data_;
    ImageRef atlas_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
