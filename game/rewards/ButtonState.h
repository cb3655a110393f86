#pragma once
// The state of a reward panel's buttons: whether one can be pressed and whether it pulses for
// attention.
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/rewards/AttentionPulse.h"

namespace game {

inline void SetClickable(engine::GameObject* o, bool clickable) {
    if (engine::Button* b = o ? o->GetComponent<engine::Button>() : nullptr) b->interactable = clickable;
}

inline void SetPulse(engine::GameObject* o, bool playing) {
    if (AttentionPulse* p = o ? o->GetComponent<AttentionPulse>() : nullptr) p->playing = playing;
}

}  // namespace game
