#pragma once
// A banner board that shows one panel of its texture at a time: it rests, glides one panel
// (`offset`) to the side at one texture width per second, rests `interval` seconds, and so on.
// The rests are in real time, so a paused match still turns its banners.
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Renderer.h"

namespace game {

class ScrollingUV_Banner : public engine::Component {
public:
    std::int32_t materialIndex = 0;
    float interval = 5.0f;
    float delay = 5.0f;
    float offset = 0.25f;
    std::string textureName = "_MainTex";
    engine::Vector2 nextOffset{0.0f, 0.0f};
    engine::Handle<engine::MeshRenderer> m_Renderer;
    bool waitingForReset = false;
    bool enableScroll = false;

    void OnCreate() override;
    void OnLateUpdate() override;

private:
    engine::Routine EnableScroll();
    engine::Routine ResetInterval();
    engine::Material* BannerMaterial();
    bool m_Reported = false;
};

}  // namespace game
