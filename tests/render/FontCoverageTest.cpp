// Every character of every language's texts is in each face the game draws with (the UI face,
// regular and bold, and the display face of titles): a missing glyph would show as a gap.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "engine/render/Font.h"
#include "game/util/Strings.h"

namespace {

// Collects the characters of all languages into one set first, then looks each of them up in every
// face, so a letter shared by several languages is checked once per face.
TEST(FontCoverage, TheFontHasEveryCharacterOfEveryLanguage) {
    std::set<char32_t> used;
    for (const game::Strings::Language& language : game::Strings::Languages()) {
        std::string error;
        const auto table = game::Strings::ReadTable(game::Strings::TableFile(language.tag), error);
        ASSERT_TRUE(table) << error;
        for (const auto& [key, entry] : *table) {
            for (char32_t c : engine::DecodeUtf8(entry.text)) used.insert(c);
            // An entry can carry further forms by category beside its main text, and their
            // characters must be covered too.
            for (const auto& [category, form] : entry.forms)
                for (char32_t c : engine::DecodeUtf8(form)) used.insert(c);
        }
    }
    // A line feed only breaks the line and has no glyph to look for.
    used.erase(U'\n');
    for (const engine::FontFace face : {engine::FontFace(false), engine::FontFace(true), engine::FontFace::Display()}) {
        engine::Font* font = engine::Font::Default(face);
        if (!font) GTEST_SKIP() << "the font is not installed (package fonts-dejavu-core)";
        std::ifstream in(font->Path(), std::ios::binary);
        // stbtt_fontinfo points into these bytes instead of copying them, so the vector has to
        // outlive the lookups below.
        const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        stbtt_fontinfo info;
        ASSERT_TRUE(stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) << font->Path();
        // Index 0 is what stb_truetype returns for a character the font does not define.
        for (char32_t c : used)
            EXPECT_NE(stbtt_FindGlyphIndex(&info, static_cast<int>(c)), 0)
                << font->Path() << " lacks U+" << std::hex << static_cast<unsigned>(c);
    }
}

}  // namespace
