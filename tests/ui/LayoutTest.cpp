// Anchored layout on the 640 x 960 reference, scaled to the window by its width.
#include <algorithm>
#include <functional>

#include "tests/ui/UiTestSupport.h"

namespace uitest {
namespace {

// One element's anchors, pivot, size and position as passed to Element, with the rectangle they
// should give. Only y needs a reference edge: the canvas is 640 units wide in the windows these
// cases run in, while its height varies.
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, size, position;
    // Expected rectangle in canvas units, its y from the canvas's bottom, middle or top (the
    // canvas height depends on the window's shape).
    Rect expected;
    enum { Bottom, Middle, Top } yFrom = Bottom;
};

// Size is added to the span between the anchors, so the bar's width of 0 over anchors 0 to 1 fills
// all 640 units. The top-left case hangs from its pivot: 20 below the top and 50 high puts its
// lower edge at -70. The bottom-right one starts at 640 - 8 - 64 = 568.
const LayoutCase kLayoutCases[] = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 80}, {0, 0}, {220, -40, 200, 80}, LayoutCase::Middle},
    {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {100, 50}, {10, -20}, {10, -70, 100, 50}, LayoutCase::Top},
    {"bottom bar across", {0, 0}, {1, 0}, {0.5f, 0}, {0, 120}, {0, 0}, {0, 0, 640, 120}},
    {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {64, 64}, {-8, 8}, {568, 8, 64, 64}},
};

class LayoutTest : public UiTest, public ::testing::WithParamInterface<Vector2> {};

// The rectangles of `kLayoutCases` under a canvas at window size (w, h).
std::vector<Rect> LayOut(const std::vector<GameObject*>& elements, Vector2 window) {
    // The elements already exist when the size changes and no frame runs before the rectangles are
    // read, so layout has to follow the window on demand. Results keep the order of the elements.
    Screen::SetSize(static_cast<int>(window.x), static_cast<int>(window.y));
    std::vector<Rect> out;
    for (GameObject* e : elements) out.push_back(e->GetComponent<RectTransform>()->ScreenRect());
    return out;
}

TEST_P(LayoutTest, AnchoredRectsFollowTheWindowWidth) {
    const Vector2 window = GetParam();
    GameObject& canvas = MakeCanvas();
    std::vector<GameObject*> elements;
    for (const LayoutCase& c : kLayoutCases)
        elements.push_back(&Element(c.name, canvas, c.anchorMin, c.anchorMax, c.size, c.position, c.pivot));

    const auto rects = LayOut(elements, window);
    // Width alone gives the scale because no window in this suite is wider than 2:3. At 540 x 960
    // the scale is 0.84375 and the canvas is 960 / 0.84375, about 1137.8 units high.
    const float scale = window.x / 640.0f;
    const float canvasHeight = window.y / scale;
    EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), scale, 1e-5f);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(kLayoutCases[i].name);
        // A copy, moved from its reference edge to the canvas's bottom. The centred case's -40
        // becomes about 568.9 - 40 = 528.9 units, and is then scaled to pixels.
        Rect e = kLayoutCases[i].expected;
        if (kLayoutCases[i].yFrom == LayoutCase::Middle) e.y += canvasHeight / 2;
        if (kLayoutCases[i].yFrom == LayoutCase::Top) e.y += canvasHeight;
        ExpectRect(rects[i], {e.x * scale, e.y * scale, e.width * scale, e.height * scale}, 0.01f);
    }
}

// The first two windows share a shape and differ in size; the third is taller at the same width,
// so elements tied to the middle or top move while the scale stays.
INSTANTIATE_TEST_SUITE_P(Windows, LayoutTest,
                         ::testing::Values(Vector2{540, 960}, Vector2{1080, 1920}, Vector2{540, 1200}));

TEST_F(UiTest, SameShapedWindowsShowTheSameLayoutAtTheirOwnSize) {
    GameObject& canvas = MakeCanvas();
    std::vector<GameObject*> elements;
    for (const LayoutCase& c : kLayoutCases)
        elements.push_back(&Element(c.name, canvas, c.anchorMin, c.anchorMax, c.size, c.position, c.pivot));
    const auto small = LayOut(elements, {540, 960});
    const auto large = LayOut(elements, {1080, 1920});
    for (std::size_t i = 0; i < small.size(); ++i) {
        SCOPED_TRACE(kLayoutCases[i].name);
        // Twice the window in both directions must double positions as well as sizes, checked
        // without going through the expected values of the table.
        ExpectRect(large[i], {small[i].x * 2, small[i].y * 2, small[i].width * 2, small[i].height * 2}, 0.01f);
    }
}

// The scale is the smaller of width / 640 and height / 960. For 1920 x 1080 these are 3 and 1.125,
// so the height wins and the 200 x 80 box is drawn 225 x 90 pixels around the window's centre.
TEST_F(UiTest, TheSmallerSideOfTheScreenSetsTheScale) {
    GameObject& canvas = MakeCanvas();
    GameObject& e = Element("Box", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 80});
    struct Case {
        int w, h;
        float scale;
    };
    // Narrower than 2:3 the width decides, wider the height: the reference screen always fits.
    for (const Case& c : {Case{540, 1200, 540.0f / 640}, Case{640, 960, 1.0f}, Case{1920, 1080, 1080.0f / 960},
                          Case{2560, 1080, 1080.0f / 960}, Case{1080, 2520, 1080.0f / 640}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::SetSize(c.w, c.h);
        EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), c.scale, 1e-5f);
        ExpectRect(e.GetComponent<RectTransform>()->ScreenRect(),
                   {c.w / 2.0f - 100 * c.scale, c.h / 2.0f - 40 * c.scale, 200 * c.scale, 80 * c.scale}, 0.01f);
    }
}

TEST_F(UiTest, ScaleAndPositionCarryThroughTheParentChain) {
    GameObject& canvas = MakeCanvas();
    GameObject& panel = Element("Panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
    // Scaling acts about the centred pivot: 400 units shrink to 200, leaving the panel from 220 to
    // 420 across the 640-unit canvas.
    panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    GameObject& corner = Element("Corner", panel, {1, 1}, {1, 1}, {100, 100}, {}, {1, 1});
    // A plain object between them lays out nothing: its child fills the panel.
    GameObject& group = Make("Group", &panel.GetTransform());
    GameObject& fill = Element("Fill", group, {0, 0}, {1, 1}, {0, 0});

    // f turns canvas units into pixels, and mid is half the canvas height in units, about 568.9.
    const float f = 540.0f / 640.0f, mid = 960.0f / f / 2;
    ExpectRect(panel.GetComponent<RectTransform>()->ScreenRect(), {220 * f, (mid - 100) * f, 200 * f, 200 * f});
    // The corner's pivot sits on the panel's top right at (420, mid + 100). The panel's scale
    // halves its 100 units to 50, so it starts at 370 and mid + 50.
    ExpectRect(corner.GetComponent<RectTransform>()->ScreenRect(), {370 * f, (mid + 50) * f, 50 * f, 50 * f});
    ExpectRect(fill.GetComponent<RectTransform>()->ScreenRect(), panel.GetComponent<RectTransform>()->ScreenRect());

    // Moving the panel through its transform moves its children with it.
    panel.GetTransform().SetLocalPosition({100, 0, 0});
    ExpectRect(corner.GetComponent<RectTransform>()->ScreenRect(), {470 * f, (mid + 50) * f, 50 * f, 50 * f});
    // ScreenPosition is the pivot's place: the canvas centre at 320 plus the shift of 100.
    EXPECT_NEAR(panel.GetComponent<RectTransform>()->ScreenPosition().x, 420 * f, 0.01f);
}

// --- drawing ---

class Highlight : public Component {
public:
    // A GUI label is given in window pixels with y down from the top, unlike the canvas elements.
    // The drawing test below therefore expects it at y = 960 - 19.
    void OnGUI() override { GuiLabel({0, 0, 540, 19}, "12.0 ms (83 fps)", 19, Color(0, 0, 0.5f, 1)); }
};

TEST_F(UiTest, CanvasDrawsInHierarchyOrderWithGroupsTintsAndClipsThenGuiLabels) {
    RecordingPainter painter;
    Canvas::SetPainter(&painter);
    GameObject& canvas = MakeCanvas();
    GameObject& back = Element("Back", canvas, {0, 0}, {1, 1}, {0, 0});
    back.GetComponent<UiImage>()->color = Color(0.2f, 0.4f, 0.6f, 1);
    GameObject& panel = Element("Panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300});
    panel.AddComponent<CanvasGroup>().alpha = 0.5f;
    panel.AddComponent<RectMask>();
    Button& off = MakeButton("Off", panel, {0, 0});
    off.interactable = false;
    GameObject& label = Make("Label", &off.GetTransform());
    RectTransform::Of(label).Stretch();
    Text& text = label.AddComponent<Text>();
    text.text = "Réglages €";  // UTF-8 passes through untouched
    text.fontSize = 40;
    text.alignment = TextAnchor::MiddleCenter;
    GameObject& hidden = Element("Hidden", canvas, {0, 0}, {1, 1}, {0, 0});
    hidden.SetActive(false);
    // Created before the Turned element, yet its label must be drawn last: GUI labels follow the
    // canvases whatever the order of creation.
    Make("Gui").AddComponent<Highlight>();
    GameObject& turned = Element("Turned", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
    turned.GetTransform().SetLocalEulerAngles({0, 0, 30});

    Frames(1);

    std::vector<std::string> kinds;
    for (const auto& c : painter.calls) kinds.push_back(c.kind);
    // In order: Back, the panel, the mask's push, the button, its label, the mask's pop, Turned,
    // the GUI label. The panel's own image comes before the push, so its mask clips just its
    // children, and the inactive Hidden adds nothing.
    EXPECT_EQ(kinds, (std::vector<std::string>{"image", "image", "push", "image", "text", "pop", "image", "text"}));
    ASSERT_EQ(painter.calls.size(), 8u);
    EXPECT_EQ(painter.calls[0].color, Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_FLOAT_EQ(painter.calls[1].color.a, 0.5f);  // the group's alpha
    ExpectRect(painter.calls[2].rect, panel.GetComponent<RectTransform>()->ScreenRect());
    // The disabled button is dimmed by its tint and faded by the group; its label is not.
    EXPECT_NEAR(painter.calls[3].color.r, 0.78f, 1e-5f);
    // The disabled tint's alpha of 0.5 times the group's 0.5.
    EXPECT_NEAR(painter.calls[3].color.a, 0.25f, 1e-5f);
    EXPECT_EQ(painter.calls[4].text, "Réglages €");
    // Font size scales with the canvas: 40 * 0.84375 = 33.75 pixels. The GUI label further down
    // keeps its 19.
    EXPECT_NEAR(painter.calls[4].fontSize, 40 * 540.0f / 640.0f, 1e-4f);
    EXPECT_EQ(painter.calls[4].anchor, TextAnchor::MiddleCenter);
    EXPECT_NEAR(painter.calls[6].rotation, 30, 1e-3f);
    // The GUI label comes last, at the top of the window.
    EXPECT_EQ(painter.calls[7].text, "12.0 ms (83 fps)");
    ExpectRect(painter.calls[7].rect, {0, 960 - 19, 540, 19});
    EXPECT_EQ(painter.calls[7].anchor, TextAnchor::UpperLeft);
    ASSERT_EQ(ui.LastGuiLabels().size(), 1u);
    EXPECT_FLOAT_EQ(ui.LastGuiLabels()[0].fontSize, 19);

    // Labels last one frame only.
    painter.calls.clear();
    // With its object inactive, OnGUI no longer runs and the label list must empty itself, leaving
    // Turned's image as the last call.
    GameObject::Find("Gui")->SetActive(false);
    Frames(1);
    EXPECT_TRUE(ui.LastGuiLabels().empty());
    EXPECT_EQ(painter.calls.back().kind, "image");
}

// A loading screen over the menu: a plain opaque panel over the whole window hides what is drawn
// before it, so its first frame paints from it on; the frames after it paint everything again,
// so what it hides is ready when it goes. Anything short of such a panel is no cover.
TEST_F(UiTest, AFullScreenOpaquePanelHidesWhatIsDrawnBeforeItOnItsFirstFrame) {
    // Each case makes one change to a panel that would otherwise be a full cover, so a failure
    // points at the single condition that was missed.
    struct Case {
        const char* name;
        std::function<void(GameObject& cover)> change;
        bool covers;
    };
    // The panel is stretched over the canvas, so SetSize here gives the excess over the window: 40
    // reaches 20 units beyond each side, and -2 leaves a gap of one unit at the left and right.
    const Case cases[] = {
        {"plain and opaque", [](GameObject&) {}, true},
        {"larger than the window", [](GameObject& c) { RectTransform::Of(c).SetSize({40, 40}); }, true},
        {"see-through colour", [](GameObject& c) { c.GetComponent<UiImage>()->color.a = 0.99f; }, false},
        {"faded by a group", [](GameObject& c) { c.AddComponent<CanvasGroup>().alpha = 0.5f; }, false},
        {"a picture", [](GameObject& c) { c.GetComponent<UiImage>()->sprite = std::make_shared<Sprite>(); }, false},
        {"inset by a pixel", [](GameObject& c) { RectTransform::Of(c).SetSize({-2, 0}); }, false},
        {"turned", [](GameObject& c) { c.GetTransform().SetLocalEulerAngles({0, 0, 1}); }, false},
        {"hidden", [](GameObject& c) { c.SetActive(false); }, false},
        {"a text", [](GameObject& c) {
             c.GetComponent<UiImage>()->SetEnabled(false);
             c.AddComponent<Text>().text = "LOADING...";
         }, false},
    };
    RecordingPainter painter;
    Canvas::SetPainter(&painter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole-window shades under the panel, each no cover itself.
        GameObject& under = MakeCanvas("Under");
        Element("Shade", under, {0, 0}, {1, 1}, {0, 0}).GetComponent<UiImage>()->color.a = 0.5f;
        GameObject& canvas = MakeCanvas("Menu");
        // Puts this canvas above Under, so the cover must hide an element of another canvas as
        // well as its own earlier siblings.
        canvas.GetComponent<Canvas>()->sortingOrder = 1;
        Element("Backdrop", canvas, {0, 0}, {1, 1}, {0, 0}).GetComponent<UiImage>()->color.a = 0.5f;
        GameObject& button = Element("Button", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 80});
        GameObject& cover = Element("Loading", canvas, {0, 0}, {1, 1}, {0, 0});
        cover.GetComponent<UiImage>()->color = Color(0.04f, 0.1f, 0.18f, 1);
        GameObject& line = Element("Line", cover, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 60});
        // A later sibling of the cover, so it is drawn on top and must still appear on the covered
        // frame.
        Element("Toast", canvas, {0.5f, 0}, {0.5f, 0}, {300, 60});
        c.change(cover);

        // The index among the canvas's children: Backdrop 0, Button 1, Loading 2. Without a cover
        // it is -1.
        EXPECT_EQ(canvas.GetComponent<Canvas>()->CoverChild(), c.covers ? 2 : -1);
        EXPECT_EQ(ui.ScreenCovered(), c.covers);
        // Shade, Backdrop, Button, Loading, Line and Toast make six calls. An inactive cover takes
        // its Line with it, leaving four. On the covered frame just Loading, Line and Toast
        // remain, hence the three below.
        const std::size_t everything = cover.ActiveSelf() ? 6u : 4u;
        auto rectOf = [](GameObject& o) { return o.GetComponent<RectTransform>()->ScreenRect(); };
        auto drew = [&](GameObject& o) {
            // Calls are matched to objects by exact rectangle. That works for the button and the
            // line, whose sizes are unique here, but could not tell Backdrop from Loading, which
            // fill the same area.
            return std::any_of(painter.calls.begin(), painter.calls.end(), [&](const auto& call) { return call.rect == rectOf(o); });
        };
        painter.calls.clear();
        Frames(1);
        EXPECT_EQ(painter.calls.size(), c.covers ? 3u : everything) << "the shade, the backdrop and the button go";
        EXPECT_EQ(drew(button), !c.covers);
        if (cover.ActiveSelf()) {
            EXPECT_TRUE(drew(line)) << "the cover's own line shows";
        }
        painter.calls.clear();
        Frames(1);
        EXPECT_EQ(painter.calls.size(), everything) << "the next frame under the cover paints all";

        // Gone without a frame drawn under them, so the next case starts uncovered.
        under.SetActive(false);
        canvas.SetActive(false);
        GameObject::Destroy(&under);
        GameObject::Destroy(&canvas);
        // This frame passes with nothing covering the screen, so the next case's panel counts as
        // newly arrived and gets its own first frame.
        Frames(1);
    }
}

// A menu's backdrop: a picture painted opaque over the whole window hides the world behind the
// canvas on every frame. A plain cover is a loading screen, under which the world keeps drawing.
TEST_F(UiTest, AWholeWindowOpaquePictureHidesTheWorld) {
    const auto picture = [](int w, int h) {
        auto image = std::make_shared<Image>("Crowd", w, h);
        // Pixels are four bytes each with alpha last, so starting at 3 and stepping by 4 makes
        // every pixel opaque and leaves the colours alone.
        for (std::size_t i = 3; i < image->pixels.size(); i += 4) image->pixels[i] = 255;
        auto sprite = std::make_shared<Sprite>();
        sprite->image = image;
        return sprite;
    };
    struct Case {
        const char* name;
        std::function<void(UiImage& backdrop)> change;
        bool hides;
    };
    const Case cases[] = {
        {"opaque picture", [](UiImage&) {}, true},
        {"one clear pixel", [](UiImage& b) { b.sprite->image->pixels[7] = 0; }, false},
        {"see-through tint", [](UiImage& b) { b.color.a = 0.97f; }, false},
        {"not painted yet", [](UiImage& b) { b.sprite->image = Image::Deferred("Later", 4, 4, [] { return std::make_shared<Image>("Later", 4, 4); }); }, false},
        {"no picture (a loading screen)", [](UiImage& b) { b.sprite = nullptr; }, false},
        {"inset by a pixel", [](UiImage& b) { RectTransform::Of(b.GetGameObject()).SetSize({-2, 0}); }, false},
        {"hidden", [](UiImage& b) { b.GetGameObject().SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& canvas = MakeCanvas("Menu");
        UiImage& backdrop = *Element("Backdrop", canvas, {0, 0}, {1, 1}, {0, 0}).GetComponent<UiImage>();
        // A new picture for each case, because one of the changes writes into the pixels and would
        // spoil the cases after it.
        backdrop.sprite = picture(4, 4);
        Element("Button", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 80});
        c.change(backdrop);
        Frames(1);
        EXPECT_EQ(canvas.GetComponent<Canvas>()->HidesWorld(), c.hides);
        EXPECT_EQ(ui.WorldHidden(), c.hides);
        canvas.SetActive(false);
        GameObject::Destroy(&canvas);
        Frames(1);
    }

    // Repainted with a hole, the same picture no longer hides it.
    GameObject& canvas = MakeCanvas("Menu");
    UiImage& backdrop = *Element("Backdrop", canvas, {0, 0}, {1, 1}, {0, 0}).GetComponent<UiImage>();
    backdrop.sprite = picture(4, 4);
    // Asked without running a frame, so the answer has to come from the canvas as it stands now.
    EXPECT_TRUE(ui.WorldHidden());
    backdrop.sprite->image->pixels[3] = 128;
    // The version marks the pixels as changed. This picture was judged opaque just above, so an
    // answer remembered for the old version must not be used again. The clear-pixel case needs no
    // such step because its edit comes before the first question.
    ++backdrop.sprite->image->version;
    EXPECT_FALSE(ui.WorldHidden());
}

TEST_F(UiTest, HeadlessCanvasStillLaysOutWithoutAPainter) {
    GameObject& canvas = MakeCanvas();
    Button& b = MakeButton("Play", canvas, {0, 0});
    Make("Gui").AddComponent<Highlight>();
    // Two frames but one label expected: each frame's list replaces the last, and labels are
    // gathered even with nothing to draw them.
    Frames(2);
    EXPECT_EQ(ui.LastGuiLabels().size(), 1u);
    EXPECT_GT(b.GetComponent<RectTransform>()->ScreenRect().width, 0);
}

}  // namespace
}  // namespace uitest
