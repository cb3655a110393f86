#pragma once
// A wall player stepping sideways along its own right axis, up to `moveRange` from where it
// started and back. A figure knocked over by the ball stops it until the figure stands again.
#include "engine/core/Core.h"

namespace game {

class Footballer : public engine::Component {
public:
    float moveRange = 2.0f;  // largest distance from the start position
    float moveSpeed = 1.0f;
    bool bChangeSide = false;  // true: moving along its right axis
    engine::Handle<engine::GameObject> m_Child;  // the figure standing on this point
    engine::Vector3 startPos{};

    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace game
