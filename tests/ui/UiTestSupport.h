/*
 * Lets a test build a small UI out of real components and read back what it did as plain lists.
 * Elements hang under a canvas, and presses go in through the fixture's systems. A wired button
 * calls an operation by name on a Recorder, which appends a string. A RecordingPainter appends one
 * entry for each draw or clip call once the test has installed it with Canvas::SetPainter. Both
 * lists keep call order and are not cleared here, so a test reads them from the start.
 */
#pragma once
// A UI test world: an engine with input and UI systems at a 540 x 960 window, builders for
// anchored elements, a component that records the operations buttons call, and a painter that
// records what the canvas draws.
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Ui.h"
#include "tests/harness/Harness.h"

namespace uitest {

using namespace engine;

class Recorder : public Component {
public:
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    void Flag(bool b) { calls.push_back(std::string("Flag ") + (b ? "true" : "false")); }
    void Named(const std::string& s) { calls.push_back("Named " + s); }
    // std::to_string writes six decimals, so 0.5f is recorded as "Moved 0.500000".
    void Moved(float f) { calls.push_back("Moved " + std::to_string(f)); }
    const OperationTable& Operations() const override {
        // Built on the first call and shared by every Recorder. The names are what AddOnClick is
        // given, so a new operation needs an Add here as well as its method.
        static const OperationTable table = OperationTable::For<Recorder>()
                                                .Add("Hit", &Recorder::Hit)
                                                .Add("Count", &Recorder::Count)
                                                .Add("Flag", &Recorder::Flag)
                                                .Add("Named", &Recorder::Named)
                                                .Add("Moved", &Recorder::Moved);
        return table;
    }
};

class RecordingPainter : public UiPainter {
public:
    // The painter fills this by position, so field order matters: swapping the two floats,
    // fontSize and rotation, would still compile.
    struct Call {
        std::string kind;  // "image", "text", "push", "pop"
        Rect rect;
        Color color;
        std::string text;
        float fontSize = 0;
        TextAnchor anchor = TextAnchor::UpperLeft;
        float rotation = 0;
    };
    std::vector<Call> calls;
    void DrawImage(const Rect& r, const Color& c, const Sprite*, float rotationDeg) override {
        calls.push_back({"image", r, c, {}, 0, TextAnchor::UpperLeft, rotationDeg});
    }
    // The text is copied because a string_view does not own its characters. The font face is not
    // recorded.
    void DrawText(const Rect& r, std::string_view t, float size, const Color& c, TextAnchor a, FontFace) override {
        calls.push_back({"text", r, c, std::string(t), size, a, 0});
    }
    // A made-up metric that needs no font: "Play" at size 20 measures 40 by 20. It counts bytes,
    // so a UTF-8 letter beyond ASCII is wider.
    Vector2 MeasureText(std::string_view t, float size, FontFace) override { return {size * 0.5f * t.size(), size}; }
    void PushClip(const Rect& r) override { calls.push_back({"push", r, {}, {}, 0, TextAnchor::UpperLeft, 0}); }
    void PopClip() override { calls.push_back({"pop", {}, {}, {}, 0, TextAnchor::UpperLeft, 0}); }
};

class UiTest : public harness::EngineTest {
protected:
    UiTest() { Screen::SetSize(540, 960); }
    // A test's painter goes before the engine.
    ~UiTest() override { Canvas::SetPainter(nullptr); }

    GameObject& MakeCanvas(const std::string& name = "Canvas") {
        GameObject& c = Make(name);
        c.AddComponent<Canvas>();
        return c;
    }
    // An element with a plain image: anchors, size and anchored position in canvas units.
    GameObject& Element(const std::string& name, GameObject& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                        Vector2 position = {}, Vector2 pivot = {0.5f, 0.5f}) {
        GameObject& o = Make(name, &parent.GetTransform());
        // With both anchors at one point, size is the element's own size; anchors {0,0} to {1,1}
        // with size {0,0} fill the parent.
        RectTransform::Of(o).SetAnchors(anchorMin, anchorMax).SetSize(size).SetPivot(pivot).SetPosition(position);
        o.AddComponent<UiImage>();
        return o;
    }
    Button& MakeButton(const std::string& name, GameObject& parent, Vector2 position, Vector2 size = {200, 80}) {
        GameObject& o = Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, size, position);
        return o.AddComponent<Button>();
    }
    Recorder& MakeRecorder() { return Make("Recorder").AddComponent<Recorder>(); }

    // Declared before ui, so it is built first and destroyed last.
    InputSystem input;
    UiSystem ui;
};

inline void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

}  // namespace uitest
