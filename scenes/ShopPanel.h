#pragma once
// The main menu's shop panel: three strips (balls, stadiums, guards) of products drawn as in
// a match, the section tabs, the buy / equip / in-use buttons and the loading indicator.
namespace engine {
class GameObject;
}
namespace game {
class MenuController;
}

namespace scenes {

// Builds the shop under the menu's canvas and hands it to the menu; the panel starts hidden.
void BuildShopPanel(engine::GameObject& canvas, game::MenuController& menu);

}  // namespace scenes
