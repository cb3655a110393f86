#pragma once
// A slow rise and fall of a pickup's picture. It moves only the object it sits on (the
// picture), never the pickup's trigger, so where a shot collects it stays where the level put it.
#include <cmath>

#include "engine/core/Core.h"

namespace game {

class PickupBob : public engine::Component {
public:
    float height = 0.05f;  // metres either way
    float period = 2.4f;   // seconds for one rise and fall

    void OnStart() override { m_Rest = GetTransform().LocalPosition(); }
    void OnUpdate() override {
        const float phase = engine::Time::TimeSinceLevelLoad() * 2.0f * engine::Mathf::PI / period;
        GetTransform().SetLocalPosition(m_Rest + engine::Vector3{0, std::sin(phase) * height, 0});
    }

private:
    engine::Vector3 m_Rest{};
};

}  // namespace game
