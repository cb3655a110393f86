#pragma once
// The sound controller as the scenes build it: one long-lived object with a child per sound
// slot, each wired to its synthesised clips and given its volume, pitch and repeat ranges.
#include "engine/core/Template.h"

namespace engine {
class GameObject;
}

namespace scenes {

// The template the main menu copies when no controller exists yet. Its clips are made once,
// on the first call, and shared by every copy.
const engine::TemplateRef& SoundControllerTemplate();

// The process's sound controller object: the existing one, or a fresh copy of the template
// (which keeps itself across scene loads).
engine::GameObject* CreateSoundController();

}  // namespace scenes
