#pragma once
// Scrolls one texture of its object's renderer at a steady rate (advertising boards). The
// offset grows without wrapping: the texture repeats.
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Renderer.h"

namespace game {

class ScrollingUV : public engine::Component {
public:
    std::int32_t materialIndex = 0;
    engine::Vector2 uvAnimationRate{1.0f, 0.0f};
    std::string textureName = "_MainTex";
    engine::Vector2 uvOffset{0.0f, 0.0f};
    engine::Handle<engine::MeshRenderer> m_Renderer;

    void OnCreate() override;
    void OnLateUpdate() override;

private:
    // A board built without its renderer or with too few materials is a scene fault: said
    // once, then the board stands still rather than filling the log every frame.
    bool m_Reported = false;
};

// The material `index` of `renderer` as its own instance, or null; logs the reason once
// through `reported`. Shared by the two scrolling boards.
engine::Material* BoardMaterial(engine::MeshRenderer* renderer, std::int32_t index, const char* who,
                                const engine::Component& self, bool& reported);

}  // namespace game
