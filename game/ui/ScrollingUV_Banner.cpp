/*
 * Moves a board's texture from one rest position to the next. After the starting delay,
 * OnLateUpdate glides towards nextOffset; on arrival it starts ResetInterval, which waits and then
 * moves the target on. waitingForReset keeps later frames of the same rest from starting a second
 * wait.
 */
#include "game/ui/ScrollingUV_Banner.h"

#include <limits>

#include "game/ui/ScrollingUV.h"

namespace game {

using namespace engine;

Material* ScrollingUV_Banner::BannerMaterial() {
    return BoardMaterial(m_Renderer.Get(), materialIndex, "ScrollingUV_Banner", *this, m_Reported);
}

void ScrollingUV_Banner::OnCreate() {
    m_Renderer = GetGameObject().GetComponent<MeshRenderer>();
    if (Material* material = BannerMaterial()) {
        const Vector2 o = material->GetTextureOffset(textureName);
        nextOffset = {o.x + offset, o.y};
    }
    StartRoutine(EnableScroll());
}

Routine ScrollingUV_Banner::EnableScroll() {
    co_await WaitForSecondsRealtime{delay};
    enableScroll = true;
}

void ScrollingUV_Banner::OnLateUpdate() {
    if (!enableScroll) return;
    Material* material = BannerMaterial();
    if (!material) return;
    const Vector2 c = material->GetTextureOffset(textureName);
    const float d = Vector2::Distance(c, nextOffset);
    // A zero distance takes the other branch, so the division below never divides by zero.
    if (d > std::numeric_limits<float>::denorm_min()) {
        // One texture unit per second, landing on the target exactly.
        const float t = Mathf::Clamp01(Time::DeltaTime() / d);
        // With 0.25 to go and a 0.02 s frame, t is 0.08 and the step 0.02. Once t reaches 1 the
        // target itself is written, so the arrival test can succeed.
        material->SetTextureOffset(textureName, t >= 1.0f ? nextOffset : c + (nextOffset - c) * t);
    } else {
        material->SetTextureOffset(textureName, nextOffset);
        if (!waitingForReset) StartRoutine(ResetInterval());
    }
}

Routine ScrollingUV_Banner::ResetInterval() {
    waitingForReset = true;
    co_await WaitForSecondsRealtime{interval};
    waitingForReset = false;
    if (Material* material = BannerMaterial()) {
        material->SetTextureOffset(textureName, nextOffset);
        const Vector2 o = material->GetTextureOffset(textureName);
        nextOffset = {o.x + offset, o.y};
    }
}

}  // namespace game
