// The window's SDL events as input events. SDL reports window coordinates with y down from
// the top; the game's screen has y up from the bottom, so every position is flipped here.
#include <SDL2/SDL.h>

#include "engine/input/InputSystem.h"
#include "engine/input/ServerStamp.h"
#include "engine/input/Screen.h"

namespace engine {

static_assert(Key::Escape == SDLK_ESCAPE && Key::Back == SDLK_AC_BACK && Key::Return == SDLK_RETURN &&
              Key::Space == SDLK_SPACE && Key::Backspace == SDLK_BACKSPACE && Key::Tab == SDLK_TAB);

namespace {

// SDL reports the mouse in the window's points; the screen counts drawable pixels, which a
// high-density display has more of.
Vector2 FromWindow(Uint32 windowId, int x, int y) {
    float kx = 1.0f, ky = 1.0f;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0) {
            kx = static_cast<float>(Screen::Width()) / static_cast<float>(w);
            ky = static_cast<float>(Screen::Height()) / static_cast<float>(h);
        }
    }
    return {static_cast<float>(x) * kx, static_cast<float>(Screen::Height()) - static_cast<float>(y) * ky};
}

Vector2 FromTouch(float x, float y) {
    return {x * static_cast<float>(Screen::Width()), (1.0f - y) * static_cast<float>(Screen::Height())};
}

int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

double InputSystem::SdlEventTime(const SDL_Event& ev) const {
    // SDL stamps each event in milliseconds of its own clock; the engine's real time runs on
    // its own frame clock, so the stamp is taken as an age before now. The input stage keeps
    // the result inside the frame.
    const Uint32 age = SDL_GetTicks() - ev.common.timestamp;
    return engine_->GetClock().realtime - (age < 1000u ? age / 1000.0 : 0.0);
}

double ServerEventClock::Unwrapped(std::uint32_t serverMs) const {
    // Within half the range of the last one seen: before or after a wrap.
    double v = static_cast<double>(wraps_) + static_cast<double>(serverMs);
    if (serverMs > lastServerMs_ && serverMs - lastServerMs_ > 0x80000000u && wraps_ > 0) v -= 4294967296.0;
    return v;
}

void ServerEventClock::Observe(std::uint32_t serverMs, double nowSeconds) {
    if (anchored_ && serverMs < lastServerMs_ && lastServerMs_ - serverMs > 0x80000000u) wraps_ += 1ull << 32;
    if (!anchored_ || serverMs - lastServerMs_ < 0x80000000u) lastServerMs_ = serverMs;
    const double gap = nowSeconds * 1000.0 - Unwrapped(serverMs);
    // Minutes late is no queue: the server's clock started again (or jumped).
    constexpr double kRestart = 5.0 * 60.0 * 1000.0;
    if (!anchored_ || gap < offsetMs_ || gap - offsetMs_ > kRestart) offsetMs_ = gap;
    anchored_ = true;
}

double ServerEventClock::Place(std::uint32_t serverMs) const {
    return (Unwrapped(serverMs) + offsetMs_) / 1000.0;
}

void InputSystem::HandleSdlEvent(const SDL_Event& ev) {
    if (ev.type == SDL_SYSWMEVENT) {
        serverStamped_ = ServerStampOf(ev, serverStamp_);
        return;
    }
    // SDL's own stamp: the moment the event was taken from the window system's queue. The
    // window system's own stamp, from its message just before, replaces it at the input stage.
    const double when = SdlEventTime(ev);
    const std::size_t queuedBefore = pending_.size();
    struct StampQueued {
        InputSystem& self;
        std::size_t before;
        ~StampQueued() {
            if (!self.serverStamped_) return;
            for (std::size_t i = before; i < self.pending_.size(); ++i) self.pendingStamps_.push_back({i, self.serverStamp_});
        }
    } stampQueued{*this, queuedBefore};
    // One window-system event can become more than one of SDL's (a key and the back key's
    // Escape): they share the stamp until the next message. Anything else ends it.
    switch (ev.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            break;
        default:
            serverStamped_ = false;
    }
    auto queue = [this, when](InputEvent e) { this->Queue(e.At(when)); };
    switch (ev.type) {
        // SDL also reports a touch as a mouse (and may report a mouse as a touch); those copies
        // are dropped so one finger is one press.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) return;
            const int b = ButtonIndex(ev.button.button);
            if (b < 0) return;
            const Vector2 p = FromWindow(ev.button.windowID, ev.button.x, ev.button.y);
            queue(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Down(p, b) : InputEvent::Up(p, b));
            return;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
            queue(InputEvent::Move(FromWindow(ev.motion.windowID, ev.motion.x, ev.motion.y)));
            return;
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) return;
            Vector2 notches{ev.wheel.preciseX, ev.wheel.preciseY};
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            queue(InputEvent::Scroll(notches));
            return;
        }
        // Only the first finger down is the pointer, until it lifts.
        case SDL_FINGERDOWN:
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || fingerActive_) return;
            fingerActive_ = true;
            finger_ = ev.tfinger.fingerId;
            queue(InputEvent::Down(FromTouch(ev.tfinger.x, ev.tfinger.y)));
            return;
        case SDL_FINGERMOTION:
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || !fingerActive_ || ev.tfinger.fingerId != finger_) return;
            queue(InputEvent::Move(FromTouch(ev.tfinger.x, ev.tfinger.y)));
            return;
        case SDL_FINGERUP:
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || !fingerActive_ || ev.tfinger.fingerId != finger_) return;
            fingerActive_ = false;
            queue(InputEvent::Up(FromTouch(ev.tfinger.x, ev.tfinger.y)));
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (ev.key.repeat) return;
            const bool down = ev.type == SDL_KEYDOWN;
            const KeyCode k = ev.key.keysym.sym;
            queue(down ? InputEvent::KeyPress(k) : InputEvent::KeyRelease(k));
            // The phone's back button is the game's Escape.
            if (k == Key::Back) queue(down ? InputEvent::KeyPress(Key::Escape) : InputEvent::KeyRelease(Key::Escape));
            return;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // The event counts points; the screen counts the window's drawable pixels.
                int w = ev.window.data1, h = ev.window.data2;
                if (SDL_Window* window = SDL_GetWindowFromID(ev.window.windowID)) {
                    int dw = 0, dh = 0;
                    SDL_GL_GetDrawableSize(window, &dw, &dh);
                    if (dw > 0 && dh > 0) w = dw, h = dh;
                }
                Screen::SetSize(w, h);
            }
            else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                ReleaseAll();
            return;
        default:
            return;
    }
}

}  // namespace engine
