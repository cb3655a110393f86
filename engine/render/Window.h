#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context (through libepoxy),
// portrait by default and resizable. It delivers the operating system's events to listeners
// (the input module), quits the engine when closed and pauses it when minimised.
#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace engine {

class Engine;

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
    bool hidden = false;   // tests and benchmarks that only read pixels back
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
    bool VsyncActive() const { return vsync_; }
    // Turns vertical sync on (adaptive where the driver has it) or off; false when the driver
    // refuses to turn it on (logged), and the frames are then paced by the clock.
    bool SetVsync(bool on);
    // OpenGL runs on the CPU (GL_RENDERER names a software rasteriser).
    bool SoftwareGl() const { return softwareGl_; }
    int MsaaSamples() const { return msaaSamples_; }
    SDL_Window* Handle() const { return window_; }

    // Every SDL event polled is passed to every listener, in the order they were added.
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);
    // Polls and dispatches pending events: closing quits `engine`; minimising pauses it and
    // restoring resumes it; size changes update the screen size.
    void PollEvents(Engine* engine);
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
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    bool vsync_ = false;
    bool softwareGl_ = false;
    int msaaSamples_ = 0;
    bool minimised_ = false;
    bool keepScreenOn_ = false;
    struct Listener {
        int id;
        EventListener fn;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
};

}  // namespace engine
