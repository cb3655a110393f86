#pragma once
// What the two match-end panels (the ordinary one and the tournament platform's) share: the
// match's score and the state of their buttons.
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/match/GameLogic.h"
#include "game/rewards/AttentionPulse.h"

namespace game::matchend {

// The running match's score; 0 without a match.
inline std::int32_t MatchScore() {
    GameLogic* logic = GameLogic::instance.Get();
    return logic ? logic->Score : 0;
}

inline void SetClickable(engine::GameObject* o, bool clickable) {
    if (engine::Button* b = o ? o->GetComponent<engine::Button>() : nullptr) b->interactable = clickable;
}

inline void SetPulse(engine::GameObject* o, bool playing) {
    if (AttentionPulse* p = o ? o->GetComponent<AttentionPulse>() : nullptr) p->playing = playing;
}

}  // namespace game::matchend
