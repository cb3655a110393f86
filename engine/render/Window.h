#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context (through libepoxy),
// portrait by default and resizable. It delivers the operating system's events to listeners
// (the input module), quits the engine when closed and pauses it when minimised.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Image.h"
#include "engine/render/WindowPlace.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class Engine;

// Whether OpenGL is taken to run on the CPU, where the renderer takes its lighter path (no
// multisampling, blob shadows, plain texture filtering): as the driver's name tells, or as the
// player set it (a driver that names itself wrongly, a GPU too weak for the full path).
enum class SoftwareGlChoice { Detect, On, Off };

struct WindowSettings {
    int width = 540;
    int height = 960;
    std::string title = "Curlshot";
    bool resizable = true;
    bool vsync = true;
    int msaaSamples = 4;   // 0: none; falls back to none where the driver refuses
    // A software rasteriser (Mesa's llvmpipe, say) pays for every sample on the CPU: there
    // the window has none unless this is set.
    bool msaaOnSoftwareGl = false;
    SoftwareGlChoice softwareGl = SoftwareGlChoice::Detect;
    bool hidden = false;   // tests and benchmarks that only read pixels back
    // Where its inside's top-left goes, in desktop coordinates; none: centred on `display`.
    std::optional<int> x, y;
    int display = 0;
    bool fullscreen = false;  // the desktop's fullscreen (the display's own mode, no switch)
    // The picture the desktop shows for the window (title bar, task switcher); bottom row
    // first, RGBA, as images are kept.
    ImageRef icon;
    // The window's class (X11) or application id (Wayland), which the desktop matches with
    // the desktop entry's StartupWMClass; the environment's own setting wins.
    std::string windowClass = "curlshot";
};

class Window {
public:
    using EventListener = std::function<void(const SDL_Event&)>;

    // Opens the window and its GL context; nullptr, with a log line, when there is no display
    // or no OpenGL 3.3.
    static std::unique_ptr<Window> Open(const WindowSettings& settings = {});
    // True when a display can be opened (a video driver other than "offscreen"/"dummy"
    // initialises).
    static bool DisplayAvailable();
    // The usable area of each display (what the desktop's panels leave), by index; empty
    // where no display opens.
    static std::vector<ScreenArea> UsableDisplays();
    // A message in a small window of its own, until the player closes it; for what must be
    // said when the game cannot start. False when no display can show it.
    static bool ShowMessage(const std::string& title, const std::string& text);

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size of the drawable area in pixels (the screen size the game sees).
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);
    void SetTitle(const std::string& title);
    // The desktop's fullscreen on or off (F11 and Alt+Enter toggle it).
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    bool Fullscreen() const { return fullscreen_; }
    // Where the window is, to open there next time: its windowed place (also while in
    // fullscreen, the place it goes back to) and whether it is in fullscreen.
    WindowPlace Place() const;
    bool VsyncActive() const { return vsync_; }
    // Turns vertical sync on (adaptive where the driver has it) or off; false when the driver
    // refuses to turn it on (logged), and the frames are then paced by the clock.
    bool SetVsync(bool on);
    // OpenGL is taken to run on the CPU: GL_RENDERER names a software rasteriser, or the
    // window's settings said so.
    bool SoftwareGl() const { return softwareGl_; }
    // True for the names software rasterisers give GL_RENDERER (Mesa's llvmpipe, softpipe and
    // swrast, SwiftShader, Windows' and Apple's fallbacks), in any case, also under a layer
    // that wraps them (zink on lavapipe, ANGLE on SwiftShader).
    static bool IsSoftwareRenderer(std::string_view renderer);
    int MsaaSamples() const { return msaaSamples_; }
    SDL_Window* Handle() const { return window_; }

    // Every SDL event polled is passed to every listener, in the order they were added.
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);
    // Polls and dispatches pending events: closing quits `engine`; minimising pauses it and
    // restoring resumes it; size changes update the screen size.
    void PollEvents(Engine* engine);
    // Minimised or hidden: the game draws nothing while so.
    bool Hidden() const { return minimised_; }
    bool Focused() const { return focused_; }
    // While hidden, blocks on the event queue, handling what comes, until the window is shown
    // again, the engine is asked to quit or something was posted to its main-loop queue.
    // True if it waited.
    bool WaitWhileHidden(Engine* engine);
    void Swap();

    // Keeps the display from dimming or sleeping while the window is open (the screen saver is
    // held off); off gives the desktop its own setting back. Closing the window gives it back too.
    void SetKeepScreenOn(bool on);
    bool KeepScreenOn() const { return keepScreenOn_; }
    // Brings the window to the front (restored first when minimised), as a second launch asks.
    void Raise();
    // Asks for Raise from any thread (a later launch's request arrives on the hand-off's own):
    // an event joins the window's queue, so a game asleep in it while minimised wakes too. A
    // listener that sees IsRaiseRequest raises the window. Nothing without SDL's events.
    static void RequestRaise();
    static bool IsRaiseRequest(const SDL_Event& event);

private:
    Window() = default;
    void UpdateSize();
    void SetHidden(bool hidden, Engine* engine);
    void NoteWindowedPlace();
    // F11 and Alt+Enter: the window's own keys, which the game never sees.
    bool TakeWindowKey(const SDL_Event& e);
    bool fullscreen_ = false;
    WindowPlace windowed_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    bool vsync_ = false;
    bool softwareGl_ = false;
    bool softwareGlDetected_ = false;
    int msaaSamples_ = 0;
    bool minimised_ = false;  // or hidden
    bool focused_ = true;
    bool keepScreenOn_ = false;
    struct Listener {
        int id;
        EventListener fn;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
};

}  // namespace engine
