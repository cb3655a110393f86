#pragma once
// The stadium's murmur answers the play: between shots it is the ambience slot at its own
// volume; as a kicked ball flies toward the goal it swells with the ball's progress, peaks at
// a goal and settles back. It only sets the volume of the ambience slot (the sound controller's
// `m_InGame`) and leaves it alone while the sound is switched off, so the slots' rules hold.
#include "engine/core/Core.h"

namespace game {

class CrowdSwell : public engine::Component {
public:
    float swell = 1.5f;  // at its height the murmur is this much louder again

    void OnUpdate() override;
    float Excitement() const { return excitement_; }

private:
    float excitement_ = 0.0f;  // 0 murmur .. 1 at the goal
    float startZ_ = 0.0f;      // where the ball in flight was kicked from
    const void* ball_ = nullptr;
};

}  // namespace game
