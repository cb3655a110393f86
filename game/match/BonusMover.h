#pragma once
// The side-to-side slide of a bonus pickup. The range is centred on the pitch's middle line
// (x = 0), not on where the pickup was put, so a pickup placed far out slides back into it.
// Each level build draws again whether this level's pickup moves.
#include "engine/core/Core.h"

namespace game {

class BonusMover : public engine::Component {
public:
    engine::Vector2 moveRange{-2.0f, 2.0f};  // limits of the world x
    float moveSpeed = 1.0f;
    bool bNotMove = false;
    bool bChangeSide = false;  // true: moving toward -x
    bool bCanMove = false;
    engine::Vector3 startPos{};

    void OnStart() override;
    void OnUpdate() override;
    // Draws again whether the pickup moves (about one level in eleven).
    void Reactivate();
    static bool DrawCanMove();

    const engine::OperationTable& Operations() const override;
};

}  // namespace game
