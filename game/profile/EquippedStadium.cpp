/*
 * Turns the equipped stadium's index into its scene number: index 0 gives scene 1, and -1 gives
 * scene 1 with a warning.
 */
#include "game/profile/EquippedStadium.h"

#include "engine/core/Core.h"
#include "game/profile/InventoryController.h"

namespace game {

using namespace engine;

int EquippedStadiumScene() {
    const std::int32_t stadium = InventoryController::GetCurrentItem(ShopProdType::Stadium);
    if (stadium < 0) {
        Log::Warning("Menu: no stadium is in use in the profile; playing the first one");
        return 1;
    }
    return stadium + 1;
}

}  // namespace game
