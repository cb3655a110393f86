/*
 * Each label compares the profile's current state with what it last wrote and touches the UI only
 * on a difference, so a purchase or equip needs no call to it.
 */
#include "game/ui/ShopLabels.h"

#include <string>
#include <vector>

#include "game/profile/InventoryController.h"
#include "game/ui/ShopController.h"
#include "game/util/Strings.h"

namespace game {

using namespace engine;

void ShopProductLabel::Refresh() {
    Text* text = m_Text.Get();
    if (!text) return;
    const std::vector<Item>* items = ShopController::ListOf(m_Kind);
    // A null list or an index outside it gives blank text and no coin; later frames look again.
    const bool known = items && m_Index >= 0 && m_Index < static_cast<std::int32_t>(items->size());
    static const Item kNone{};
    const Item& item = known ? (*items)[static_cast<std::size_t>(m_Index)] : kNone;
    const Shown shown{known, item.m_IsPurchased, item.m_IsEquiped, item.m_Price};
    if (m_Shown == shown) return;
    m_Shown = shown;
    const bool price = known && !item.m_IsPurchased;
    // An item flagged equipped but not purchased still shows its price.
    const std::string wanted = !known ? "" : item.m_IsEquiped && item.m_IsPurchased ? T("shop.inUse")
                                         : item.m_IsPurchased                      ? T("shop.owned")
                                                                                    : std::to_string(item.m_Price);
    if (text->text != wanted) text->text = wanted;
    if (GameObject* coin = m_Coin.Get(); coin && coin->ActiveSelf() != price) coin->SetActive(price);
}

void ShopCoinsLabel::Refresh() {
    Text* text = m_Text.Get();
    // Without a text the balance stays unrecorded, so a text set later still gets written.
    if (!text || m_Shown == InventoryController::m_ObsCoins) return;
    m_Shown = InventoryController::m_ObsCoins;
    text->text = std::to_string(InventoryController::m_ObsCoins);
}

}  // namespace game
