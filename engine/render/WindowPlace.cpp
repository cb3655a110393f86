/*
 * Works out where the window opens and remembers where it was left. A kept place goes through
 * Load, which checks each value's range, and then Fit, which moves it onto a display that exists
 * now; Default and Centred compute a fresh place from a display's area. Save writes the same keys
 * that Load reads, and UsableDisplays supplies the areas in the index order that Fit relies on.
 */
#include "engine/render/WindowPlace.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"

namespace engine::window_place {

namespace {

// The store's keys and the ranges a kept value must lie in.
struct Key {
    const char* name;
    int min, max;
};
constexpr Key kX{"Window.X", -65536, 65536};
constexpr Key kY{"Window.Y", -65536, 65536};
constexpr Key kWidth{"Window.Width", 120, 16384};
constexpr Key kHeight{"Window.Height", 120, 16384};
constexpr Key kDisplay{"Window.Display", 0, 63};
constexpr Key kFullscreen{"Window.Fullscreen", 0, 1};

std::optional<int> Read(const Key& key) {
    if (!PlayerPrefs::HasKey(key.name)) return std::nullopt;
    // The fallback lies just below the range (119 for the width), so a value that cannot be read
    // is refused like a bad one.
    const int v = PlayerPrefs::GetInt(key.name, key.min - 1);
    FAIL_IF_V(v < key.min || v > key.max, std::nullopt, Warning,
              std::string("Window: the kept ") + key.name + " " + std::to_string(v) + " is outside " +
                  std::to_string(key.min) + " to " + std::to_string(key.max) +
                  "; the window opens at its default place");
    return v;
}

}  // namespace

// The scale is capped at 1, so a window is shrunk but never enlarged: 500 x 900 on a 400 x 800
// area gives 0.8, so 400 x 720, placed 40 down. `width` and `height` must be above zero, as they
// are divisors; an area without size leaves the scale at 1.
WindowPlace Centred(const ScreenArea& area, int width, int height, int display) {
    WindowPlace p;
    p.display = display;
    const float k = std::min({1.0f, area.width > 0 ? static_cast<float>(area.width) / static_cast<float>(width) : 1.0f,
                              area.height > 0 ? static_cast<float>(area.height) / static_cast<float>(height) : 1.0f});
    p.width = std::max(1, static_cast<int>(std::floor(static_cast<float>(width) * k)));
    p.height = std::max(1, static_cast<int>(std::floor(static_cast<float>(height) * k)));
    p.x = area.x + (area.width - p.width) / 2;
    p.y = area.y + (area.height - p.height) / 2;
    return p;
}

// On a 1920 x 1040 area the height is 884 and the width 497, placed at 711, 78. A narrow area sets
// the width instead: 400 x 1000 would give 478 x 850, so it becomes 400 x 711.
WindowPlace Default(const ScreenArea& area, int display) {
    int height = static_cast<int>(std::lround(static_cast<float>(area.height) * kHeightShare));
    int width = static_cast<int>(std::lround(static_cast<float>(height) * 9.0f / 16.0f));
    if (width > area.width) {
        width = area.width;
        height = width * 16 / 9;
    }
    return Centred(area, std::max(1, width), std::max(1, height), display);
}

// The first display holding the middle wins, and its index replaces the saved one, since displays
// may have been renumbered.
std::optional<WindowPlace> Fit(const WindowPlace& saved, const std::vector<ScreenArea>& displays) {
    const int cx = saved.x + saved.width / 2, cy = saved.y + saved.height / 2;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const ScreenArea& a = displays[i];
        if (!a.Contains(cx, cy)) continue;
        WindowPlace p = saved;
        p.display = static_cast<int>(i);
        // Shrinking comes before clamping: a window wider than the area would put the upper bound
        // of std::clamp below the lower one, which is undefined. With 540 wide at x 1500 on a 1920
        // area, x becomes 1380.
        p.width = std::min(p.width, a.width);
        p.height = std::min(p.height, a.height);
        p.x = std::clamp(p.x, a.x, a.x + a.width - p.width);
        p.y = std::clamp(p.y, a.y, a.y + a.height - p.height);
        return p;
    }
    return std::nullopt;
}

std::optional<WindowPlace> Load() {
    // All six are read before any check, so each bad value gets its own log line. Position and
    // size are required; a missing display or fullscreen value falls back to 0 and windowed.
    const auto x = Read(kX), y = Read(kY), w = Read(kWidth), h = Read(kHeight), d = Read(kDisplay), f = Read(kFullscreen);
    if (!x || !y || !w || !h) return std::nullopt;
    WindowPlace p{*x, *y, *w, *h, d.value_or(0), f.value_or(0) == 1};
    return p;
}

// Clamps to the ranges Read accepts, so an extreme value is not refused at the next launch: a
// width of 0 is kept as 120.
void Save(const WindowPlace& p) {
    PlayerPrefs::SetInt(kX.name, std::clamp(p.x, kX.min, kX.max));
    PlayerPrefs::SetInt(kY.name, std::clamp(p.y, kY.min, kY.max));
    PlayerPrefs::SetInt(kWidth.name, std::clamp(p.width, kWidth.min, kWidth.max));
    PlayerPrefs::SetInt(kHeight.name, std::clamp(p.height, kHeight.min, kHeight.max));
    PlayerPrefs::SetInt(kDisplay.name, std::clamp(p.display, kDisplay.min, kDisplay.max));
    PlayerPrefs::SetInt(kFullscreen.name, p.fullscreen ? 1 : 0);
}

std::vector<ScreenArea> UsableDisplays() {
    std::vector<ScreenArea> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r{};
        // A display that reports neither area still gets an empty entry, which keeps later indexes
        // in step with SDL's; Fit passes over it, as an empty area contains no point.
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) r = SDL_Rect{0, 0, 0, 0};
        out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

}  // namespace engine::window_place
