#pragma once
// The side-to-side motion of a bonus pickup. Only the switch each level build draws is here so
// far; the motion comes with the moving actors.
#include "engine/core/Core.h"

namespace game {

class BonusMover : public engine::Component {
public:
    bool bCanMove = false;
};

}  // namespace game
