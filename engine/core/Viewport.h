#pragma once
// The one size of the game's view, in pixels: the window's drawable area, or a headless run's
// screen. The window sets it when it opens and when it is resized; input (to turn window
// coordinates into screen ones), cameras (aspect and rays) and the canvas (layout) read it.
// Each engine has its own; one set while no engine runs becomes the next engine's.
namespace engine {

class Viewport {
public:
    static int Width();
    static int Height();
    // Sizes below one pixel are refused by the callers, which say so in their own words.
    static void Set(int width, int height);
};

}  // namespace engine
