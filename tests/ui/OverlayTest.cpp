// The overlay canvas: above every scene canvas, kept across scene loads, one per engine, and a
// modal layer that takes every press meant for what lies beneath.
#include "engine/ui/Overlay.h"

#include "tests/ui/UiTestSupport.h"

namespace uitest {
namespace {

class OverlayTest : public UiTest {
protected:
    OverlayTest() {
        engine.RegisterScene("first", [](Scene&) {});
        engine.RegisterScene("second", [](Scene&) {});
        EXPECT_TRUE(engine.LoadSceneNow(0));
    }
    // A scene canvas with one full-screen button, wired to the recorder.
    Button& SceneButton(Recorder& recorder, int sortingOrder = 0) {
        GameObject& canvas = MakeCanvas("Menu");
        canvas.GetComponent<Canvas>()->sortingOrder = sortingOrder;
        GameObject& o = Element("Play", canvas, {0, 0}, {1, 1}, {0, 0});
        Button& b = o.AddComponent<Button>();
        b.AddOnClick(recorder, "Hit");
        return b;
    }
};

TEST_F(OverlayTest, TheRootIsMadeOnceAndOutlivesASceneChange) {
    GameObject& root = Overlay::Root();
    EXPECT_EQ(root.name, "Overlay");
    EXPECT_EQ(&Overlay::Root(), &root);
    GameObject& layer = Overlay::OpenLayer("Card", true);

    ASSERT_TRUE(engine.LoadScene("second"));
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_EQ(GameObject::Find("Overlay"), &root);
    EXPECT_EQ(GameObject::Find("Overlay/Card"), &layer);
    EXPECT_EQ(&Overlay::Root(), &root);
    EXPECT_TRUE(Overlay::ModalOpen());
}

TEST_F(OverlayTest, ItDrawsAndIsHitAboveASceneCanvasOfAnyOrder) {
    Recorder& recorder = MakeRecorder();
    // Made after the overlay and with a high order of its own: still beneath it.
    Overlay::Root();
    SceneButton(recorder, 500);
    GameObject& layer = Overlay::OpenLayer("Card", false);
    GameObject& card = Element("Panel", layer, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
    card.GetComponent<UiImage>()->color = Color{0, 0, 1, 1};

    RecordingPainter painter;
    Canvas::SetPainter(&painter);
    ui.Draw();
    ASSERT_FALSE(painter.calls.empty());
    EXPECT_EQ(painter.calls.back().color, (Color{0, 0, 1, 1})) << "the overlay's card is drawn last";

    const auto hit = ui.Raycast({270, 480});
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->Object(), &card);
    // A non-modal layer lets the pointer through beside its own elements.
    EXPECT_TRUE(ui.ClickAt({20, 20}));
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_FALSE(Overlay::ModalOpen());
}

TEST_F(OverlayTest, AModalLayerTakesEveryPressUntilItCloses) {
    Recorder& recorder = MakeRecorder();
    SceneButton(recorder);
    GameObject& layer = Overlay::OpenLayer("Card", true);
    EXPECT_TRUE(Overlay::ModalOpen());

    EXPECT_FALSE(ui.ClickAt({20, 20}));
    EXPECT_FALSE(ui.ClickPath("Menu/Play"));
    EXPECT_TRUE(recorder.calls.empty());

    // Closing takes effect at once, before the object itself goes at the end of the frame.
    Overlay::CloseLayer(layer);
    EXPECT_FALSE(Overlay::ModalOpen());
    EXPECT_TRUE(ui.ClickPath("Menu/Play"));
    EXPECT_EQ(recorder.calls.size(), 1u);
    Frames(1);
    EXPECT_EQ(Overlay::Root().ChildCount(), 0);
}

TEST_F(OverlayTest, ANonLayerIsNotClosed) {
    GameObject& stray = Make("Stray", &Overlay::Root().GetTransform());
    Overlay::CloseLayer(stray);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not an overlay layer"));
    EXPECT_TRUE(stray.ActiveSelf());
    EXPECT_FALSE(stray.IsDestroyPending());
}

TEST(OverlayEnginesTest, EachEngineKeepsItsOwnOverlay) {
    Engine a;
    GameObject& rootA = Overlay::Root();
    Overlay::OpenLayer("Card", true);
    Engine b;  // the newest is current
    EXPECT_FALSE(Overlay::ModalOpen()) << "a's modal card is not b's";
    GameObject& rootB = Overlay::Root();
    EXPECT_NE(&rootA, &rootB);
    a.MakeCurrent();
    EXPECT_TRUE(Overlay::ModalOpen());
    EXPECT_EQ(&Overlay::Root(), &rootA);
    b.MakeCurrent();
    EXPECT_EQ(&Overlay::Root(), &rootB);
}

}  // namespace
}  // namespace uitest
