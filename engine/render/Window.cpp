#include "engine/render/Window.h"

#include <SDL.h>
#include "engine/render/Gl.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
#if defined(__EMSCRIPTEN__)
// WebGL2, which is GL ES 3.0.
constexpr int kGlMinor = 0;
constexpr int kGlProfile = SDL_GL_CONTEXT_PROFILE_ES;
constexpr int kGlMinimum = 30;
constexpr bool kSingleContext = true;
#else
constexpr int kGlMinor = 3;
constexpr int kGlProfile = SDL_GL_CONTEXT_PROFILE_CORE;
constexpr int kGlMinimum = 33;
constexpr bool kSingleContext = false;
#endif
// SDL's video runs once per process and the game opens one window: the one open now.
Window* g_open = nullptr;

// SDL's video start asks libdbus for the session bus, and libdbus, finding no address, forks
// dbus-launch to start a bus of its own: a child process (two with the display check) and tens
// of milliseconds at every start, for a bus no other program of the session could reach. Where
// there is no bus to find, SDL is pointed at none while its video starts, and the environment is
// put back as it was, so the game's own children see what the game was given.
class NoBusAutolaunch {
public:
    NoBusAutolaunch() {
        if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return;
        // Where the user's service manager runs a bus, libdbus finds it there without a launch.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
            struct stat st {};
            if (::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return;
        }
        set_ = ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1) == 0;
    }
    ~NoBusAutolaunch() {
        if (set_) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    NoBusAutolaunch(const NoBusAutolaunch&) = delete;
    NoBusAutolaunch& operator=(const NoBusAutolaunch&) = delete;

private:
    bool set_ = false;
};

bool InitVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    NoBusAutolaunch noLaunch;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Warning(std::string("Window: no display (") + SDL_GetError() + ")");
        return false;
    }
    // The window system's own messages carry the moment each input happened (SDL's stamp is
    // the moment it was taken from the queue); the input stage reads them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

#if defined(__EMSCRIPTEN__)
// WebGL names itself only "WebKit WebGL"; the rasteriser under it (a GPU, or SwiftShader on the
// CPU) is told by the debug-renderer-info extension where the browser offers it.
EM_JS(char*, WebGlRenderer, (), {
    var gl = Module.ctx;
    var info = gl && gl.getExtension("WEBGL_debug_renderer_info");
    var name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : (gl ? gl.getParameter(gl.RENDERER) : "");
    name = String(name || "");
    var size = lengthBytesUTF8(name) + 1;
    var buffer = _malloc(size);
    stringToUTF8(name, buffer, size);
    return buffer;
});
#endif

// The rasteriser's name, as GL gives it.
std::string RendererName() {
#if defined(__EMSCRIPTEN__)
    char* raw = WebGlRenderer();
    std::string name = raw ? raw : "";
    std::free(raw);
    return name;
#else
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
#endif
}

}  // namespace

bool Window::IsSoftwareRenderer(std::string_view renderer) {
    std::string r(renderer);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Mesa's (lavapipe is llvmpipe under Vulkan), Google's, Windows' (GDI, and WARP behind
    // Mesa's D3D12 layer) and Apple's.
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "gdi generic",
                             "basic render driver", "apple software renderer"})
        if (r.find(name) != std::string::npos) return true;
    return false;
}

bool Window::DisplayAvailable() {
    if (g_open) return true;
    const char* env = SDL_getenv("SDL_VIDEODRIVER");
    if (env && (std::string(env) == "dummy" || std::string(env) == "offscreen")) return false;
#if defined(__linux__)
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return false;
#endif
    NoBusAutolaunch noLaunch;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

std::vector<ScreenArea> Window::UsableDisplays() {
    if (!InitVideo()) return {};
    // Video stays up: the window opened next uses it, and closes it when it goes.
    return window_place::UsableDisplays();
}

// Needs no Window and no GL: the box has no parent, so it also works after Open has failed. Blocks
// until the box is closed.
bool Window::ShowMessage(const std::string& title, const std::string& text) {
    if (!DisplayAvailable()) return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

namespace {

// The desktop's picture of the window, from an image kept bottom row first.
void SetIcon(SDL_Window* window, const ImageRef& icon) {
    if (!icon || icon->width <= 0 || icon->height <= 0 ||
        icon->pixels.size() < static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height) * 4)
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon->width, icon->height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Warning(std::string("Window: no icon (") + SDL_GetError() + ")");
        return;
    }
    const std::size_t row = static_cast<std::size_t>(icon->width) * 4;
    for (int y = 0; y < icon->height; ++y)
        std::copy_n(&icon->pixels[static_cast<std::size_t>(icon->height - 1 - y) * row], row,
                    static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch));
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

namespace {

// What the log says of the path taken, and whether a setting chose it against the driver's name.
std::string SoftwareGlNote(bool taken, bool detected) {
    if (taken == detected) return taken ? ", software GL" : "";
    return taken ? ", taken as software GL (as set)" : ", taken as a GPU (as set)";
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& s) {
    if (g_open) {
        Log::Error("Window: a window is already open");
        return nullptr;
    }
    // SDL names the window's class from these when it makes the window; one the user set wins.
    if (!s.windowClass.empty()) {
        setenv("SDL_VIDEO_X11_WMCLASS", s.windowClass.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", s.windowClass.c_str(), 0);
    }
    if (!InitVideo()) return nullptr;
    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= s.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    const int width = std::max(1, s.width), height = std::max(1, s.height);
    const int display = std::clamp(s.display, 0, std::max(0, SDL_GetNumVideoDisplays() - 1));
    const int x = s.x ? *s.x : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    const int y = s.y ? *s.y : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    auto make = [&](int samples, Uint32 windowFlags) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlMinor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kGlProfile);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
        w->window_ = SDL_CreateWindow(s.title.c_str(), x, y, width, height, windowFlags);
        if (!w->window_) return false;
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_) {
            w->msaaSamples_ = samples;
            return true;
        }
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        return false;
    };
    // Which rasteriser runs GL is known only once a context exists, and samples belong to the
    // window: so the first window has none (hidden while that is open to question), and is made
    // again with samples only where GL runs on the GPU. A software rasteriser pays for every
    // sample on the CPU, and never opens a window twice.
    // A page cannot tell which rasteriser WebGL runs on, and its canvas is made once: none there.
    const int wanted = kSingleContext ? 0 : std::max(0, s.msaaSamples);
    if (make(0, wanted > 0 ? (flags & ~SDL_WINDOW_SHOWN) | SDL_WINDOW_HIDDEN : flags)) {
        w->softwareGlDetected_ = IsSoftwareRenderer(RendererName());
        w->softwareGl_ = s.softwareGl == SoftwareGlChoice::Detect ? w->softwareGlDetected_ : s.softwareGl == SoftwareGlChoice::On;
        if (wanted > 0 && (!w->softwareGl_ || s.msaaOnSoftwareGl)) {
            SDL_GL_DeleteContext(static_cast<SDL_GLContext>(w->context_));
            SDL_DestroyWindow(w->window_);
            w->context_ = nullptr;
            w->window_ = nullptr;
            if (!make(wanted, flags)) make(0, flags);  // the driver refuses the samples
        } else if (wanted > 0 && !s.hidden) {
            SDL_ShowWindow(w->window_);
        }
    }
    if (!w->window_ || !w->context_) {
        Log::Error(std::string("Window: cannot open an OpenGL 3.3 window (") + SDL_GetError() + ")");
        return nullptr;
    }
    if (gl::Version() < kGlMinimum) {
        Log::Error("Window: OpenGL " + std::to_string(gl::Version()) + " is too old; 3.3 is needed");
        return nullptr;
    }
    // Adaptive vsync first (tears rather than stutters on a late frame), then plain vsync.
    w->vsync_ = s.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    if (!s.vsync) SDL_GL_SetSwapInterval(0);
    g_open = w.get();
    SDL_EnableScreenSaver();
    SetIcon(w->window_, s.icon);
    w->NoteWindowedPlace();
    if (s.fullscreen) w->SetFullscreen(true);
    w->UpdateSize();
    Log::Info("Window: " + std::to_string(w->width_) + "x" + std::to_string(w->height_) + " (" + SDL_GetCurrentVideoDriver() + "), " +
              RendererName() + SoftwareGlNote(w->softwareGl_, w->softwareGlDetected_) + (w->vsync_ ? ", vsync" : "") +
              (w->msaaSamples_ > 0 ? ", " + std::to_string(w->msaaSamples_) + "x multisampling" : ""));
    return w;
}

bool Window::SetVsync(bool on) {
    if (!on) {
        SDL_GL_SetSwapInterval(0);
        vsync_ = false;
        return true;
    }
    vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    // Said once: the settings are applied again on every return to the menu.
    static bool told = false;
    if (!vsync_ && !std::exchange(told, true))
        Log::Warning(std::string("Window: vertical sync cannot be turned on (") + SDL_GetError() +
                     "); frames are paced by the clock");
    return vsync_;
}

// The context goes before its window, and video shuts down last, since both belong to it.
Window::~Window() {
    if (g_open == this) g_open = nullptr;
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The drawable can be larger than the window: 540x960 on a display scaled by 2 is 1080x1920
// pixels. The window's size stands in when the drawable reports nothing, and the floor of 1 keeps
// later divisions by width or height from hitting zero.
void Window::UpdateSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    Camera::SetScreenSize(width_, height_);
}

// Takes window units, not the pixels that Width and Height return; the two differ on a scaled
// display.
void Window::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Warning("Window: refused size " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    SDL_SetWindowSize(window_, width, height);
    UpdateSize();
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::SetFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) NoteWindowedPlace();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Window: fullscreen refused (") + SDL_GetError() + ")");
        return;
    }
    fullscreen_ = on;
    // Back in a window: where it was before.
    if (!on) {
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    Log::Info(on ? "Window: fullscreen" : "Window: windowed");
    UpdateSize();
}

void Window::NoteWindowedPlace() {
    if (fullscreen_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    windowed_.display = std::max(0, SDL_GetWindowDisplayIndex(window_));
}

WindowPlace Window::Place() const {
    WindowPlace p = windowed_;
    p.fullscreen = fullscreen_;
    return p;
}

bool Window::TakeWindowKey(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    const SDL_Keycode k = e.key.keysym.sym;
    const bool altEnter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
    if (k != SDLK_F11 && !altEnter) return false;
    if (e.type == SDL_KEYDOWN && !e.key.repeat) ToggleFullscreen();
    return true;
}

// Ids count up and are not handed out again, so an old id cannot remove a newer listener.
int Window::AddEventListener(EventListener listener) {
    const int id = nextListener_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Window::RemoveEventListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Window::PollEvents(Engine* engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                if (engine) engine->Quit();
                break;
            case SDL_KEYDOWN:
                // Ctrl+Q quits as the window's close does, as desktop programs do.
                if (e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL) && !e.key.repeat && engine) engine->Quit();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                if (engine) engine->SendApplicationPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (engine) engine->SendApplicationPause(false);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        UpdateSize();
                        NoteWindowedPlace();
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                        NoteWindowedPlace();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        SetHidden(true, engine);
                        break;
                    // A minimised window comes back restored or maximised; a hidden one shown.
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        SetHidden(false, engine);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (const bool focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED; focused != focused_) {
                            focused_ = focused;
                            if (engine) engine->SendApplicationFocus(focused);
                        }
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
        if (TakeWindowKey(e)) continue;
        // A listener may add or remove listeners; walk a copy.
        const auto snapshot = listeners_;
        for (const Listener& l : snapshot) l.fn(e);
    }
}

void Window::SetHidden(bool hidden, Engine* engine) {
    if (hidden == minimised_) return;
    minimised_ = hidden;
    Log::Info(hidden ? "Window: hidden; the game waits" : "Window: shown again");
    if (engine) engine->SendApplicationPause(hidden);
}

// Nothing is drawn for a window nobody sees: the game sleeps in the event queue until one
// arrives (about no processor time), then handles it as a frame would. What a service or a
// later launch handed over meanwhile (a link, say) gets one frame to run in, so it is not left
// waiting until the window is shown.
bool Window::WaitWhileHidden(Engine* engine) {
#if defined(__EMSCRIPTEN__)
    // A page's frame callback must give the browser its thread back at once; the browser itself
    // holds the frames of a page nobody sees.
    (void)engine;
    return false;
#endif
    bool waited = false;
    // A signal to quit ends the wait too (within the wait's time-out): the loop quits on it.
    while (minimised_ && !Engine::TerminationRequested() &&
           !(engine && (engine->QuitRequested() || engine->PostedCount() > 0))) {
        waited = true;
        SDL_WaitEventTimeout(nullptr, 250);
        PollEvents(engine);
    }
    return waited;
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

void Window::SetKeepScreenOn(bool on) {
    keepScreenOn_ = on;
    if (on) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

void Window::Raise() {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
    Log::Debug("Window: brought to the front");
}

namespace {
// An event type of the game's own, registered once (SDL hands out user event numbers).
Uint32 RaiseEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}
}  // namespace

void Window::RequestRaise() {
    if (!SDL_WasInit(SDL_INIT_EVENTS) || RaiseEventType() == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = RaiseEventType();
    SDL_PushEvent(&e);
}

bool Window::IsRaiseRequest(const SDL_Event& event) {
    return RaiseEventType() != static_cast<Uint32>(-1) && event.type == RaiseEventType();
}

}  // namespace engine
