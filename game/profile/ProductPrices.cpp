/*
 * Passes the scene's prices to the inventory before loading the profile, skips both once loaded,
 * and destroys its object regardless.
 */
#include "game/profile/ProductPrices.h"

#include "game/profile/InventoryController.h"

namespace game {

void ProductPrices::OnCreate() {
    if (!InventoryController::m_IsInventoryLoaded) {
        InventoryController::SetPrices(m_BallsPrice, m_StadiumsPrice, m_ObstaclesPrices);
        InventoryController::Load();
    }
    engine::GameObject::Destroy(&GetGameObject());
}

}  // namespace game
