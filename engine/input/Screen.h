#pragma once
// The size of the game's view in pixels, as input and the canvas ask for it: the engine's one
// viewport (engine/core/Viewport.h), which cameras read too. The window sets it when it opens
// and whenever it is resized; headless runs keep the default portrait 540 x 960 unless a test
// sets another. The input layer turns window coordinates (y down) into screen coordinates
// (y up) with it.
namespace engine {

class Screen {
public:
    static int Width();
    static int Height();
    // Non-positive sizes (a minimised window) are ignored with a log line; the last size stays.
    static void SetSize(int width, int height);

    // Whether the display may dim or sleep while the game runs: SleepTimeout::NeverSleep,
    // SleepTimeout::SystemSetting, or seconds of idle (a desktop cannot time its screen saver
    // for one program, so seconds there leave the desktop's own setting). Other values are
    // refused with a log line and the last setting stays.
    static int SleepTimeout();
    static void SetSleepTimeout(int value);
};

}  // namespace engine
