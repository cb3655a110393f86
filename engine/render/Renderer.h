#pragma once
// The components that put meshes on screen: the mesh holder, the mesh renderer, the
// directional light, and the scene-wide lighting settings (ambient light, sky).
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// Holds the mesh its object's renderer draws.
class MeshFilter : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(MeshRef m) : mesh(std::move(m)) {}
    MeshRef mesh;
    std::string TypeName() const override { return "MeshFilter"; }
};

// Draws the object's MeshFilter mesh, submesh i with material i. Switching the component off
// hides it.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MaterialRef m) { sharedMaterials.push_back(std::move(m)); }
    explicit MeshRenderer(const std::vector<MaterialRef>& ms) : sharedMaterials(ms.begin(), ms.end()) {}

    // Materials as assigned, possibly shared with other renderers; in a pooled vector, as a
    // level build makes many renderers.
    using MaterialList = std::vector<MaterialRef, detail::PoolAllocator<MaterialRef>>;
    MaterialList sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    // This renderer's own copy of material i, made on first request; later requests give the
    // same copy. nullptr, with a log line, when there is no such material.
    Material* GetMaterial(int index = 0);
    // Every material as this renderer's own copy.
    std::vector<Material*> Materials();
    int MaterialCount() const { return static_cast<int>(sharedMaterials.size()); }
    void SetSharedMaterial(MaterialRef m, int index = 0);
    const Material* SharedMaterial(int index = 0) const;
    // True once GetMaterial has made a copy of entry i.
    bool IsInstanced(int index) const;

    std::string TypeName() const override { return "MeshRenderer"; }
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<bool> instanced_;
};

// The scene's sun. The renderer uses the first active one it finds.
class Light : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.6f;  // 0: no darkening, 1: shadowed areas get only ambient light
    float shadowDistance = 40.0f; // metres in front of the camera that receive shadows
    // The light shines along the object's forward axis.
    Vector3 Direction() const;
    std::string TypeName() const override { return "Light"; }
    void OnEnable() override;
    void OnDisable() override;
};

// A soft dark patch on the ground under its object, drawn where the renderer casts no shadow
// map (software GL): what a figure, the keeper or the ball would throw, without the map's pass
// over every caster. The object is taken as an upright post from `base` to `base + height` on
// its own up axis, `radius` thick (all in its own units, so its scale carries them); the patch
// is where the sun puts that post's shadow on the ground plane, softer and fainter the higher
// the object is above it. With a `width` the post is a wall that wide along its own x axis (a
// stand), and the patch the wall's shadow, square-edged. Drawn only while the object's mesh
// renderer (if it has one) is on.
class BlobShadow : public Component {
public:
    float radius = 0.3f;
    float base = 0.0f;
    float height = 0.0f;
    float width = 0.0f;
    float opacity = 0.7f;     // of the patch's middle, times the sun's shadow strength
    float groundHeight = 0.0f; // world height of the ground it falls on
    std::string TypeName() const override { return "BlobShadow"; }
    void OnEnable() override;
    void OnDisable() override;
};

// Scene-wide look; the scene builder sets it, a scene load resets it.
struct RenderSettings {
    Color ambientLight{0.45f, 0.48f, 0.55f, 1.0f};
    // A vertical gradient behind everything, unless a sky image is given, which is wrapped
    // around the view (u along the horizon, v from straight down to straight up).
    Color skyTop = Color::Hex(0x3C7FD1);
    Color skyHorizon = Color::Hex(0xBFDDF5);
    Color skyBottom = Color::Hex(0x6C8A5A);
    ImageRef skyImage;
    bool drawSky = true;  // false: clear to the main camera's background colour
    // Distance haze: 1 - exp(-density x metres) of the fog colour; 0 turns it off.
    float fogDensity = 0.0f;
    Color fogColor = Color::Hex(0xBFDDF5);

    static RenderSettings& Current();
    static void Reset() { Current() = RenderSettings{}; }
};

}  // namespace engine
