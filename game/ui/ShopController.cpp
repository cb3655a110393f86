/*
 * Shows the buy, equip or in-use button for the product a strip rests on, and carries out
 * purchases and equips on the player's profile. A strip calls UpdateButton, which stores
 * CurrentProduct and CurrentProductType; the button handlers later act on that pair, not on what
 * is drawn. Both handlers find the item through ListOf, change it in place, save, and redraw the
 * buttons. UpdateSection switches the visible strip and has it report at once, so the stored pair
 * follows the section.
 */
#include "game/ui/ShopController.h"

#include <string>

#include "game/actors/BallVariator.h"
#include "game/profile/InventoryController.h"
#include "game/ui/MenuController.h"
#include "game/ui/ScrollFocusController.h"
#include "game/ui/SoundController.h"
#include "game/util/Strings.h"

namespace game {

using namespace engine;

namespace {

// The caller names the slot by member pointer, such as &SoundController::m_BuySound, so the null
// checks for the controller and for the slot stand in one place.
void PlaySlot(Handle<SoundProperties> SoundController::*slot) {
    if (SoundController* sound = SoundController::instance.Get())
        if (SoundProperties* s = (sound->*slot).Get()) s->PlayThis();
}

const char* KindName(ShopProdType type) {
    switch (type) {
        case ShopProdType::Ball: return "ball";
        case ShopProdType::Obstacle: return "guard";
        case ShopProdType::Stadium: return "stadium";
    }
    return "product";
}

}  // namespace

// Section numbers follow the tabs, with stadiums at 1 and guards at 2. Null for any other number
// makes UpdateSection leave the title as it is.
const char* ShopController::SectionTitle(int section) {
    switch (section) {
        case 0: return T("shop.tab.balls").c_str();
        case 1: return T("shop.tab.stadiums").c_str();
        case 2: return T("shop.tab.guards").c_str();
        default: return nullptr;
    }
}

// Points into the live profile, so a change made through it is part of what
// InventoryController::Save is called for. Null without a profile or for an unknown type; callers
// must test for it.
std::vector<Item>* ShopController::ListOf(ShopProdType type) {
    if (!InventoryController::m_PlayerData) return nullptr;
    PlayerData& data = *InventoryController::m_PlayerData;
    switch (type) {
        case ShopProdType::Ball: return &data.m_Balls;
        case ShopProdType::Obstacle: return &data.m_Obstacles;
        case ShopProdType::Stadium: return &data.m_Stadiums;
    }
    return nullptr;
}

void ShopController::OnCreate() {
    instance = this;
    UpdateLists();
}

void ShopController::OnStart() {
    std::int32_t a = InventoryController::GetCurrentItem(ShopProdType::Ball);
    if (a < 0) {
        // The buttons would index the ball list at -1.
        Log::Warning("ShopController: no ball is in use in the profile; the shop opens on ball 0");
        a = 0;
    }
    DisableBtns();
    CurrentProduct = a;
    CurrentProductType = ShopProdType::Ball;
    VisualButtonUpdates(a, ShopProdType::Ball);
}

// Meant to run once per scene: the index is added to the ID, not assigned. Display 3 goes from 0
// to 3, and a second run would make it 6. A product without a display is logged and skipped, and
// those after it still get their own index.
void ShopController::UpdateLists() {
    // Product i of the ball strip shows ball i: the scene sets every display to ball 0.
    for (std::size_t i = 0; i < m_BallProductsGO.size(); ++i) {
        GameObject* product = m_BallProductsGO[i].Get();
        BallVariator* variator = product ? product->GetComponentInChildren<BallVariator>(true) : nullptr;
        if (!variator) {
            Log::Error("ShopController: ball product " + std::to_string(i) + " has no ball display");
            continue;
        }
        variator->m_ID += static_cast<std::int32_t>(i);
    }
}

// Slot 0 is the buy button, 1 equip and 2 the mark of the item in use. An index past the list or
// an empty slot is ignored.
void ShopController::Show(std::size_t button, bool shown) {
    if (button < m_ShopBtns.size())
        if (GameObject* b = m_ShopBtns[button].Get()) b->SetActive(shown);
}

void ShopController::DisableBtns() {
    for (const Handle<GameObject>& h : m_ShopBtns)
        if (GameObject* b = h.Get()) b->SetActive(false);
}

// Despite its name this hides nothing: it makes the buttons unpressable while a strip is dragged.
// The last slot is left out, so of three buttons only 0 and 1 change. Writing i + 1 < size rather
// than i < size - 1 matters for an empty list, where the unsigned subtraction would wrap round.
void ShopController::HideShopBtns(bool _Option) {
    for (std::size_t i = 0; i + 1 < m_ShopBtns.size(); ++i)
        if (GameObject* b = m_ShopBtns[i].Get())
            if (Button* button = b->GetComponent<Button>()) button->interactable = !_Option;
}

// Turns buttons on but does not first turn the others off, so callers run DisableBtns before it;
// otherwise the last product's button would stay beside the new one.
void ShopController::VisualButtonUpdates(int _ID, ShopProdType _Type) {
    HideShopBtns(false);
    std::vector<Item>* items = ListOf(_Type);
    // A type outside the three kinds shows a buy button priced 0. ListOf has no list for it, so
    // pressing that button changes nothing.
    if (_Type != ShopProdType::Ball && _Type != ShopProdType::Obstacle && _Type != ShopProdType::Stadium) {
        Show(0, true);
        if (GameObject* buy = m_ShopBtns.empty() ? nullptr : m_ShopBtns[0].Get())
            if (Text* price = buy->GetComponentInChildren<Text>(true)) price->text = "0";
        return;
    }
    if (!items || _ID < 0 || _ID >= static_cast<int>(items->size())) {
        // A strip with more products than the profile's list: nothing to sell or equip there.
        DisableBtns();
        Log::Error(std::string("ShopController: the shop shows ") + KindName(_Type) + " " + std::to_string(_ID) +
                   " but the profile has " + std::to_string(items ? items->size() : 0) +
                   "; the scene's strip and the price list disagree");
        return;
    }
    VisualButtonUpdates((*items)[static_cast<std::size_t>(_ID)]);
}

// Exactly one slot is chosen: 2 for an owned item in use, 1 for an owned one that is not, 0 with
// its price for the rest.
void ShopController::VisualButtonUpdates(const Item& _Item) {
    HideShopBtns(false);
    if (_Item.m_IsPurchased) {
        Show(_Item.m_IsEquiped ? 2 : 1, true);
        return;
    }
    Show(0, true);
    if (GameObject* buy = m_ShopBtns.empty() ? nullptr : m_ShopBtns[0].Get())
        if (Text* price = buy->GetComponentInChildren<Text>(true)) price->text = std::to_string(_Item.m_Price);
}

// The stored pair is what the buy and equip buttons act on later. It is stored even when the index
// turns out to be outside the list, which is why both handlers check the range again.
void ShopController::UpdateButton(ShopProdType _Product, int _ID) {
    DisableBtns();
    CurrentProduct = _ID;
    CurrentProductType = _Product;
    VisualButtonUpdates(_ID, _Product);
}

// Redraws the buttons for an item without touching the stored pair, so a press still acts on the
// last product reported.
void ShopController::UpdateButton(const Item& _Item) {
    DisableBtns();
    VisualButtonUpdates(_Item);
}

// Acts at once, without the wait for the click clip that the pause menu's buttons have.
void ShopController::PurchaseButtonClicked() { PurchaseButtonClicked_Invoke(); }

void ShopController::PurchaseButtonClicked_Invoke() {
    std::vector<Item>* items = ListOf(CurrentProductType);
    if (!items) return;
    if (CurrentProduct < 0 || CurrentProduct >= static_cast<std::int32_t>(items->size())) {
        Log::Error(std::string("ShopController: no ") + KindName(CurrentProductType) + " " +
                   std::to_string(CurrentProduct) + " to buy; nothing charged");
        return;
    }
    // -1 means nothing of the kind is in use. It must not be used as an index, so ProcessPurchase
    // gets a null old item and has nothing to take out of use.
    const std::int32_t old = InventoryController::GetCurrentItem(CurrentProductType);
    if (old < 0)
        Log::Warning(std::string("ShopController: no ") + KindName(CurrentProductType) +
                     " was in use; the one bought simply goes in use");
    ProcessPurchase(old >= 0 ? &(*items)[static_cast<std::size_t>(old)] : nullptr,
                    (*items)[static_cast<std::size_t>(CurrentProduct)]);
}

void ShopController::ProcessPurchase(Item* _Old, Item& _New) {
    // Two cases share this branch, and the coin test inside tells them apart. With 300 coins and a
    // price of 500 the player goes on to the coins panel; with enough coins the item can only be
    // here because it is owned, and nothing happens. Exactly 500 coins for a price of 500 does
    // buy, leaving 0.
    if (InventoryController::m_ObsCoins < _New.m_Price || _New.m_IsPurchased) {
        if (InventoryController::m_ObsCoins >= _New.m_Price) return;  // owned: never bought twice
        // Not enough coins: the player is taken to the coins panel. Both panel changes run
        // after the same click delay, in this order, so the coins panel ends up shown.
        PlaySlot(&SoundController::m_ButtonClick);
        if (MenuController* menu = MenuController::instance.Get()) {
            menu->CloseShop();
            menu->OpenCoinsShop();
        }
        return;
    }
    // The coins, the ownership and both in-use flags all change before the one Save, so a stored
    // profile does not show the item paid for but not owned. A bought item goes straight into use
    // in place of the old one.
    InventoryController::m_ObsCoins -= _New.m_Price;
    if (_Old) _Old->m_IsEquiped = false;
    _New.m_IsPurchased = true;
    _New.m_IsEquiped = true;
    InventoryController::Save();
    DisableBtns();
    VisualButtonUpdates(_New);
    // The menu shows the coins on its own, so it has to be told that the balance changed.
    if (MenuController* menu = MenuController::instance.Get()) menu->UpdateCoins();
    PlaySlot(&SoundController::m_BuySound);
}

void ShopController::EquipButtonClicked() { EquipButtonClicked_Invoke(); }

// The range is checked before the old item is looked up, so a bad index changes no flag and only
// logs. Without a profile there is no list and no log.
void ShopController::EquipButtonClicked_Invoke() {
    std::vector<Item>* items = ListOf(CurrentProductType);
    if (items && CurrentProduct >= 0 && CurrentProduct < static_cast<std::int32_t>(items->size())) {
        const std::int32_t old = InventoryController::GetCurrentItem(CurrentProductType);
        if (old < 0)
            Log::Warning(std::string("ShopController: no ") + KindName(CurrentProductType) +
                         " was in use; the one equipped simply goes in use");
        ProcessEquip(old >= 0 ? &(*items)[static_cast<std::size_t>(old)] : nullptr,
                     (*items)[static_cast<std::size_t>(CurrentProduct)]);
    } else if (items) {
        Log::Error(std::string("ShopController: no ") + KindName(CurrentProductType) + " " +
                   std::to_string(CurrentProduct) + " to equip");
    }
    PlaySlot(&SoundController::m_ObjectSelect);
}

// An item that is not owned is refused before the old one is touched, so a refused equip leaves
// the current item in use.
void ShopController::ProcessEquip(Item* _Old, Item& _New) {
    if (!_New.m_IsPurchased) return;
    // In this order, so equipping the item already in use leaves it in use.
    if (_Old) _Old->m_IsEquiped = false;
    _New.m_IsEquiped = true;
    InventoryController::Save();
    DisableBtns();
    VisualButtonUpdates(_New);
}

void ShopController::UpdateSection(int _ID) {
    // Played before the checks, so pressing the tab already shown still clicks though nothing else
    // changes.
    PlaySlot(&SoundController::m_ButtonClick);
    if (_ID == CurrentSection) return;
    // The section needs both a tab and a view. A refused number returns before anything is hidden,
    // so the section on show stays.
    if (_ID < 0 || _ID >= static_cast<int>(m_ShopButtons.size()) || _ID >= static_cast<int>(m_ShopViews.size())) {
        Log::Error("ShopController: there is no shop section " + std::to_string(_ID));
        return;
    }
    // Every tab is shrunk and its view hidden before the chosen one is brought back, so the code
    // need not know which section was open before.
    for (std::size_t i = 0; i < m_ShopButtons.size(); ++i) {
        if (Button* tab = m_ShopButtons[i].Get()) tab->GetTransform().SetLocalScale(m_SmallScale);
        if (i < m_ShopViews.size())
            if (GameObject* view = m_ShopViews[i].Get()) view->SetActive(false);
    }
    const auto id = static_cast<std::size_t>(_ID);
    if (Button* tab = m_ShopButtons[id].Get()) tab->GetTransform().SetLocalScale(m_BigScale);
    GameObject* view = m_ShopViews[id].Get();
    // The view is made active before its strip is asked to report, as that report may be what
    // begins the strip and sets its scroll position.
    if (view) view->SetActive(true);
    CurrentSection = _ID;
    if (const char* title = SectionTitle(_ID))
        if (Text* text = m_TitleTxt.Get()) text->text = title;
    // The buttons must speak for a product of the section shown, not for the last one seen
    // in another section (whose price the buy button would still charge).
    ScrollFocusController* strip = view ? view->GetComponentInChildren<ScrollFocusController>(true) : nullptr;
    if (strip) {
        // This ends in UpdateButton, which replaces the stored pair with this section's kind and
        // product.
        strip->ReportCurrent();
    } else {
        DisableBtns();
        Log::Error("ShopController: shop section " + std::to_string(_ID) + " has no product strip");
    }
}

void ShopController::EnableShopLoading(bool enable) {
    if (GameObject* loading = m_ShopLoading.Get()) loading->SetActive(enable);
}

// The loading sign goes whether the shop is being opened or closed, so it cannot outlast the
// change.
void ShopController::EnableShop(bool enable) {
    if (GameObject* menu = m_ShopMenu.Get()) menu->SetActive(enable);
    EnableShopLoading(false);
}

// The table is static: built on the first call and shared by every ShopController. Methods are
// found by these strings, so a renamed method can keep its old name here for those that call it.
const OperationTable& ShopController::Operations() const {
    static const OperationTable table = OperationTable::For<ShopController>()
                                            .Add("UpdateSection", &ShopController::UpdateSection)
                                            .Add("PurchaseButtonClicked", &ShopController::PurchaseButtonClicked)
                                            .Add("PurchaseButtonClicked_Invoke", &ShopController::PurchaseButtonClicked_Invoke)
                                            .Add("EquipButtonClicked", &ShopController::EquipButtonClicked)
                                            .Add("EquipButtonClicked_Invoke", &ShopController::EquipButtonClicked_Invoke)
                                            .Add("HideShopBtns", &ShopController::HideShopBtns)
                                            .Add("EnableShopLoading", &ShopController::EnableShopLoading)
                                            .Add("EnableShop", &ShopController::EnableShop)
                                            .Add("DisableBtns", &ShopController::DisableBtns)
                                            .Add("UpdateLists", &ShopController::UpdateLists);
    return table;
}

}  // namespace game
