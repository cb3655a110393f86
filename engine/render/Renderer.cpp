/*
 * Gives a mesh renderer its own copies of shared materials on demand, and enters renderers, lights
 * and blob shadows in the current engine's lists while they are enabled. A slot of sharedMaterials
 * holds either the assigned material or its clone, and instanced_ records which, so code that
 * changes one must keep the other in step.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

Material* MeshRenderer::GetMaterial(int index) {
    if (index < 0 || index >= MaterialCount() || !sharedMaterials[static_cast<std::size_t>(index)]) {
        Log::Error("MeshRenderer on '" + Name() + "' has no material " + std::to_string(index));
        return nullptr;
    }
    // The flags can lag behind the slots, because sharedMaterials is public and may grow without
    // them; added flags start false and the old ones keep their value.
    instanced_.resize(sharedMaterials.size(), false);
    auto i = static_cast<std::size_t>(index);
    if (!instanced_[i]) {
        // The clone takes the slot's place, and the flag stops the next call from cloning the
        // clone.
        sharedMaterials[i] = sharedMaterials[i]->Clone();
        instanced_[i] = true;
    }
    return sharedMaterials[i].get();
}

std::vector<Material*> MeshRenderer::Materials() {
    std::vector<Material*> out;
    // Null slots are left out, so positions in the result can differ from material indexes: slots
    // {a, null, b} give two entries.
    for (int i = 0; i < MaterialCount(); ++i)
        if (sharedMaterials[static_cast<std::size_t>(i)]) out.push_back(GetMaterial(i));
    return out;
}

void MeshRenderer::SetSharedMaterial(MaterialRef m, int index) {
    if (index < 0) return;
    auto i = static_cast<std::size_t>(index);
    // Assigning index 3 to an empty list leaves slots 0 to 2 null.
    if (i >= sharedMaterials.size()) sharedMaterials.resize(i + 1);
    sharedMaterials[i] = std::move(m);
    // A slot past the flags has never been instanced; GetMaterial grows them when it must.
    if (i < instanced_.size()) instanced_[i] = false;
}

const Material* MeshRenderer::SharedMaterial(int index) const {
    if (index < 0 || index >= MaterialCount()) return nullptr;
    return sharedMaterials[static_cast<std::size_t>(index)].get();
}

bool MeshRenderer::IsInstanced(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < instanced_.size() && instanced_[static_cast<std::size_t>(index)];
}

Vector3 Light::Direction() const { return GetTransform().Forward(); }

RenderSettings& RenderSettings::Current() {
    static RenderSettings settings;
    return settings;
}

// The render system draws what has joined its engine's lists.
void MeshRenderer::OnEnable() { Engine::Current().Join(*this); }
void MeshRenderer::OnDisable() { Engine::Current().Leave(*this); }
void Light::OnEnable() { Engine::Current().Join(*this); }
void Light::OnDisable() { Engine::Current().Leave(*this); }
void BlobShadow::OnEnable() { Engine::Current().Join(*this); }
void BlobShadow::OnDisable() { Engine::Current().Leave(*this); }

}  // namespace engine
