/*
 * Tests text from bytes to pixels, and then the writing of pictures to PNG, all without opening a
 * window. The text part decodes UTF-8, picks a font face that has the needed letters, measures and
 * breaks lines, rasterises glyphs into the atlas and paints a word as a picture. Tests on the Text
 * fixture need an installed font and are skipped without one; the others run anywhere. The PNG
 * part reads its file back with stb_image, so the writer is not checked against itself.
 */
#include "tests/harness/Harness.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/render/Font.h"
#include "engine/render/GlUiPainter.h"
#include "engine/render/ImagePaint.h"
#include "engine/render/ScreenCapture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

using namespace engine;

namespace {

TEST(Utf8, DecodesEveryLengthAndReplacesMalformedBytes) {
    struct Case {
        std::string text;
        std::u32string expected;
    };
    // Each rejected byte gives its own U+FFFD: C0 AF gives two and ED A0 80 gives three, while a
    // sequence cut short by the end of the text gives one. The euro literal is split before the 5
    // because a hex escape takes in every hex digit that follows it.
    const Case cases[] = {
        {"Goal!", U"Goal!"},
        {"M\xC3\xBCller", U"M\u00FCller"},               // two bytes
        {"\xE2\x82\xAC" "5", U"\u20AC" "5"},             // three bytes
        {"\xF0\x9F\x8F\x86", U"\U0001F3C6"},             // four bytes
        {"a\xFFz", U"a\uFFFDz"},                          // never a lead byte
        {"\xC3", U"\uFFFD"},                              // cut short
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                    // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},          // a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
}

class Text : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, so the tests can use font without checking it
    // for null.
    void SetUp() override {
        font = Font::Default(false);
        if (!font) GTEST_SKIP() << "neither Lato nor DejaVu Sans is installed";
    }
    Font* font = nullptr;
};

// Every face the game sets text in has each letter of its five languages, whichever font was
// found; the display face is a face of its own or, missing, the bold UI face.
TEST_F(Text, EveryFaceCoversTheLanguagesLetters) {
    for (FontFace face : {FontFace(false), FontFace(true), FontFace::Display()}) {
        Font* f = Font::Default(face);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->Covers(Font::LanguageLetters())) << f->Path();
        EXPECT_TRUE(f->Covers(DecodeUtf8("Qualität Überraschung ¡Golazo! Começar à l'œuvre"))) << f->Path();
    }
    EXPECT_NE(Font::Default(FontFace::Display()), Font::Default(false));
}

TEST_F(Text, AMissingOrShortFaceFallsBackToTheNextThatHasTheLetters) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "DejaVu Sans is not installed";
    LogCapture log;
    // A file that is not there is passed over without a word.
    auto f = Font::LoadFirst({"/nonexistent/Lato-Regular.ttf", dejavu}, Font::LanguageLetters());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Path(), dejavu);
    EXPECT_EQ(log.Count("Font:"), 0);
    // A face without a letter asked for is skipped, with a warning; none left gives nothing.
    const std::u32string klingon = U"\uF8D0";
    // U+F8D0 is in Unicode's private use area, where an ordinary font defines no letter.
    EXPECT_EQ(Font::LoadFirst({dejavu}, klingon), nullptr);
    EXPECT_EQ(log.Count("lacks letters"), 1);
    EXPECT_EQ(Font::LoadFirst({}, U"a"), nullptr);
}

TEST_F(Text, MeasuresWithoutAWindow) {
    MeasuringUiPainter painter;
    const Vector2 one = painter.MeasureText("Coins: 120", 30);
    EXPECT_GT(one.x, 100.0f);
    EXPECT_LT(one.x, 200.0f);
    EXPECT_NEAR(one.y, font->LineHeight(30), 1e-4f);
    // Twice the size, twice the width; two lines, twice the height; bold is wider.
    EXPECT_NEAR(painter.MeasureText("Coins: 120", 60).x, one.x * 2, 0.5f);
    // The widest line sets the width, so the shorter first line must leave it unchanged.
    const Vector2 two = painter.MeasureText("Coins\nCoins: 120", 30);
    EXPECT_NEAR(two.x, one.x, 1e-3f);
    EXPECT_NEAR(two.y, one.y * 2, 1e-3f);
    EXPECT_GT(painter.MeasureText("Coins: 120", 30, true).x, one.x);
    // An empty text has no height either, not the height of one empty line.
    EXPECT_EQ(painter.MeasureText("", 30), Vector2(0, 0));
    EXPECT_GT(painter.MeasureText("\xC3\x9C\xE2\x82\xAC", 30).x, 0.0f);
}

TEST_F(Text, LinesBreakAtSpacesToFitTheWidth) {
    // The box is measured in words, so the test does not depend on which font was found: 2.2 words
    // hold two words and the space between them, but not three.
    const float word = font->Measure("CLAIM", 20).x;
    const auto lines = LayoutTextLines("CLAIM CLAIM CLAIM", 20, false, word * 2.2f);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, U"CLAIM CLAIM");
    EXPECT_EQ(lines[1].text, U"CLAIM");
    // One word wider than the box stays whole rather than vanishing.
    EXPECT_EQ(LayoutTextLines("CLAIM", 20, false, word * 0.5f).size(), 1u);
}

TEST_F(Text, GlyphsAreRasterisedOnceIntoTheAtlas) {
    // No other test here asks for size 37. If the glyph were already in the atlas, the version
    // would not rise and the check below would fail.
    const std::uint32_t before = font->Atlas()->version;
    const Font::Glyph& g = font->GetGlyph(U'W', 37);
    EXPECT_FALSE(g.empty);
    EXPECT_GT(g.x1, g.x0);
    EXPECT_GT(g.y1, 0.0f) << "above the baseline";
    const std::uint32_t after = font->Atlas()->version;
    EXPECT_GT(after, before);
    font->GetGlyph(U'W', 37);
    // The second request has to be answered from the atlas; a new version would mean the glyph was
    // drawn again.
    EXPECT_EQ(font->Atlas()->version, after);
    EXPECT_TRUE(font->GetGlyph(U' ', 37).empty);
}

TEST(Font, AFileThatIsNoFontIsALogLine) {
    LogCapture log;
    // Load reports a file it cannot open as an error, whereas LoadFirst passes over a missing
    // candidate silently.
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot open"));
}

TEST_F(Text, LetteringHoldsTheWordWithItsOutlineAndShadowUncut) {
    ImagePaint::LetteringStyle style;
    style.top = style.bottom = Color::Hex(0xFFD23F);
    style.outline = Color::Hex(0x14233C);
    style.outlineWidth = 6.0f;
    style.shadowOffset = {0.0f, -6.0f};
    const SpriteRef goal = ImagePaint::Lettering("GOAL!", 80.0f, style);
    // Taken before the picture is painted, because a layout needs the size earlier than the
    // pixels. Painting must not change it.
    const int measured = goal->image->width;
    goal->image->Realize();  // painted on first draw
    const Image& img = *goal->image;
    EXPECT_EQ(img.width, measured);
    EXPECT_GT(img.width, static_cast<int>(font->Measure("GOAL!", 80.0f).x));
    // Nothing reaches the edges: outline and shadow fit inside.
    float edge = 0.0f;
    // Keeps the highest alpha found along the four borders, so a single pixel that is not fully
    // clear shows that something was cut off.
    for (int x = 0; x < img.width; ++x) edge = std::max({edge, img.Get(x, 0).a, img.Get(x, img.height - 1).a});
    for (int y = 0; y < img.height; ++y) edge = std::max({edge, img.Get(0, y).a, img.Get(img.width - 1, y).a});
    EXPECT_EQ(edge, 0.0f);
    // Both the fill and the outline show, solid.
    int fill = 0, outline = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Color c = img.Get(x, y);
            // Half-covered pixels on the borders of the letters mix fill and outline and would
            // blur the two counts.
            if (c.a < 0.99f) continue;
            // The fill FFD23F has red 1.0 and green 0.82; the outline 14233C has red 0.08 and blue
            // 0.24. No pixel can pass both tests.
            if (c.r > 0.9f && c.g > 0.7f) ++fill;
            if (c.r < 0.15f && c.b < 0.3f) ++outline;
        }
    EXPECT_GT(fill, 500);
    EXPECT_GT(outline, 500);
    EXPECT_GT(ImagePaint::Lettering("GOAL!!!", 80.0f, style)->image->width, img.width);
    EXPECT_LE(ImagePaint::Lettering("", 80.0f, style)->image->width, 4) << "an empty word is a small clear picture";
}

TEST(ScreenCapture, PngRoundTripsTopRowFirst) {
    RgbImage img;
    img.width = 3;
    img.height = 2;
    img.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255,  // top row
                  10, 20, 30, 40, 50, 60, 70, 80, 90};
    // The stored rows start at the top, so in a picture 2 high y = 1 is the first row and its
    // first three bytes, 255, 0, 0.
    EXPECT_EQ(img.Pixel(0, 1), Color(1, 0, 0, 1)) << "y counts up from the bottom";
    const auto path = (std::filesystem::temp_directory_path() / "curlshot_capture_test.png").string();
    ASSERT_TRUE(ScreenCapture::WritePng(img, path));
    int w = 0, h = 0, n = 0;
    // The final 3 asks for three channels whatever the file holds, so the result can be compared
    // byte for byte: 3 x 2 pixels x 3 = 18.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<unsigned char>(data, data + 18), img.pixels);
    stbi_image_free(data);
    std::filesystem::remove(path);
}

TEST(ScreenCapture, FailuresAreReportedNotHidden) {
    LogCapture log;
    RgbImage img;
    img.width = 2;
    img.height = 2;
    // 2 x 2 pixels x 3 bytes make a complete picture, so the path alone can be the reason for the
    // failure.
    img.pixels.assign(12, 128);
    EXPECT_FALSE(ScreenCapture::WritePng(img, "/nonexistent-dir/shot.png"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot write"));
    EXPECT_FALSE(ScreenCapture::WritePng(RgbImage{}, "/tmp/empty.png"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "nothing to write to '/tmp/empty.png' (empty image)"));
    // Headless: no frame to read.
    EXPECT_FALSE(ScreenCapture::ReadScreen().has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "headless"));
}

}  // namespace
