#pragma once
// The size of the game's window in pixels. The window sets it when it opens and whenever it is
// resized (Input::HandleSdlEvent does the latter); headless runs keep the default portrait
// 540 x 960 unless a test sets another. The canvas lays out against it, and the input layer
// turns window coordinates (y down) into screen coordinates (y up) with it.
namespace engine {

class Screen {
public:
    static int Width();
    static int Height();
    // Non-positive sizes (a minimised window) are ignored with a log line; the last size stays.
    static void SetSize(int width, int height);
};

}  // namespace engine
