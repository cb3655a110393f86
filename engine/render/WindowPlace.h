#pragma once
// Where the game's window opens: sized to the display's usable area (what the desktop's panels
// leave), always inside it, and where the player left it last time. The geometry is plain
// arithmetic on the displays' areas, so tests give it any screens they like; the remembered
// place lives in the plain preference store under keys of its own ("Window.*"), each with a
// range: a value out of range, or a place that no display shows any more, is not used.
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct WindowPlace {
    int x = 0, y = 0;           // top-left of the window's inside, desktop coordinates
    int width = 0, height = 0;  // window size (points, not drawable pixels)
    int display = 0;
    bool fullscreen = false;
};

namespace window_place {

// The share of the usable height a new portrait window takes; the rest leaves room for the
// title bar and a margin.
inline constexpr float kHeightShare = 0.85f;

// A new 9:16 portrait window on `area`: 85 % of its height (and never wider than it), centred.
WindowPlace Default(const ScreenArea& area, int display = 0);
// A window of `width` x `height` centred on `area`, shrunk (keeping its shape) where it is
// larger than the area.
WindowPlace Centred(const ScreenArea& area, int width, int height, int display = 0);
// The remembered place on the displays of now: nothing when its middle lies on none of them
// (a monitor unplugged, a smaller desktop), else moved and shrunk to lie inside the area it is
// on. `displays` holds each display's usable area, by index.
std::optional<WindowPlace> Fit(const WindowPlace& saved, const std::vector<ScreenArea>& displays);

// The place kept in the plain store; nothing (with a log line for a bad value) when there is
// none or a value is out of its range.
std::optional<WindowPlace> Load();
void Save(const WindowPlace& place);

// The usable areas of the displays SDL sees now, by index.
std::vector<ScreenArea> UsableDisplays();

}  // namespace window_place
}  // namespace engine
