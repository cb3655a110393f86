/*
 * Digs the X server's time out of the raw X11 event inside SDL's message; builds without SDL's X11
 * driver report no stamp.
 */
#include "engine/input/ServerStamp.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace engine {

bool ServerStampOf(const SDL_Event& ev, std::uint32_t& ms) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (ev.type != SDL_SYSWMEVENT) return false;
    const SDL_SysWMmsg* msg = ev.syswm.msg;
    // The message body is a union: its x11 member means something only under this subsystem.
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = msg->msg.x11.event;
    switch (x.type) {
        case ButtonPress:
        case ButtonRelease:
            ms = static_cast<std::uint32_t>(x.xbutton.time);
            return true;
        case MotionNotify:
            ms = static_cast<std::uint32_t>(x.xmotion.time);
            return true;
        case KeyPress:
        case KeyRelease:
            ms = static_cast<std::uint32_t>(x.xkey.time);
            return true;
        default:
            // Here ms keeps its earlier value.
            return false;
    }
#else
    (void)ev;
    (void)ms;
    return false;
#endif
}

}  // namespace engine
