/*
 * Turns the objects at and under a UI element into a self-contained draw: camera, light and a flat
 * list of meshes with their materials and matrices. Paint asks the painter whether the rectangle
 * shows at all, and only then has Describe walk the hierarchy.
 */
#include "engine/render/UiModel.h"

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"

namespace engine {

UiModelDraw UiModel::Describe(const Rect& rect) const {
    UiModelDraw d;
    d.rect = rect;
    // A scroll view's clip is not known here, so the whole rectangle counts as showing.
    d.clip = rect;
    const float aspect = rect.height > 0 ? rect.width / rect.height : 1.0f;
    const float half = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // Half of size over the tangent of half the angle: 2 metres at 20 degrees gives 1 / 0.176,
    // about 5.7 metres. The near and far planes scale with it, here to about 0.28 and 45.
    const float distance = half > 0 ? size * 0.5f / half : 10.0f;
    const Quaternion turn = Quaternion::Euler(cameraEuler);
    d.cameraPosition = center - turn * Vector3::Forward() * distance;
    const Matrix4x4 view = Matrix4x4::TRS(d.cameraPosition, turn, Vector3::One()).Inverse();
    d.viewProj = Matrix4x4::Perspective(fieldOfView, aspect, distance * 0.05f, distance * 8.0f) * view;
    d.lightDirection = Quaternion::Euler(lightEuler) * Vector3::Forward();
    d.lightColor = lightColor * lightIntensity;
    d.ambient = ambient;
    // Takes the element's own transform out of every part, so where the UI places it does not move
    // the model before the camera.
    const Matrix4x4 toModel = GetTransform().WorldToLocalMatrix();
    std::function<void(const GameObject&)> collect = [&](const GameObject& o) {
        // An inactive object hides its whole subtree.
        if (!o.ActiveSelf()) return;
        const MeshFilter* filter = o.GetComponent<MeshFilter>();
        const MeshRenderer* renderer = o.GetComponent<MeshRenderer>();
        if (filter && filter->mesh && renderer) {
            UiModelDraw::Part part;
            part.mesh = filter->mesh;
            // At least one entry, even for a renderer without materials.
            for (int i = 0; i < std::max(renderer->MaterialCount(), 1); ++i) part.materials.push_back(renderer->SharedMaterial(i));
            part.model = toModel * o.GetTransform().LocalToWorldMatrix();
            d.parts.push_back(std::move(part));
        }
        for (int i = 0; i < o.ChildCount(); ++i) collect(*o.GetChild(i));
    };
    collect(GetGameObject());
    return d;
}

void UiModel::Paint(UiPainter& painter, const UiPlacement& place, const Color&) const {
    auto* models = dynamic_cast<UiModelPainter*>(&painter);
    const Rect rect = place.ScreenRect();
    // A strip of forty products shows two or three: the rest are not gathered at all.
    if (!models || rect.width <= 0 || rect.height <= 0 || !models->ModelVisible(rect)) return;
    models->DrawModel(Describe(rect));
}

}  // namespace engine
