#pragma once
// How a surface looks: a shading model, a colour, textures by property name (each with its
// own offset and scale) and float properties by name. Renderers share materials until a
// renderer's own instance is asked for (MeshRenderer::GetMaterial), so animating one
// renderer's texture offset never changes another's.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Image.h"
#include "engine/core/Math.h"

namespace engine {

enum class Shading {
    Lit,    // directional light, ambient light, shadows
    Unlit,  // colour x texture, as is (sky dome, crowd boards, effects)
};

enum class BlendMode {
    Opaque,
    Cutout,       // opaque, pixels below "_Cutoff" alpha discarded (the net)
    Transparent,  // alpha blended, drawn after opaque surfaces, back to front
    Additive,     // glows and sparks
};

struct TextureSlot {
    ImageRef image;
    Vector2 offset{0, 0};
    Vector2 scale{1, 1};
};

class Material {
public:
    static constexpr std::string_view MainTex = "_MainTex";

    std::string name;
    Shading shading = Shading::Lit;
    BlendMode blend = BlendMode::Opaque;
    Color color = Color::White();
    bool doubleSided = false;
    bool castShadows = true;
    bool receiveShadows = true;
    // Later queues draw later; within the transparent queue, farther objects draw first.
    int renderQueue = 2000;

    Material() = default;
    explicit Material(std::string n, Color c = Color::White(), Shading s = Shading::Lit)
        : name(std::move(n)), shading(s), color(c) {}

    // A separate copy with the same properties (shared images, own offsets).
    std::shared_ptr<Material> Clone() const;

    // Texture properties. Reading a property the material lacks gives zero offset, unit scale
    // and no image.
    void SetTexture(std::string_view property, ImageRef image);
    ImageRef GetTexture(std::string_view property) const;
    void SetTextureOffset(std::string_view property, Vector2 offset);
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureScale(std::string_view property, Vector2 scale);
    Vector2 GetTextureScale(std::string_view property) const;
    bool HasTexture(std::string_view property) const;
    const TextureSlot* Slot(std::string_view property) const;

    ImageRef MainTexture() const { return GetTexture(MainTex); }
    void SetMainTexture(ImageRef image) { SetTexture(MainTex, std::move(image)); }
    Vector2 MainTextureOffset() const { return GetTextureOffset(MainTex); }
    void SetMainTextureOffset(Vector2 o) { SetTextureOffset(MainTex, o); }
    Vector2 MainTextureScale() const { return GetTextureScale(MainTex); }
    void SetMainTextureScale(Vector2 s) { SetTextureScale(MainTex, s); }

    // Float properties. "_Glossiness" (0..1) is the highlight of lit surfaces, "_Cutoff" the
    // alpha threshold of cutout surfaces; other names are kept for the game's own use.
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property, float fallback = 0.0f) const;
    bool HasFloat(std::string_view property) const;

    bool IsTransparent() const { return blend == BlendMode::Transparent || blend == BlendMode::Additive; }

private:
    std::map<std::string, TextureSlot, std::less<>> textures_;
    std::map<std::string, float, std::less<>> floats_;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace engine
