#pragma once
// The frame time and rate in the top-left corner (the --fps flag), smoothed over about ten
// frames. Until a frame has been timed it shows 0 rather than dividing by nothing.
#include <string>

#include "engine/core/Core.h"

namespace game {

class FPS : public engine::Component {
public:
    float deltaTime = 0.0f;

    void OnUpdate() override;
    void OnGUI() override;

    // "16.7 ms (60 fps)".
    static std::string Label(float smoothedDelta);
    // (h x 2) / 100 in whole pixels.
    static int FontSize(int screenHeight) { return (screenHeight * 2) / 100; }
};

}  // namespace game
