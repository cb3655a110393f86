#pragma once
// The main menu's coins panel: free coins for a watched rewarded video.
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/ui/MenuPanels.h"

namespace game {

class CoinsMenuController : public CoinsPanel {
public:
    static inline engine::Handle<CoinsMenuController> m_Instance;

    engine::Handle<engine::GameObject> m_ShopPanel;
    engine::Handle<engine::GameObject> m_ShopLoading;  // may be unset
    engine::Handle<engine::Text> m_BtnShopFreeCoins;
    std::int32_t m_FreeCoinCount = 15;

    void OnCreate() override {
        m_Instance = this;
        CoinsPanel::current = this;
    }
    void OnStart() override;

    // The free-coins button.
    void ShowVideoFreeCoins();
    // The reward of a watched free-coins video.
    void UpdateCoins();
    void EnableShop(bool enable) override;
    void EnableShopLoading(bool enable) override;
    bool PanelShown() const override;

    const engine::OperationTable& Operations() const override;
};

}  // namespace game
