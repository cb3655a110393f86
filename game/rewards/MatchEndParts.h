#pragma once
// What the two match-end panels (the ordinary one and the tournament platform's) share: the
// match's score and the state of their buttons.
#include <cstdint>

#include "game/match/GameLogic.h"
#include "game/rewards/ButtonState.h"

namespace game::matchend {

// The running match's score; 0 without a match.
inline std::int32_t MatchScore() {
    GameLogic* logic = GameLogic::instance.Get();
    return logic ? logic->Score : 0;
}

}  // namespace game::matchend
