#pragma once
// A 3D model shown inside a UI rectangle, lit and shaded as the world draws it: every mesh
// filter and mesh renderer at and under the object, placed relative to it, seen by a camera
// that looks at `center` (along +z, turned by `cameraEuler`) and frames `size` metres in the
// rectangle's height there, under a sun of its own. A scroll view's clip applies. Painters that cannot draw models (headless,
// tests) skip it.
//
// The mesh renderers under it belong to the model, not to the world: keep them switched off
// (SetEnabled(false)) so the world's passes leave them alone; the model draws them anyway.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct UiModelDraw {
    struct Part {
        MeshRef mesh;
        std::vector<const Material*> materials;  // by submesh
        Matrix4x4 model;                         // model space to the camera's world
    };
    Rect rect;   // window pixels
    Rect clip;   // window pixels; the part of rect that shows
    Matrix4x4 viewProj;
    Vector3 cameraPosition;
    Vector3 lightDirection;
    Color lightColor;
    Color ambient;
    std::vector<Part> parts;
};

// A painter that can draw models (the GL painter).
class UiModelPainter {
public:
    virtual ~UiModelPainter() = default;
    // False when nothing of a rectangle would show (clipped away): the model is not gathered.
    virtual bool ModelVisible(const Rect& rect) const = 0;
    virtual void DrawModel(UiModelDraw draw) = 0;
};

class UiModel : public Graphic {
public:
    Vector3 center{0, 0, 0};
    float size = 2.0f;          // metres that fill the rectangle's height
    float fieldOfView = 20.0f;  // degrees
    Vector3 cameraEuler{0, 0, 0};  // x > 0 looks down on the model
    // The day stadium's sun and ambient light, so a product looks as it does in a match.
    Vector3 lightEuler{50, -35, 0};
    Color lightColor{1.0f, 0.96f, 0.88f, 1.0f};
    float lightIntensity = 1.0f;
    Color ambient{0.45f, 0.48f, 0.55f, 1.0f};

    // The draw for a rectangle of window pixels (clip aside): what Paint hands the painter.
    UiModelDraw Describe(const Rect& rect) const;
    void Paint(UiPainter& painter, const UiPlacement& place, const Color& tinted) const override;
};

}  // namespace engine
