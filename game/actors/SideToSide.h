#pragma once
// The back-and-forth of the goalkeeper and the moving pickups: along world x between
// startPos.x + range.x and startPos.x + range.y, turning at each end.
#include "engine/core/Core.h"

namespace game {

inline void SlideSideToSide(engine::Transform& t, const engine::Vector3& startPos, const engine::Vector2& range,
                            float speed, bool& changeSide) {
    engine::Vector3 p = t.Position();
    const float step = speed * engine::Time::DeltaTime();
    if (changeSide) {
        p.x -= step;
        if (p.x <= startPos.x + range.x) changeSide = false;
    } else {
        p.x += step;
        if (p.x >= startPos.x + range.y) changeSide = true;
    }
    t.SetPosition(p);
}

}  // namespace game
