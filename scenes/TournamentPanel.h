#pragma once
// The tournament platform's match-end panel of a stadium (GameOverControllerDUV), built into
// the stadium's canvas above the ordinary match-end panel.
#include "engine/core/Core.h"

namespace scenes {

void BuildDUVGameOver(engine::GameObject& canvasObject);

}  // namespace scenes
