// The UI atlas: how pictures are packed into pages, and what the painter draws from them
// (the painted pictures run only where a display exists; CI runs the suite under xvfb-run).
#include "tests/harness/Harness.h"

#include <array>
#include <random>

#include "engine/render/Font.h"
#include "engine/render/GlUiPainter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Shaders.h"
#include "engine/render/UiAtlas.h"
#include "tests/render/SharedWindow.h"

using namespace engine;

namespace {

TEST(AtlasPacker, PlacesRectanglesInsideThePageWithoutOverlapUntilFull) {
    struct Case {
        const char* what;
        int page;
        std::vector<std::pair<int, int>> sizes;
        int placed;  // how many of them find room
    };
    // In the first case three quarter-pages leave one square of 1024 free, and the five pictures
    // all have to go into it. In the second, the 100 x 100 picture has already taken part of that
    // square, so the last quarter-page is refused and 4 are placed.
    const Case cases[] = {
        {"three glyph pages and pictures share one page", 2048,
         {{1024, 1024}, {1024, 1024}, {1024, 1024}, {514, 514}, {258, 514}, {98, 98}, {98, 98}, {510, 66}}, 8},
        {"a fourth quarter-page after the pictures has no room", 2048, {{1024, 1024}, {1024, 1024}, {1024, 1024}, {100, 100}, {1024, 1024}}, 4},
        {"exactly the page", 64, {{64, 64}, {1, 1}}, 1},
        {"wider or taller than the page", 64, {{65, 1}, {1, 65}, {32, 32}}, 1},
        {"empty sizes take no room", 64, {{0, 8}, {8, 0}, {-1, 8}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AtlasPacker packer(c.page);
        struct Box {
            int x, y, w, h;
        };
        std::vector<Box> boxes;
        int placed = 0;
        for (auto [w, h] : c.sizes) {
            const AtlasPacker::Spot s = packer.Place(w, h);
            // A refusal leaves the packer usable: after 65 x 1 and 1 x 65 are turned away, 32 x 32
            // still finds room.
            if (!s.ok) continue;
            ++placed;
            EXPECT_GE(s.x, 0);
            EXPECT_GE(s.y, 0);
            EXPECT_LE(s.x + w, c.page);
            EXPECT_LE(s.y + h, c.page);
            // Two boxes overlap only when their ranges cross in both x and y. The strict
            // comparisons let boxes share an edge.
            for (const Box& b : boxes)
                EXPECT_FALSE(s.x < b.x + b.w && b.x < s.x + w && s.y < b.y + b.h && b.y < s.y + h) << "overlaps a placed box";
            boxes.push_back({s.x, s.y, w, h});
        }
        EXPECT_EQ(placed, c.placed);
    }
}

TEST(AtlasPacker, ManySmallPicturesNeverOverlapAndClearGivesTheRoomBack) {
    AtlasPacker packer(512);
    // The fixed seed repeats the same sizes on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> side(4, 90);
    std::vector<std::array<int, 4>> boxes;
    long long area = 0;
    // The sides average 47, so 400 pictures come to about 880,000 pixels for a page of 262,144.
    // The page is bound to fill up and refuse some.
    for (int i = 0; i < 400; ++i) {
        const int w = side(rng), h = side(rng);
        const AtlasPacker::Spot s = packer.Place(w, h);
        if (!s.ok) continue;
        for (const auto& b : boxes) ASSERT_FALSE(s.x < b[0] + b[2] && b[0] < s.x + w && s.y < b[1] + b[3] && b[1] < s.y + h);
        boxes.push_back({s.x, s.y, w, h});
        area += static_cast<long long>(w) * h;
    }
    // Most of the page is used before it turns pictures away.
    EXPECT_GT(area, 512LL * 512 * 6 / 10);
    EXPECT_FALSE(packer.Place(300, 300).ok);
    packer.Clear();
    // A rectangle as large as the page fits only if Clear has forgotten every earlier box.
    EXPECT_TRUE(packer.Place(512, 512).ok);
}

ImageRef Solid(const std::string& name, int w, int h, const Color& c) {
    auto image = std::make_shared<Image>(name, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->Set(x, y, c);
    return image;
}

// The default uv shows the whole picture once. Values above 1 repeat it, which needs an image with
// repeat set.
SpriteRef SpriteOf(ImageRef image, Vector4 uv = {0, 0, 1, 1}) {
    auto s = std::make_shared<Sprite>();
    s->image = std::move(image);
    s->uv = uv;
    return s;
}

// A painter of its own over the shared window, beside the window's renderer as the game has
// it: each frame cleared black, drawn and read back.
class AtlasPaint : public harness::EngineTest {
protected:
    void SetUp() override {
        if (!Window::DisplayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
        window = rendertest::SharedWindow();
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 window";
        // The window is shared with other tests and may have another size by now; the coordinates
        // below count on 540 x 960.
        window->SetSize(540, 960);
        renderer = std::make_unique<RenderSystem>(*window);
        engine.AddSystem(renderer.get());
    }
    // Runs after a skipped SetUp too, when there may be no renderer, hence the check. The painters
    // go first because they were built on the texture cache, and the renderer leaves the engine
    // before it is destroyed, since the engine was given a plain pointer to it.
    void TearDown() override {
        painters.clear();
        textures.Clear();
        if (renderer) engine.RemoveSystem(renderer.get());
        renderer.reset();
    }
    // The painters are held by pointer, so the returned reference stays good when the vector
    // grows. Tests pass a small page size to fill pages with a few pictures.
    GlUiPainter& Painter(int pageSize = 2048) {
        painters.push_back(std::make_unique<GlUiPainter>(textures, pageSize));
        return *painters.back();
    }
    template <typename Draw>
    RgbImage Frame(GlUiPainter& p, Draw draw) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // glClear obeys the scissor box, so one left on by earlier drawing would keep old pixels
        // outside it.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        p.Begin(window->Width(), window->Height());
        draw();
        p.Flush();
        RgbImage img;
        img.width = window->Width();
        img.height = window->Height();
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(img.width) * img.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 3);
        // glReadPixels returns the bottom row first while RgbImage stores the top row first, so
        // row 0 goes to row 959 in a window 960 high. Alpha is dropped on the way.
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                for (int k = 0; k < 3; ++k)
                    img.pixels[((static_cast<std::size_t>(img.height - 1 - y) * img.width) + x) * 3 + k] =
                        rgba[(static_cast<std::size_t>(y) * img.width + x) * 4 + k];
        // The counts of a frame are taken when the next begins.
        p.Begin(window->Width(), window->Height());
        return img;
    }
    // Here y counts up from the bottom, as it does in the rectangles passed to DrawImage: the
    // middle of {20, 140, 100, 100} is (70, 190).
    static void ExpectColour(const RgbImage& img, int x, int y, const Color& want, float tolerance = 0.02f) {
        const Color got = img.Pixel(x, y);
        EXPECT_NEAR(got.r, want.r, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, tolerance) << "at " << x << "," << y;
    }

    Window* window = nullptr;
    std::unique_ptr<RenderSystem> renderer;
    // Declared before the painters, which refer to it: members are destroyed in reverse order, so
    // the cache outlives them.
    gl::TextureCache textures;
    std::vector<std::unique_ptr<GlUiPainter>> painters;
};

TEST_F(AtlasPaint, PicturesPlainRectanglesAndTextsOfOnePageGoOutInOneDraw) {
    GlUiPainter& p = Painter();
    const SpriteRef red = SpriteOf(Solid("red", 16, 16, Color::Red()));
    const SpriteRef blue = SpriteOf(Solid("blue", 40, 24, Color::Blue()));
    const RgbImage img = Frame(p, [&] {
        p.DrawImage({20, 20, 100, 100}, Color::White(), red.get());
        p.DrawImage({20, 140, 100, 100}, Color::White(), blue.get());
        p.DrawImage({140, 20, 60, 60}, Color::Green(), nullptr);
        p.DrawText({0, 400, 540, 100}, "Tor! Größe", 40, Color::White(), TextAnchor::MiddleCenter);
        p.DrawText({0, 500, 540, 100}, "TITLE", 40, Color::White(), TextAnchor::MiddleCenter, FontFace::Display());
        p.DrawText({0, 600, 540, 100}, "bold", 40, Color::White(), TextAnchor::MiddleCenter, true);
        // The check below reads the middle of this square, (170, 170), which a turn about its
        // centre leaves covered.
        p.DrawImage({140, 140, 60, 60}, Color::White(), red.get(), 30.0f);  // turned
    });
    EXPECT_EQ(p.DrawCallsLastFrame(), 1);
    EXPECT_EQ(p.AtlasPages(), 1);
    ExpectColour(img, 70, 70, Color::Red());
    ExpectColour(img, 70, 190, Color::Blue());
    ExpectColour(img, 170, 50, Color::Green());
    ExpectColour(img, 170, 170, Color::Red());
    // The texts are there: some white in their rows.
    for (int row : {450, 550, 650}) {
        // Where the strokes fall depends on the installed font, so the whole row through the
        // middle of each text box is searched for its brightest pixel instead of one fixed point.
        float brightest = 0;
        for (int x = 0; x < 540; ++x) brightest = std::max(brightest, img.Pixel(x, row).g);
        EXPECT_GT(brightest, 0.9f) << "row " << row;
    }
}

TEST_F(AtlasPaint, APictureStretchedToItsEdgesReadsNothingOfItsNeighbours) {
    GlUiPainter& p = Painter();
    // Packed side by side; each drawn far bigger than it is, so filtering reaches its edges.
    const SpriteRef red = SpriteOf(Solid("red", 4, 4, Color::Red()));
    // At 200 pixels for 4, each texel covers 50 on screen, and the outer 25 on every side lie
    // beyond the last texel's centre. Linear filtering there mixes in whatever is stored next to
    // the picture, so its margin in the page must repeat its own edge colour.
    const SpriteRef green = SpriteOf(Solid("green", 4, 4, Color::Green()));
    const SpriteRef blue = SpriteOf(Solid("blue", 4, 4, Color::Blue()));
    const RgbImage img = Frame(p, [&] {
        p.DrawImage({100, 100, 200, 200}, Color::White(), green.get());
        p.DrawImage({100, 400, 200, 200}, Color::White(), red.get());
        p.DrawImage({100, 700, 200, 200}, Color::White(), blue.get());
    });
    // The tolerance of 0.005 is little more than one step of 255, so even a slight tint of green
    // or blue along the border fails.
    for (int d = 0; d < 200; d += 7) {
        ExpectColour(img, 100 + d, 400, Color::Red(), 0.005f);  // bottom row
        ExpectColour(img, 100 + d, 599, Color::Red(), 0.005f);  // top row
        ExpectColour(img, 100, 400 + d, Color::Red(), 0.005f);  // left column
        ExpectColour(img, 299, 400 + d, Color::Red(), 0.005f);  // right column
    }
}

TEST_F(AtlasPaint, AFullPageOpensAnotherAndEveryPictureShowsItsOwnColours) {
    GlUiPainter& p = Painter(64);  // room for four 20-pixel pictures a page, with their margins
    std::vector<SpriteRef> sprites;
    std::vector<Color> colours;
    for (int i = 0; i < 7; ++i) {
        // Each tile has a colour of its own, so one drawn from the wrong page or the wrong place
        // in a page is noticed.
        colours.push_back(Color{i * 0.15f, 1.0f - i * 0.12f, (i % 2) * 0.8f, 1});
        sprites.push_back(SpriteOf(Solid("tile" + std::to_string(i), 20, 20, colours.back())));
    }
    const RgbImage img = Frame(p, [&] {
        // Tiles 60 wide start every 70 pixels, which leaves gaps of 10. With no overlap, the
        // painter can group them by page without changing the picture.
        for (int i = 0; i < 7; ++i) p.DrawImage({20.0f + i * 70.0f, 100, 60, 60}, Color::White(), sprites[static_cast<std::size_t>(i)].get());
    });
    EXPECT_GE(p.AtlasPages(), 2);
    EXPECT_EQ(p.DrawCallsLastFrame(), p.AtlasPages());  // one draw a page: the quads do not overlap
    for (int i = 0; i < 7; ++i) ExpectColour(img, 50 + i * 70, 130, colours[static_cast<std::size_t>(i)]);
}

TEST_F(AtlasPaint, ARepaintedPictureIsCopiedAgainAndAStillOneNot) {
    GlUiPainter& p = Painter();
    const ImageRef image = Solid("card", 32, 32, Color::Red());
    const SpriteRef sprite = SpriteOf(image);
    auto draw = [&] { p.DrawImage({100, 100, 100, 100}, Color::White(), sprite.get()); };
    ExpectColour(Frame(p, draw), 150, 150, Color::Red());
    EXPECT_EQ(p.AtlasCopiesLastFrame(), 1);
    Frame(p, draw);
    // The picture has not changed since the frame before, so it must be drawn from the copy
    // already in the page.
    EXPECT_EQ(p.AtlasCopiesLastFrame(), 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) image->Set(x, y, Color::Blue());
    // The raised version marks the pixels as new. The next frame must notice it and copy the
    // picture once more.
    image->version++;
    ExpectColour(Frame(p, draw), 150, 150, Color::Blue());
    EXPECT_EQ(p.AtlasCopiesLastFrame(), 1);
}

TEST_F(AtlasPaint, PicturesLetGoGiveTheirRoomBackAndExtraPagesClose) {
    GlUiPainter& p = Painter(64);
    {
        // Declared in an inner scope so that the sprites and their images are released at its end,
        // before the next frame is drawn.
        std::vector<SpriteRef> many;
        for (int i = 0; i < 10; ++i) many.push_back(SpriteOf(Solid("old" + std::to_string(i), 20, 20, Color::Red())));
        Frame(p, [&] {
            for (std::size_t i = 0; i < many.size(); ++i) p.DrawImage({10.0f + i * 50.0f, 10, 40, 40}, Color::White(), many[i].get());
        });
        // A page of 64 holds four of these pictures, so ten need at least three pages: 4 + 4 + 2.
        EXPECT_GE(p.AtlasPages(), 3);
    }
    // Their scene is gone: the next frames pack anew in the first page.
    const SpriteRef fresh = SpriteOf(Solid("fresh", 20, 20, Color::Blue()));
    const RgbImage img = Frame(p, [&] { p.DrawImage({100, 100, 60, 60}, Color::White(), fresh.get()); });
    EXPECT_EQ(p.AtlasPages(), 1);
    ExpectColour(img, 130, 130, Color::Blue());
}

TEST_F(AtlasPaint, BigAndRepeatingPicturesKeepATextureOfTheirOwn) {
    GlUiPainter& p = Painter(256);
    const SpriteRef big = SpriteOf(Solid("wide", 200, 8, Color::Red()));  // more than half a page
    // Half red, half blue, drawn twice across its rectangle.
    const ImageRef stripes = std::make_shared<Image>("stripes", 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) stripes->Set(x, y, x < 4 ? Color::Red() : Color::Blue());
    // A repeating picture reads past its own edge and starts over, which works only when it fills
    // a texture; inside a page it would run into its neighbours.
    stripes->repeat = true;
    // A u range of 0 to 2 over 400 pixels shows the stripes twice, 200 pixels each time: red to
    // 100, blue to 200, red to 300 and blue to 400. The checks below read the middle of each band.
    const SpriteRef tiled = SpriteOf(stripes, {0, 0, 2, 1});
    const RgbImage img = Frame(p, [&] {
        p.DrawImage({0, 100, 540, 50}, Color::White(), big.get());
        p.DrawImage({0, 300, 400, 50}, Color::White(), tiled.get());
    });
    ExpectColour(img, 270, 125, Color::Red());
    ExpectColour(img, 50, 325, Color::Red());
    ExpectColour(img, 150, 325, Color::Blue());
    ExpectColour(img, 250, 325, Color::Red());
    ExpectColour(img, 350, 325, Color::Blue());
    // Two textures cannot share a draw, so each picture takes one.
    EXPECT_EQ(p.DrawCallsLastFrame(), 2);
}

TEST_F(AtlasPaint, QuadsTooFaintToChangeAPixelAreNotDrawnAndBigPlainOnesKeepTheirColour) {
    GlUiPainter& p = Painter();
    const float w = static_cast<float>(window->Width()), h = static_cast<float>(window->Height());
    // An alpha of 0.001 moves a channel by at most 0.255 of a step of 255, which rounds away, so
    // leaving the quad out gives the same picture.
    RgbImage img = Frame(p, [&] { p.DrawImage({0, 0, w, h}, Color{1, 1, 1, 0.001f}, nullptr); });
    EXPECT_EQ(p.QuadsLastFrame(), 0);
    ExpectColour(img, 100, 100, Color::Black(), 0.0f);
    // A screen's shade, and a small bar over it: the shade reads no texture.
    img = Frame(p, [&] {
        p.DrawImage({0, 0, w, h}, Color{0.2f, 0.4f, 0.6f, 1}, nullptr);
        // An alpha of 0.01 can move a channel by 2.55 steps, which is visible, so this quad has to
        // be kept and counted.
        p.DrawImage({0, 0, w, h}, Color{1, 1, 1, 0.01f}, nullptr);
        p.DrawImage({10, 10, 40, 8}, Color::White(), nullptr);
    });
    EXPECT_EQ(p.QuadsLastFrame(), 3);
    // White at 0.01 over the shade gives, for red, 0.2 x 0.99 + 0.01 = 0.208. The tolerance of one
    // and a half steps allows for the rounding to 8 bits in each of the two blends.
    ExpectColour(img, 300, 500, Color{0.2f * 0.99f + 0.01f, 0.4f * 0.99f + 0.01f, 0.6f * 0.99f + 0.01f, 1}, 1.5f / 255.0f);
    ExpectColour(img, 30, 14, Color::White());
}

}  // namespace
