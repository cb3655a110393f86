#pragma once
// The advertising feature's scene setup: the template the menu creates AdsManager from, the
// coins panel of the main menu, and the house-ad cards the desktop ad service shows on the
// overlay (installed once per process).
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {
class MenuController;
}

namespace scenes {

const engine::TemplateRef& AdsManagerTemplate();
// The coins panel over the main menu's canvas, hidden until the menu opens it.
void BuildCoinsPanel(engine::GameObject& canvas, game::MenuController& menu);
// The cards and the banner strip of the desktop's house ads, for the whole process.
void InstallAdPresenter();

}  // namespace scenes
