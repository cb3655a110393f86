#pragma once
// The window system's own stamp of an input event, from SDL's message of it (X11 gives the
// server's milliseconds). Apart from the rest, as the window system's headers define names
// (None, Status, Screen) that the engine's own use.
#include <cstdint>

union SDL_Event;

namespace engine {

// True, with the stamp, for a window-system message of a pointer or key event.
bool ServerStampOf(const SDL_Event& event, std::uint32_t& milliseconds);

}  // namespace engine
