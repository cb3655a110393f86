// Where the window opens: fitted to the display's usable area, where it was left if a display
// still shows that place, and never from a kept value out of its range.
#include <optional>

#include "engine/render/WindowPlace.h"
#include "engine/storage/Prefs.h"
#include "tests/harness/Harness.h"

using namespace engine;
namespace wp = engine::window_place;

namespace {

// Edges are inclusive, so a place that exactly fills the area counts as inside, as the 400-wide
// case below needs: 0 + 400 <= 400.
bool Inside(const WindowPlace& p, const ScreenArea& a) {
    return p.x >= a.x && p.y >= a.y && p.x + p.width <= a.x + a.width && p.y + p.height <= a.y + a.height;
}

TEST(WindowPlaceTest, ANewWindowIsAPortraitOf85PercentOfTheUsableHeightCentredInIt) {
    struct Case {
        ScreenArea area;
        int width, height;
    };
    // A laptop, a full-HD desktop with a 48-pixel panel at the top, and a portrait phone-like
    // screen too narrow for 9:16 at 85 %.
    const Case cases[] = {{{0, 0, 1366, 768}, 367, 653}, {{0, 48, 1920, 1032}, 493, 877}, {{0, 0, 400, 1000}, 400, 711}};
    // The height comes first, then 9:16 gives the width: 768 * 0.85 = 652.8, so 653, and 653 * 9 /
    // 16 = 367. On the 400 x 1000 screen that width would be 478, so the width stops at 400 and
    // the height follows it: 400 * 16 / 9 = 711.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area.width) + "x" + std::to_string(c.area.height));
        const WindowPlace p = wp::Default(c.area);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_TRUE(Inside(p, c.area));
        // Whole-pixel halves can round either way, hence the tolerance of 1.
        EXPECT_NEAR(p.x + p.width / 2, c.area.x + c.area.width / 2, 1);
        EXPECT_NEAR(p.y + p.height / 2, c.area.y + c.area.height / 2, 1);
    }
}

TEST(WindowPlaceTest, AKeptPlaceIsUsedWhereADisplayStillShowsItAndPulledInsideIt) {
    const std::vector<ScreenArea> displays = {{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
    struct Case {
        const char* what;
        WindowPlace kept;
        std::optional<WindowPlace> opened;
    };
    // The display number is worked out again from the position: x = 2000 lies on the second
    // display, so a kept 0 opens as 1. A place that overhangs is moved before it is cut: 768 - 640
    // = 128 for y, while a height of 1000 shrinks to 768 and the width stays 600.
    const Case cases[] = {
        {"where it was", {100, 50, 360, 640, 0, false}, WindowPlace{100, 50, 360, 640, 0, false}},
        {"on the second display", {2000, 100, 500, 880, 0, true}, WindowPlace{2000, 100, 500, 880, 1, true}},
        {"hanging off the bottom", {100, 400, 360, 640, 0, false}, WindowPlace{100, 128, 360, 640, 0, false}},
        {"taller than its display now", {100, 0, 600, 1000, 0, false}, WindowPlace{100, 0, 600, 768, 0, false}},
        {"off every display (a monitor unplugged)", {4000, 200, 360, 640, 1, false}, std::nullopt},
        {"above the desktop", {100, -2000, 360, 640, 0, false}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<WindowPlace> p = wp::Fit(c.kept, displays);
        // Checked first, so past the next line both optionals hold a value and can be
        // dereferenced.
        ASSERT_EQ(p.has_value(), c.opened.has_value());
        if (!p) continue;
        EXPECT_EQ(p->x, c.opened->x);
        EXPECT_EQ(p->y, c.opened->y);
        EXPECT_EQ(p->width, c.opened->width);
        EXPECT_EQ(p->height, c.opened->height);
        EXPECT_EQ(p->display, c.opened->display);
        EXPECT_EQ(p->fullscreen, c.opened->fullscreen);
    }
}

// Supplies the log read below; the tests above need no engine, since they pass the display areas
// in.
class WindowPlaceStoreTest : public harness::EngineTest {};

TEST_F(WindowPlaceStoreTest, ThePlaceIsKeptInThePlainStoreAndABadValueIsNotUsed) {
    EXPECT_FALSE(wp::Load().has_value()) << "a first start has no place";
    wp::Save({120, 40, 400, 700, 1, true});
    const std::optional<WindowPlace> kept = wp::Load();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->x, 120);
    EXPECT_EQ(kept->y, 40);
    EXPECT_EQ(kept->width, 400);
    EXPECT_EQ(kept->height, 700);
    EXPECT_EQ(kept->display, 1);
    EXPECT_TRUE(kept->fullscreen);

    // One bad key is enough to reject the whole place, though the other saved values are still in
    // range.
    PlayerPrefs::SetInt("Window.Width", 5);
    EXPECT_FALSE(wp::Load().has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Window.Width 5 is outside"));
}

}  // namespace
