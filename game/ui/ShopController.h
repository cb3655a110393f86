#pragma once
// The shop panel of the main menu: three sections (balls, stadiums, guards), each a strip of
// products that comes to rest on one, and one set of action buttons under them (buy with the
// price, equip, the in-use marker) for the product a strip reported last. Ownership lives in
// the player's profile; the shop changes its item lists in place and saves.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/profile/PlayerData.h"
#include "game/util/ShopProdType.h"

namespace game {

class ShopController : public engine::Component {
public:
    static inline engine::Handle<ShopController> instance;

    engine::Handle<engine::GameObject> m_ShopMenu;
    // 0 the buy button (its price in a text under it), 1 the equip button, 2 the in-use
    // marker, always last: its clickability is never changed.
    std::vector<engine::Handle<engine::GameObject>> m_ShopBtns;
    std::vector<engine::Handle<engine::Button>> m_ShopButtons;  // section tabs, by section
    std::vector<engine::Handle<engine::GameObject>> m_ShopViews;  // one strip each, by section
    engine::Handle<engine::Text> m_TitleTxt;
    std::vector<engine::Handle<engine::GameObject>> m_BallProductsGO;  // in ball order
    std::vector<engine::Handle<engine::GameObject>> m_StadiumProductsGO;
    std::vector<engine::Handle<engine::GameObject>> m_ObstaclesProductsGO;
    std::int32_t CurrentProduct = 0;
    std::int32_t CurrentSection = 0;
    ShopProdType CurrentProductType = ShopProdType::Ball;
    engine::Vector3 m_SmallScale{0.8f, 0.8f, 0.8f};
    engine::Vector3 m_BigScale{1.2f, 1.2f, 1.2f};
    engine::Handle<engine::GameObject> m_ShopLoading;  // may be absent

    void OnCreate() override;
    void OnStart() override;

    void UpdateSection(int _ID);
    void UpdateButton(ShopProdType _Product, int _ID);
    void UpdateButton(const Item& _Item);
    void PurchaseButtonClicked();
    void PurchaseButtonClicked_Invoke();
    void EquipButtonClicked();
    void EquipButtonClicked_Invoke();
    void HideShopBtns(bool _Option);
    void EnableShopLoading(bool enable);
    void EnableShop(bool enable);

    // _Old is the item in use, null when the profile has none of that kind.
    void ProcessPurchase(Item* _Old, Item& _New);
    void ProcessEquip(Item* _Old, Item& _New);
    void DisableBtns();
    void VisualButtonUpdates(int _ID, ShopProdType _Type);
    void VisualButtonUpdates(const Item& _Item);
    void UpdateLists();

    // The section titles, by section number.
    static const char* SectionTitle(int section);

    const engine::OperationTable& Operations() const override;

    // The profile's list of that kind; null for another kind or before the profile is loaded.
    static std::vector<Item>* ListOf(ShopProdType type);

private:
    void Show(std::size_t button, bool shown);
};

}  // namespace game
