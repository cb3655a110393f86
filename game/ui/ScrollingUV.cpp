/*
 * Scrolls a texture by adding rate times frame time to an offset in each late update. It also
 * holds the renderer and material checks that both scrolling boards go through before they touch a
 * texture.
 */
#include "game/ui/ScrollingUV.h"

namespace game {

using namespace engine;

Material* BoardMaterial(MeshRenderer* renderer, std::int32_t index, const char* who, const Component& self,
                        bool& reported) {
    if (!renderer) {
        // The flag belongs to the caller and covers both faults, so one board logs whichever it
        // meets first.
        if (!reported) Log::Warning(std::string(who) + " on '" + self.Name() + "': no renderer on the object; it stays still");
        reported = true;
        return nullptr;
    }
    if (index < 0 || index >= renderer->MaterialCount() || !renderer->SharedMaterial(index)) {
        if (!reported)
            Log::Warning(std::string(who) + " on '" + self.Name() + "': no material " + std::to_string(index) +
                         " (the renderer has " + std::to_string(renderer->MaterialCount()) + "); it stays still");
        reported = true;
        return nullptr;
    }
    return renderer->GetMaterial(index);
}

void ScrollingUV::OnCreate() {
    m_Renderer = GetGameObject().GetComponent<MeshRenderer>();
}

void ScrollingUV::OnLateUpdate() {
    Material* material = BoardMaterial(m_Renderer.Get(), materialIndex, "ScrollingUV", *this, m_Reported);
    if (!material) return;
    // At a rate of 1 and frames of 0.02 s the offset grows by 0.02, a whole texture width in 50
    // frames.
    uvOffset = uvOffset + uvAnimationRate * Time::DeltaTime();
    material->SetTextureOffset(textureName, uvOffset);
}

}  // namespace game
