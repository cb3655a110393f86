/*
 * Shows the profile held by InventoryController on the shop's labels: one item's state or price,
 * with a coin object active only beside a price, and the player's coin count. Each refresh reads
 * the current values and touches the scene only where something differs, so calling it again
 * without a change does nothing.
 */
#include "game/profile/ShopLabels.h"

#include <string>
#include <vector>

#include "game/profile/InventoryController.h"

namespace game {

using namespace engine;

void ShopProductLabel::Refresh() {
    Text* text = m_Text.Get();
    if (!text) return;
    const PlayerData* data = InventoryController::m_PlayerData ? &*InventoryController::m_PlayerData : nullptr;
    // Any kind other than Ball and Obstacle reads the stadium list.
    const std::vector<Item>* items = !data                                ? nullptr
                                     : m_Kind == ShopProdType::Ball     ? &data->m_Balls
                                     : m_Kind == ShopProdType::Obstacle ? &data->m_Obstacles
                                                                        : &data->m_Stadiums;
    const bool known = items && m_Index >= 0 && m_Index < static_cast<std::int32_t>(items->size());
    // Without a loaded profile or a valid index a default item stands in; `known` then keeps its
    // zero price from being shown.
    const Item item = known ? (*items)[static_cast<std::size_t>(m_Index)] : Item{};
    const bool price = known && !item.m_IsPurchased;
    // Being in use counts only for an owned item: one marked in use but not purchased shows its
    // price.
    const std::string wanted = !known ? "" : item.m_IsEquiped && item.m_IsPurchased ? "IN USE"
                                         : item.m_IsPurchased                      ? "OWNED"
                                                                                    : std::to_string(item.m_Price);
    if (text->text != wanted) text->text = wanted;
    if (GameObject* coin = m_Coin.Get(); coin && coin->ActiveSelf() != price) coin->SetActive(price);
}

void ShopCoinsLabel::Refresh() {
    if (Text* text = m_Text.Get()) {
        // Uses the working count, not the record's m_Coins, which lags behind until the next save.
        std::string wanted = std::to_string(InventoryController::m_ObsCoins);
        if (text->text != wanted) text->text = std::move(wanted);
    }
}

}  // namespace game
