#pragma once
// Holds its object at one world position whatever its parent does (a label or marker that must
// stay on its spot while what carries it moves on).
#include "engine/core/Core.h"

namespace game {

class GuiTextStatic : public engine::Component {
public:
    engine::Vector3 startPos{};

    void OnCreate() override { startPos = GetTransform().Position(); }
    void OnUpdate() override { GetTransform().SetPosition(startPos); }

    void SetPosition(const engine::Vector3& pos) {
        startPos = pos;
        GetTransform().SetPosition(pos);
    }
    void SetLocalPosition(const engine::Vector3& localPos) {
        GetTransform().SetLocalPosition(localPos);
        startPos = GetTransform().Position();
    }
};

}  // namespace game
