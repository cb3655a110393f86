// The UI's share of a frame: 100 elements (a grid of labelled buttons and a scrolling strip)
// laid out, drawn through a painter that does nothing, and hit by a press and release each
// frame. A figure for the UI toolkit itself; the renderer's own benchmark adds the GL cost.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Core.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Ui.h"

namespace {

using namespace engine;

class NullPainter : public UiPainter {
public:
    long long calls = 0;
    void DrawImage(const Rect&, const Color&, const Sprite*, float) override { ++calls; }
    void DrawText(const Rect&, std::string_view, float, const Color&, TextAnchor, FontFace) override { ++calls; }
    Vector2 MeasureText(std::string_view, float size, FontFace) override { return {size, size}; }
    void PushClip(const Rect&) override { ++calls; }
    void PopClip() override { ++calls; }
};

GameObject& Element(const std::string& name, GameObject& parent, Vector2 pos, Vector2 size) {
    GameObject& o = GameObject::Create(name, &parent.GetTransform());
    RectTransform::Of(o).SetSize(size).SetPosition(pos);
    o.AddComponent<UiImage>();
    return o;
}

void BM_UiFrame(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Error);
    Engine engine;
    InputSystem input;
    UiSystem ui;
    NullPainter painter;
    Canvas::SetPainter(&painter);

    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    // 40 buttons with labels: 80 elements.
    for (int i = 0; i < 40; ++i) {
        GameObject& b = Element("Button" + std::to_string(i), canvas,
                                {-240.0f + 120.0f * (i % 5), -400.0f + 100.0f * (i / 5)}, {100, 80});
        b.AddComponent<Button>().AddOnClick([] {});
        GameObject& label = GameObject::Create("Label", &b.GetTransform());
        RectTransform::Of(label).Stretch();
        label.AddComponent<Text>().text = "PLAY";
    }
    // A strip of 18 items: 20 elements.
    GameObject& view = Element("Strip", canvas, {0, 420}, {600, 200});
    view.AddComponent<RectMask>();
    GameObject& content = Element("Content", view, {600, 0}, {1800, 200});
    for (int i = 0; i < 18; ++i) Element("Item" + std::to_string(i), content, {-850.0f + 100.0f * i, 0}, {90, 180});
    view.AddComponent<ScrollRect>().content = content.GetComponent<RectTransform>();

    auto script = std::make_shared<ScriptedInput>();
    input.AddSource(script);
    long long frame = 0;
    for (auto _ : state) {
        script->PressOnFrame(frame, {270, 480}).ReleaseOnFrame(frame, {270, 480});
        engine.Frame(1.0f / 60.0f);
        ++frame;
    }
    state.counters["painter calls/frame"] =
        benchmark::Counter(static_cast<double>(painter.calls) / static_cast<double>(frame));
    Canvas::SetPainter(nullptr);
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
