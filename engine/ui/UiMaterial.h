#pragma once
// How a UI image is drawn beyond its sprite and colour: an effect the painter knows by kind,
// driven by float properties that game code animates (a shine's "_TimeController", its
// progress from 0 to 1). Each image that animates one holds its own material, so two shining
// buttons sweep on their own clocks.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

enum class UiEffect {
    None,
    // A bright slanted band across the image's own pixels; "_TimeController" 0 shows no band,
    // 0 to 1 moves it from the left edge past the right one.
    Shine,
};

class UiMaterial {
public:
    static constexpr std::string_view TimeController = "_TimeController";

    std::string name;
    UiEffect effect = UiEffect::None;
    Color shineColor{1.0f, 1.0f, 0.92f, 0.75f};
    float shineWidth = 0.16f;  // half-width of the band, in widths of the image

    UiMaterial() = default;
    UiMaterial(std::string n, UiEffect e) : name(std::move(n)), effect(e) {}

    // Header-only: the renderer's painter reads materials without linking the UI toolkit.
    void SetFloat(std::string_view property, float value) {
        auto it = floats_.find(property);
        if (it == floats_.end())
            floats_.emplace(std::string(property), value);
        else
            it->second = value;
    }
    float GetFloat(std::string_view property, float fallback = 0.0f) const {
        auto it = floats_.find(property);
        return it == floats_.end() ? fallback : it->second;
    }
    bool HasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }

private:
    std::map<std::string, float, std::less<>> floats_;
};

using UiMaterialRef = std::shared_ptr<UiMaterial>;

}  // namespace engine
