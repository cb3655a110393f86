#pragma once
// Scene 0, the main menu.
#include "engine/core/Scene.h"

namespace scenes {

void BuildMainMenu(engine::Scene& scene);
// The price lists of data/prices.json handed to the profile, once per process.
void AddProfileLoader();

}  // namespace scenes
