// A horizontal strip: 1800 units of content in a 600-unit viewport.
#include "tests/ui/UiTestSupport.h"

namespace uitest {
namespace {

class ScrollTest : public UiTest {
protected:
    // The canvas and recorder are references, so they must be bound here. The pointers and the
    // centre are filled in by the body, once the objects exist.
    ScrollTest() : canvas(MakeCanvas()), recorder(MakeRecorder()) {
        GameObject& view = Element("Strip", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 200});
        view.AddComponent<RectMask>();
        // Anchor and pivot both sit at the left middle, so position 0 shows the left end.
        // Scrolling right makes x negative, down to -(1800 - 600) = -1200.
        GameObject& c = Element("Content", view, {0, 0.5f}, {0, 0.5f}, {1800, 200}, {0, 0}, {0, 0.5f});
        for (int i = 0; i < 6; ++i) {
            Button& item = MakeButton("Item" + std::to_string(i), c, {0, 0}, {250, 180});
            // MakeButton anchors to the parent's centre. Anchored to the left edge instead, the
            // item centres fall at 150, 450 and so on up to 1650.
            RectTransform::Of(item.GetGameObject())
                .SetAnchors({0, 0.5f}, {0, 0.5f})
                .SetPosition({150.0f + 300.0f * i, 0});
            item.AddOnClick(recorder, "Count", i);
        }
        strip = &view.AddComponent<ScrollRect>();
        strip->content = c.GetComponent<RectTransform>();
        content = c.GetComponent<RectTransform>();
        // In window pixels, as scripted pointer events need.
        centre = view.GetComponent<RectTransform>()->ScreenRect().Center();
        Frames(1);  // the strip starts
    }
    // A drag from the strip's centre by `dx` pixels in `frames` even steps, then a release.
    void Drag(float dx, int frames) {
        // Drag(-150, 10) presses on frame 0, moves 15 pixels on each of frames 1 to 10 and
        // releases on frame 11. That makes the 12 frames run at the end, so the release has been
        // handled on return. The distance is in pixels: 150 of them are about 178 canvas units.
        auto script = std::make_shared<ScriptedInput>();
        script->PressOnFrame(0, centre);
        for (int i = 1; i <= frames; ++i) script->MoveOnFrame(i, centre + Vector2{dx * i / frames, 0});
        script->ReleaseOnFrame(frames + 1, centre + Vector2{dx, 0});
        input.AddSource(script);
        Frames(frames + 2);
    }

    GameObject& canvas;
    Recorder& recorder;
    ScrollRect* strip;
    RectTransform* content;
    Vector2 centre;
};

TEST_F(ScrollTest, ADragMovesTheContentAndLeavesAVelocityThatDecays) {
    std::vector<std::string> events;
    // Records "begin" only if the strip already reports dragging when the listener is called.
    strip->AddListener(ScrollEvent::BeginDrag,
                       [&](ScrollRect& s) { events.push_back(s.IsDragging() ? "begin" : "?"); });
    strip->AddListener(ScrollEvent::EndDrag, [&](ScrollRect&) { events.push_back("end"); });
    strip->AddListener(ScrollEvent::BeginDrag, recorder, "Hit");
    strip->AddListener(ScrollEvent::ValueChanged, recorder, "Moved");
    EXPECT_FLOAT_EQ(strip->HorizontalNormalizedPosition(), 0.0f);

    // 150 pixels to the left over 10 frames: 900 px/s, about 1067 units/s at this window.
    Drag(-150, 10);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
    // The first call is from BeginDrag, so it comes before any change of value is reported.
    EXPECT_EQ(recorder.calls.front(), "Hit");
    EXPECT_FALSE(strip->IsDragging());
    const float atRelease = strip->HorizontalNormalizedPosition();
    const float speed = -strip->Velocity().x;
    // The whole drag is worth 178 / 1200, about 0.15. The bound leaves room for movement used up
    // before the drag begins.
    EXPECT_GT(atRelease, 0.1f);
    EXPECT_GT(speed, 600.0f);
    EXPECT_LT(speed, 1100.0f);
    EXPECT_FLOAT_EQ(strip->Velocity().y, 0.0f);
    // The press on an item turned into a drag, so no item clicked.
    EXPECT_TRUE(std::none_of(recorder.calls.begin(), recorder.calls.end(),
                             [](const std::string& c) { return c.starts_with("Count"); }));

    // It glides on, slowing down to 13.5% of its speed after a second.
    Frames(60);
    EXPECT_GT(strip->HorizontalNormalizedPosition(), atRelease + 0.1f);
    // Sixty frames are one second.
    EXPECT_NEAR(-strip->Velocity().x, speed * 0.135f, speed * 0.02f);
    Frames(240);
    // Decay alone would only come near zero, so a very small speed has to be cut to a full stop.
    EXPECT_FLOAT_EQ(strip->Velocity().x, 0.0f);
    const float rest = strip->HorizontalNormalizedPosition();
    EXPECT_GT(rest, 0.3f);
    // Short of the right end, so it was the decay that stopped the glide and not the edge.
    EXPECT_LT(rest, 1.0f);
    EXPECT_TRUE(recorder.calls.back().starts_with("Moved "));
}

TEST_F(ScrollTest, PulledPastTheEndItSpringsBack) {
    Drag(+120, 6);
    EXPECT_GT(content->AnchoredPosition().x, 0.0f);                        // stretched past the left end
    // The finger moved 120 / 0.84375, about 142 units. The content follows by less because it
    // resists past its end.
    EXPECT_LT(content->AnchoredPosition().x, 120.0f / (540.0f / 640.0f));  // but less than the finger moved
    Frames(90);
    EXPECT_NEAR(strip->HorizontalNormalizedPosition(), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(strip->Velocity().x, 0.0f);
}

TEST_F(ScrollTest, ClampedContentStopsAtItsEnds) {
    strip->movementType = ScrollMovement::Clamped;
    // The drag covers only about 711 of the 1200 units, so the glide after release must carry the
    // content to the end, where clamping stops it.
    Drag(-600, 10);
    Frames(120);
    EXPECT_NEAR(strip->HorizontalNormalizedPosition(), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(strip->Velocity().x, 0.0f);
}

TEST_F(ScrollTest, NormalisedPositionSetsTheContentAtAnyWindowSize) {
    strip->SetHorizontalNormalizedPosition(0.5f);
    // Half of the 1200-unit range, with the sign turned: -600.
    EXPECT_NEAR(content->AnchoredPosition().x, -600.0f, 1e-3f);
    Screen::SetSize(1080, 1920);
    // The normalised position is a ratio of canvas units, so a new window size leaves it alone.
    EXPECT_NEAR(strip->HorizontalNormalizedPosition(), 0.5f, 1e-5f);
    strip->SetNormalizedPosition({1.0f, 0.0f});
    EXPECT_NEAR(content->AnchoredPosition().x, -1200.0f, 1e-3f);
}

TEST_F(ScrollTest, ATapOnAnItemStillClicksIt) {
    // 0.125 * 1200 = 150. Item 1's centre at 450 then lies at 300, the middle of the 600-unit
    // viewport.
    strip->SetHorizontalNormalizedPosition(0.125f);  // content at -150: item 1 at the centre
    EXPECT_TRUE(ui.ClickAt(centre));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Count 1"}));
    // An item scrolled out of the viewport is clipped away.
    EXPECT_FALSE(ui.ClickPath("Canvas/Strip/Content/Item5"));
}

TEST_F(ScrollTest, TheWheelScrollsTheStripUnderThePointer) {
    std::vector<std::string> events;
    strip->AddListener(ScrollEvent::Scroll, [&](ScrollRect&) { events.push_back("scroll"); });
    auto script = std::make_shared<ScriptedInput>();
    // The move comes first so that the pointer is over the strip when the wheel event is handled.
    script->MoveOnFrame(0, centre).AddOnFrame(0, InputEvent::Scroll({0, -2}));
    script->MoveOnFrame(1, {5, 5}).AddOnFrame(1, InputEvent::Scroll({0, -2}));  // off the strip
    input.AddSource(script);
    Frames(2);
    EXPECT_EQ(events.size(), 1u);
    // Two notches down move the strip on by twice its sensitivity.
    EXPECT_NEAR(content->AnchoredPosition().x, -2 * strip->scrollSensitivity, 1e-3f);
}

TEST_F(ScrollTest, ANonInteractableGroupOrADisabledStripIgnoresDrags) {
    auto& group = strip->GetGameObject().AddComponent<CanvasGroup>();
    group.interactable = false;
    Drag(-150, 10);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().x, 0.0f);
    group.interactable = true;
    strip->SetEnabled(false);
    // Neither the group nor the disabled strip may let the content move, so it is still at its
    // starting point here.
    Drag(-150, 10);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().x, 0.0f);
    strip->SetEnabled(true);
    // The same drag now works, which shows that the two before it failed because of the settings
    // and not because of the script.
    Drag(-150, 10);
    EXPECT_LT(content->AnchoredPosition().x, -100.0f);
}

TEST_F(ScrollTest, APressStopsAGlide) {
    Drag(-150, 10);
    // Without a glide under way the check below would prove nothing.
    ASSERT_NE(strip->Velocity().x, 0.0f);
    auto script = std::make_shared<ScriptedInput>();
    script->PressOnFrame(0, centre).ReleaseOnFrame(2, centre);
    input.AddSource(script);
    // Only the press has been delivered, as the release waits for frame 2. So it is the press that
    // stops the content.
    Frames(1);
    EXPECT_FLOAT_EQ(strip->Velocity().x, 0.0f);
}

}  // namespace
}  // namespace uitest
