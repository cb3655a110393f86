/*
 * Labels the free-coins button, offers its video, credits the coins, and shows or hides the shop
 * panel with its loading sign. Offering and crediting are separate steps: ShowVideoFreeCoins only
 * makes the offer, and coins are added when UpdateCoins is called. Each widget handle is tested
 * before use, so an absent one is skipped.
 */
#include "game/services/CoinsMenuController.h"

#include <string>

#include "game/services/AdsManager.h"
#include "game/ui/MenuController.h"
#include "game/util/Strings.h"

namespace game {

using namespace engine;

void CoinsMenuController::OnStart() {
    if (Text* label = m_BtnShopFreeCoins.Get()) label->text = Strings::Count("coins.get", m_FreeCoinCount);
}

void CoinsMenuController::ShowVideoFreeCoins() {
    AdsManager::Offer(EAdsZone::FreeCoins);
}

void CoinsMenuController::UpdateCoins() {
    if (m_FreeCoinCount == 0) return;
    // A scene setting below zero would take coins for a watched video.
    if (m_FreeCoinCount < 0) {
        Log::Warning("CoinsMenuController: m_FreeCoinCount is " + std::to_string(m_FreeCoinCount) +
                     "; no coins are taken for a video");
        return;
    }
    if (MenuController* menu = MenuController::instance.Get()) menu->AddCoinsFromADS(m_FreeCoinCount);
}

void CoinsMenuController::EnableShop(bool enable) {
    if (GameObject* panel = m_ShopPanel.Get()) panel->SetActive(enable);
    // Opening and closing both clear the loading sign, so a caller that wants it visible has to
    // call EnableShopLoading(true) after EnableShop, not before.
    EnableShopLoading(false);
}

void CoinsMenuController::EnableShopLoading(bool enable) {
    if (GameObject* loading = m_ShopLoading.Get()) loading->SetActive(enable);
}

bool CoinsMenuController::PanelShown() const {
    const GameObject* panel = m_ShopPanel.Get();
    // A missing panel counts as not shown.
    return panel && panel->ActiveInHierarchy();
}

const OperationTable& CoinsMenuController::Operations() const {
    static const OperationTable table = OperationTable::For<CoinsMenuController>()
                                            .Add("ShowVideoFreeCoins", &CoinsMenuController::ShowVideoFreeCoins)
                                            .Add("UpdateCoins", &CoinsMenuController::UpdateCoins)
                                            .Add("EnableShop", &CoinsMenuController::EnableShop)
                                            .Add("EnableShopLoading", &CoinsMenuController::EnableShopLoading);
    return table;
}

}  // namespace game
