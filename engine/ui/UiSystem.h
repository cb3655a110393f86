#pragma once
// The UI's part of the frame. At the input stage it replays the frame's pointer events onto the
// canvases: a press goes to the topmost raycast target under the pointer, and from there to the
// nearest button or toggle and scroll view at or above it; a release over the same button is a
// click; moving more than `dragThresholdPixels` from the press starts dragging the scroll view
// (and the press no longer clicks); the wheel scrolls the scroll view under the pointer. After
// the components' OnGUI it draws every canvas and then the frame's GUI labels through
// Canvas::Painter() (when `drawInEndRender`; a renderer may call Draw itself instead).
//
// Tests and the scenario runner press buttons by object path (ClickPath) or at a screen point
// (ClickAt): a press and a release at once, through the same hit test, so a button that is
// not interactable or lies under a blocking element does not click.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"

namespace engine {

class Selectable;
class ScrollRect;

struct UiHit {
    Graphic* graphic = nullptr;
    Rect rect;
    bool interactable = true;
    GameObject& Object() const;
};

class UiSystem : public EngineSystem {
public:
    // Registers itself on the engine; create the input system first.
    explicit UiSystem(Engine& engine = Engine::Current());
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    static UiSystem* CurrentOrNull();

    float dragThresholdPixels = 10.0f;
    bool drawInEndRender = true;

    SystemOrder Order() const override { return SystemOrder::Ui; }
    void PollInput() override;
    void EndRender() override;
    void SceneUnloading(Scene& scene) override;

    // Draws every canvas, then the queued GUI labels, and clears the queue.
    void Draw();
    // Whether a canvas paints the whole screen with a plain opaque panel (a loading screen).
    bool ScreenCovered() const;
    // Whether this frame leaves out what such a panel hides (the world, the canvases and
    // elements under it): only the first frame of a cover, so a start or a scene change shows
    // it at once. The frames after it draw everything as before, so what it hides is painted,
    // uploaded and compiled by the time it goes. Asked by the renderer and the UI's draw alike;
    // one answer a frame.
    bool SkipUnderCover();
    // Whether a canvas paints the whole screen with an opaque picture (a menu's backdrop): the
    // world behind it cannot show, and the renderer leaves it out.
    bool WorldHidden() const;

    // The topmost raycast target at a screen point.
    std::optional<UiHit> Raycast(Vector2 screenPoint) const;
    // True when the primary pointer's last press landed on a raycast target (game code that
    // reads the pointer itself can ignore presses meant for the UI).
    bool IsPointerOverUi() const { return primary_.overUi; }

    // A press and release at the centre of the object at `path` ("Canvas/Pause/Resume").
    // True when it clicked that object's button or toggle; false, with a log line saying why
    // (no such object, inactive, covered by another element, not interactable).
    bool ClickPath(std::string_view path);
    // A press and release at a screen point; true when something clicked.
    bool ClickAt(Vector2 screenPoint);
    // The screen rectangle of the object at `path`, if there is an active one.
    std::optional<Rect> ScreenRectOf(std::string_view path) const;

    void QueueGuiLabel(GuiLabelCall label);
    // The labels of the last drawn frame, for tests.
    const std::vector<GuiLabelCall>& LastGuiLabels() const { return lastLabels_; }

private:
    struct Pointer {
        bool down = false;
        bool overUi = false;
        bool dragging = false;
        Vector2 pressPosition{};
        Handle<Selectable> press;
        Handle<ScrollRect> drag;
    };
    void PointerDown(Pointer& p, Vector2 at);
    void PointerMove(Pointer& p, Vector2 at);
    bool PointerUp(Pointer& p, Vector2 at, bool cancelled = false);
    void Wheel(Vector2 at, Vector2 notches);

    Engine* engine_;
    Pointer primary_;
    Vector2 hover_{};  // where the pointer is, pressed or not (the wheel scrolls what is under it)
    std::uint64_t inputSerial_ = 0;
    std::vector<GuiLabelCall> labels_;
    std::vector<GuiLabelCall> lastLabels_;
    mutable std::vector<UiTarget> targets_;
    mutable std::vector<Canvas*> roots_;
    long long coverFrame_ = -1;  // the frame SkipUnderCover last answered for
    bool skipUnderCover_ = false;
    bool coveredBefore_ = false;  // that frame was under a cover
};

}  // namespace engine
