#include "game/actors/NetShape.h"

#include "engine/render/Renderer.h"

namespace game {

using namespace engine;

void NetShape::OnLateUpdate() {
    // Only ever seen: a run that draws no frames leaves its cloth at rest and the mesh with it,
    // and a copy of every node each frame would cost a headless match more than its physics.
    if (const Engine* engine = Engine::CurrentOrNull(); engine && !engine->drawsFrames) return;
    MeshFilter* filter = GetGameObject().GetComponent<MeshFilter>();
    Mesh* mesh = filter ? filter->mesh.get() : nullptr;
    if (!mesh) return;
    if (rest_.empty()) rest_ = mesh->vertices;
    const Cloth* net = cloth.Get();
    const bool live = net && net->IsEnabled() && net->GetGameObject().ActiveInHierarchy() &&
                      net->ParticleCount() == static_cast<int>(rest_.size()) && !net->IsSleeping();
    if (!live) {
        // A net gone to sleep has settled back at rest: draw it there once, then leave it.
        if (bent_) {
            mesh->vertices = rest_;
            mesh->MarkChanged();
            bent_ = false;
        }
        return;
    }
    const Transform& self = GetGameObject().GetTransform();
    const Transform& frame = net->GetGameObject().GetTransform();
    const std::vector<Vector3>& world = net->WorldPositions();
    const int rows = net->rows, columns = net->columns;
    // Grid nodes run row by row from the bottom-left; the cloth's row 0 is its top.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int particle = net->Index(rows - 1 - y, x);
            const Vector3 restWorld = frame.TransformPoint(net->RestLocalPosition(rows - 1 - y, x));
            const Vector3 offset = self.InverseTransformPoint(world[particle]) - self.InverseTransformPoint(restWorld);
            const std::size_t node = static_cast<std::size_t>(y * columns + x);
            mesh->vertices[node] = rest_[node] + offset;
        }
    mesh->MarkChanged();
    bent_ = true;
}

}  // namespace game
