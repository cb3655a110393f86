/*
 * Keeps a material's textures and float values in two maps keyed by property name. The texture
 * setters share one slot per property, made with default offset and scale when the name is new, so
 * image, offset and scale can be set in any order. The texture getters go through Slot and fall
 * back to neutral values, so reading adds no entry.
 */
#include "engine/render/Material.h"

namespace engine {

std::shared_ptr<Material> Material::Clone() const {
    // The copy constructor duplicates both maps, so changing the copy's offsets or floats leaves
    // this material alone.
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

void Material::SetTexture(std::string_view property, ImageRef image) {
    auto it = textures_.find(property);
    if (it == textures_.end()) it = textures_.emplace(std::string(property), TextureSlot{}).first;
    it->second.image = std::move(image);
}

ImageRef Material::GetTexture(std::string_view property) const {
    const TextureSlot* s = Slot(property);
    return s ? s->image : nullptr;
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    auto it = textures_.find(property);
    // A slot made here has no image, so HasTexture stays false while the offset waits for
    // SetTexture.
    if (it == textures_.end()) it = textures_.emplace(std::string(property), TextureSlot{}).first;
    it->second.offset = offset;
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    const TextureSlot* s = Slot(property);
    return s ? s->offset : Vector2{0, 0};
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
    auto it = textures_.find(property);
    if (it == textures_.end()) it = textures_.emplace(std::string(property), TextureSlot{}).first;
    it->second.scale = scale;
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    const TextureSlot* s = Slot(property);
    return s ? s->scale : Vector2{1, 1};
}

bool Material::HasTexture(std::string_view property) const {
    const TextureSlot* s = Slot(property);
    return s && s->image;
}

// The pointer leads into the map itself; std::map nodes stay put, so adding other properties does
// not invalidate it.
const TextureSlot* Material::Slot(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : &it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    auto it = floats_.find(property);
    if (it == floats_.end()) floats_.emplace(std::string(property), value);
    else it->second = value;
}

float Material::GetFloat(std::string_view property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

bool Material::HasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }

}  // namespace engine
