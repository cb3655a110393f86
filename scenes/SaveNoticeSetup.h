#pragma once
// The "progress could not be saved" strip (game/ui/SaveNotice.h), built into every scene.
#include "engine/core/Core.h"

namespace scenes {

// Builds it in the scene being set up: a holder that watches, over a canvas drawn above the
// scene's own, shown only while saves fail.
engine::GameObject& BuildSaveNotice();

}  // namespace scenes
