#pragma once
// How the shop's strips feel, read from data/shop.json: the glide to a product, when a released
// strip may snap, how long a still wheel ends a wheel scroll, how small the products beside the
// one at rest are drawn, how fast a flung strip slows, and the bounds of each shop ball's spin.
// A value the file gets wrong keeps the built-in one, with a warning.
#include <filesystem>

#include "engine/core/Math.h"

namespace scenes {

struct ShopTuning {
    float glideSeconds = 0.25f;          // 0.02 to 2
    float minVelocityForSnap = 150.0f;   // canvas units a second, 0 to 10000
    float scrollTimeOut = 0.5f;          // seconds, 0.05 to 5
    float unfocusedScale = 0.8f;         // 0.3 to 1
    float decelerationRate = 0.135f;     // speed left after a second, 0.001 to 0.99
    engine::Vector3 ballSpin{15, 30, 45};  // degrees a second about x, y, z; each 0 to 360

    // The built-in values overridden by the file; a missing or broken file is a log line.
    static ShopTuning Load(const std::filesystem::path& file);
    // shop.json of the game's data folder.
    static std::filesystem::path DefaultFile();
};

}  // namespace scenes
