#pragma once
// The match's way to the sound slots: through the one sound controller, silent when there is
// none (a stadium started without the menu and without its own controller).
#include "game/ui/SoundController.h"

namespace game {

using SoundSlot = engine::Handle<SoundProperties> SoundController::*;

inline SoundProperties* GetSoundSlot(SoundSlot slot) {
    SoundController* sound = SoundController::instance.Get();
    return sound ? (sound->*slot).Get() : nullptr;
}

inline void PlaySoundSlot(SoundSlot slot) {
    if (SoundProperties* s = GetSoundSlot(slot)) s->PlayThis();
}

}  // namespace game
