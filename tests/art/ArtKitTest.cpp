// The game's procedural art: where the pitch has its lines, what the ball, the icons and the
// panels look like, which textures tile, and the footballers' figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "scenes/art/ArtKit.h"

using namespace engine;
namespace art = scenes::art;

namespace {

float Luma(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// The art is painted on first draw; these tests look at the pixels straight away.
ImageRef Painted(ImageRef img) {
    img->Realize();
    return img;
}
SpriteRef Painted(SpriteRef sprite) {
    sprite->image->Realize();
    return sprite;
}

TEST(ArtKit, ThePitchHasWhiteLinesWhereAPitchHasThem) {
    ImageRef pitch = Painted(art::Pitch(512, 512));
    ASSERT_EQ(pitch->width, 512);
    // The brightest of the pixels around a point: lines are thinner than a pixel here.
    auto at = [&](float X, float Z) {
        const float u = (X + art::PitchPlaneWidth() * 0.5f) / art::PitchPlaneWidth();
        const float v = (Z + art::kPitchMargin) / art::PitchPlaneLength();
        const int px = static_cast<int>(u * 512), py = static_cast<int>(v * 512);
        Color best = pitch->Get(px, py);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Luma(pitch->Get(px + dx, py + dy)) > Luma(best)) best = pitch->Get(px + dx, py + dy);
        return best;
    };
    const float L = art::kPitchHalfLength;
    for (auto [X, Z] : {std::pair{0.0f, L}, std::pair{0.0f, L - 16.5f}, std::pair{0.0f, L - 11.0f}, std::pair{20.16f, L - 8.0f},
                        std::pair{art::kPitchWidth * 0.5f, 20.0f}}) {
        const Color c = at(X, Z);
        // White paint lifts every channel; grass keeps blue low.
        EXPECT_GT(std::min({c.r, c.g, c.b}), 0.5f) << "line expected at " << X << ", " << Z;
    }
    // Grass elsewhere: green first.
    for (auto [X, Z] : {std::pair{5.0f, 20.0f}, std::pair{-12.0f, L - 3.0f}}) {
        const Color c = at(X, Z);  // the brightest near a point of open grass is still grass
        EXPECT_LT(c.b, 0.4f);
        EXPECT_GT(c.g, c.r * 1.3f);
        EXPECT_GT(c.g, c.b * 1.3f);
    }
}

TEST(ArtKit, TheBeachPitchHasRopeLinesOnSandWhereAPitchHasThem) {
    const Color sand = Color::Hex(0xC4A66E);
    ImageRef pitch = Painted(art::SandPitch(sand, 512, 512));
    ASSERT_EQ(pitch->width, 512);
    // The bluest of the pixels around a point: ropes are only a few pixels wide here.
    auto at = [&](float X, float Z) {
        const float u = (X + art::PitchPlaneWidth() * 0.5f) / art::PitchPlaneWidth();
        const float v = (Z + art::kPitchMargin) / art::PitchPlaneLength();
        const int px = static_cast<int>(u * 512), py = static_cast<int>(v * 512);
        Color best = pitch->Get(px, py);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Color c = pitch->Get(px + dx, py + dy);
                if (c.b - c.r > best.b - best.r) best = c;
            }
        return best;
    };
    const float L = art::kPitchHalfLength;
    // Goal line, penalty box edge, penalty spot, box side, touchline.
    for (auto [X, Z] : {std::pair{0.0f, L}, std::pair{0.0f, L - 16.5f}, std::pair{0.0f, L - 11.0f}, std::pair{20.16f, L - 8.0f},
                        std::pair{art::kPitchWidth * 0.5f, 20.0f}}) {
        const Color c = at(X, Z);
        EXPECT_GT(c.b, c.r + 0.2f) << "rope expected at " << X << ", " << Z;
    }
    // Open sand stays near its own colour: warm, red over blue.
    for (auto [X, Z] : {std::pair{5.0f, 20.0f}, std::pair{-12.0f, L - 3.0f}}) {
        const Color c = at(X, Z);
        EXPECT_GT(c.r, c.b + 0.2f);
        EXPECT_NEAR(c.r, sand.r, 0.15f);
    }
}

TEST(ArtKit, TheNightSkyIsDarkOverheadWithAFewStars) {
    ImageRef sky = Painted(art::NightSky(512, 256));
    int stars = 0;
    float darkest = 1.0f;
    for (int y = sky->height / 2; y < sky->height; ++y)
        for (int x = 0; x < sky->width; ++x) {
            const float l = Luma(sky->Get(x, y));
            if (l > 0.4f) ++stars;
            darkest = std::min(darkest, l);
        }
    EXPECT_LT(Luma(sky->Get(0, sky->height - 1)), 0.05f);  // straight up: black
    EXPECT_LT(darkest, 0.05f);
    // Stars, but a scatter: far under one pixel in a hundred above the horizon.
    EXPECT_GT(stars, 5);
    EXPECT_LT(stars, sky->width * sky->height / 2 / 100);
}

TEST(ArtKit, TheBallHasDarkPentagonsAndWhiteHexagons) {
    ImageRef ball = Painted(art::BallPanels());
    int dark = 0, light = 0;
    for (std::size_t i = 0; i < ball->pixels.size(); i += 4) {
        const int v = ball->pixels[i];
        dark += v < 60;
        light += v > 200;
    }
    const float n = static_cast<float>(ball->width * ball->height);
    // Twelve pentagons cover a little under a fifth of a ball's surface; the cube's texels
    // are not all of one size, so allow a band.
    EXPECT_GT(dark / n, 0.08f);
    EXPECT_LT(dark / n, 0.35f);
    EXPECT_GT(light / n, 0.45f);
}

// Where the ball's sphere samples its picture is where the picture was painted for: every
// vertex's uv names its own direction, so the panels sit on the ball as painted.
TEST(ArtKit, TheBallsSphereWearsItsPictureWhereItWasPainted) {
    const MeshRef sphere = art::BallSphere(1.0f, 4);
    ASSERT_TRUE(sphere->IsValid());
    for (std::size_t i = 0; i < sphere->vertices.size(); ++i) {
        const Vector3 painted = art::BallPictureDirection(sphere->uv[i].x, sphere->uv[i].y);
        EXPECT_GT(Vector3::Dot(painted, sphere->normals[i]), 0.999f) << "vertex " << i;
        EXPECT_NEAR(sphere->vertices[i].Magnitude(), 1.0f, 1e-4f);
    }
}

TEST(ArtKit, IconsArePicturesOnAClearBackground) {
    for (const SpriteRef& s : {Painted(art::SoundOnIcon()), Painted(art::SoundOffIcon()), Painted(art::CoinIcon()), Painted(art::StarIcon()), Painted(art::HandIcon())}) {
        const Image& img = *s->image;
        EXPECT_EQ(img.Get(0, 0).a, 0.0f) << img.name;
        EXPECT_EQ(img.Get(img.width - 1, img.height - 1).a, 0.0f) << img.name;
        int opaque = 0;
        for (std::size_t i = 3; i < img.pixels.size(); i += 4) opaque += img.pixels[i] > 200;
        EXPECT_GT(opaque, img.width * img.height / 12) << img.name;
    }
    // The two sound icons differ (the cross).
    EXPECT_NE(Painted(art::SoundOnIcon())->image->pixels, Painted(art::SoundOffIcon())->image->pixels);
}

TEST(ArtKit, TheHandsFingertipIsWhereItSaysAndTheGloveIsWhite) {
    const SpriteRef icon = Painted(art::HandIcon(128));
    const Image& hand = *icon->image;
    const Vector2 tip = art::HandIconTip();
    const int x = static_cast<int>(tip.x * 128), y = static_cast<int>(tip.y * 128);
    EXPECT_GT(hand.Get(x, y).a, 0.5f) << "the fingertip";
    EXPECT_EQ(hand.Get(x, std::min(127, y + 6)).a, 0.0f) << "nothing above the fingertip";
    EXPECT_GT(hand.Get(x, y - 12).r, 0.9f) << "the finger is white inside its outline";
}

TEST(ArtKit, PanelsAreNineSlicedWithTheirCornersInTheBorder) {
    SpriteRef panel = Painted(art::RoundedPanel(24));
    EXPECT_GT(panel->border.x, 24.0f);
    EXPECT_EQ(panel->image->Get(0, 0).a, 0.0f) << "rounded corner";
    EXPECT_EQ(panel->image->Get(panel->image->width / 2, panel->image->height / 2).a, 1.0f);
    SpriteRef button = Painted(art::Button());
    EXPECT_GT(button->border.y, button->border.w) << "the lip under the button";
}

TEST(ArtKit, TilingTexturesRepeat) {
    for (const ImageRef& img : {Painted(art::Crowd(256, 64)), Painted(art::Sky(128, 64)), Painted(art::NightSky(128, 64)), Painted(art::Net()), Painted(art::Grass(64)), Painted(art::Boards(256, 32))})
        EXPECT_TRUE(img->repeat) << img->name;
}

// The kit picture's face and shirt front (u = 0.75 of their bands) must land on the side of
// the figure that faces the kicker (-z), the number on the chest and the face on the head.
TEST(ArtKit, TheFigureWearsItsFaceAndShirtFrontTowardTheKicker) {
    MeshRef f = art::Figure();
    struct Case {
        const char* part;
        float yLow, yHigh;    // where on the body to look
        float vLow, vHigh;    // the band of the kit picture it must sample
    };
    const Case cases[] = {{"face", 1.62f, 1.72f, 0.5f, 1.0f}, {"chest", 1.0f, 1.4f, 0.125f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        std::size_t front = f->vertices.size();
        for (std::size_t i = 0; i < f->vertices.size(); ++i) {
            const Vector3& p = f->vertices[i];
            if (p.y < c.yLow || p.y > c.yHigh || std::fabs(p.x) > 0.03f) continue;
            if (front == f->vertices.size() || p.z < f->vertices[front].z) front = i;
        }
        ASSERT_LT(front, f->vertices.size());
        EXPECT_NEAR(f->uv[front].x, 0.75f, 0.05f);
        EXPECT_GE(f->uv[front].y, c.vLow);
        EXPECT_LE(f->uv[front].y, c.vHigh);
    }
    // Raised arms take the hands above the head; the body stays where it stood.
    Vector3 lo, hi;
    art::Figure(art::FigurePose::ArmsUp)->Bounds(lo, hi);
    EXPECT_GT(hi.y, 2.0f);
    EXPECT_NEAR(lo.y, 0.0f, 0.01f);
}

TEST(ArtKit, TheFigureStandsOnItsFeetInOneDraw) {
    MeshRef f = art::Figure();
    ASSERT_TRUE(f->IsValid());
    EXPECT_EQ(f->SubMeshCount(), 1);  // one draw: every part samples the kit picture
    Vector3 lo, hi;
    f->Bounds(lo, hi);
    EXPECT_NEAR(lo.y, 0.0f, 0.01f);
    EXPECT_NEAR(hi.y, 1.8f, 0.05f);
    EXPECT_LT(hi.x - lo.x, 0.8f);
    EXPECT_LT(lo.z, -0.15f) << "toes point at the kicker";
    for (int i = 0; i < f->SubMeshCount(); ++i) EXPECT_GT(f->GetSubMesh(i).count, 0u) << i;
}


// Layouts and materials use a picture's size before it is painted (on first draw), so the size
// a picture is made with must be the size its painter paints; until then it holds no pixels.
TEST(ArtKit, PicturesArePaintedOnFirstUseAtTheSizeTheyWereMadeWith) {
    const std::vector<ImageRef> pictures = {
        art::Pitch(64, 32), art::SandPitch(Color::Hex(0xC4A66E), 32, 64), art::Grass(), art::Lawn(), art::BallPanels(),
        art::Crowd(), art::Sky(), art::NightSky(), art::Boards(), art::Net(), art::ConfettiFlake(),
        art::RoundedPanel(24)->image, art::RoundedPanel(10, true)->image, art::Button()->image, art::Button(9)->image,
        art::SoundOnIcon()->image, art::SoundOffIcon()->image, art::CoinIcon(96)->image, art::StarIcon()->image,
        art::GiftIcon()->image, art::TrophyIcon()->image, art::PodiumIcon()->image, art::ClockIcon()->image,
        art::BallIcon()->image, art::HandIcon(160)->image, art::Rays(256, 14)->image, art::Streak(64, 32)->image};
    for (const ImageRef& img : pictures) {
        SCOPED_TRACE(img->name);
        EXPECT_FALSE(img->Realized());
        EXPECT_TRUE(img->pixels.empty());
        const int w = img->width, h = img->height;
        const std::string name = img->name;
        img->Realize();  // a painter of another size is logged, which fails the test
        EXPECT_TRUE(img->Realized());
        EXPECT_EQ(img->width, w);
        EXPECT_EQ(img->height, h);
        EXPECT_EQ(img->name, name);
        EXPECT_EQ(img->pixels.size(), static_cast<std::size_t>(w) * h * 4);
    }
}

}  // namespace
