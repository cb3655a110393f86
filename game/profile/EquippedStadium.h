#pragma once
// The stadium scene the player has equipped: the menu starts it, a restart plays it again.

namespace game {

// The scene of the equipped stadium (stadium i is scene i + 1). A record with no stadium in
// use would send every game type back to the menu; it plays the first stadium instead.
int EquippedStadiumScene();

}  // namespace game
