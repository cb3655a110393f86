#pragma once
// Lays a full-screen panel out for the shape of the window, again whenever it changes (a
// resize re-lays it before the next frame is drawn). A portrait canvas shorter than the panel
// was drawn for (a 2:3 or a square window) gets the panel shrunk to fit whole, as the reference
// screen would show it; a landscape one (wider than `landscapeRatio`) moves the listed
// elements to their landscape places, beside each other instead of stacked, at full size (a
// panel without landscape places sets a landscape ratio no window reaches, and is shrunk).
#include <vector>

#include "engine/core/Core.h"

namespace game {

class ScreenShapeLayout : public engine::Component {
public:
    struct Place {
        engine::Handle<engine::GameObject> element;
        engine::Vector2 portrait;   // anchored positions
        engine::Vector2 landscape;
    };
    // The canvas height, in canvas units, the portrait layout needs.
    float minHeight = 1137.0f;
    // Canvas width over height from which the landscape places are used.
    float landscapeRatio = 1.3f;
    std::vector<Place> places;

    void OnStart() override { Apply(); }
    void OnUpdate() override { Apply(); }

    bool Landscape() const { return landscape_; }
    // Lays the panel out for the canvas as it is now (at once; nothing when nothing changed).
    void Apply();

private:
    engine::Vector2 laidOutFor_{-1, -1};
    bool landscape_ = false;
};

}  // namespace game
