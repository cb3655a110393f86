#pragma once
// The back net drawn where its cloth is: each frame the cloth moved, its mesh's nodes take the
// particles' offsets from rest, so a ball in the net bulges the cords it hits. The mesh is a
// grid with one node per particle (Mesh::Grid with columns - 1 by rows - 1 cells); the cloth
// may hang a little in front of the drawn net, so offsets, not places, are copied.
#include "engine/core/Core.h"
#include "engine/physics/Cloth.h"

namespace game {

class NetShape : public engine::Component {
public:
    engine::Handle<engine::Cloth> cloth;

    void OnLateUpdate() override;

private:
    std::vector<engine::Vector3> rest_;  // the mesh's nodes at rest, kept from the first copy
    bool bent_ = false;                  // nodes away from rest last frame
};

}  // namespace game
