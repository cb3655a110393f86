/*
 * Builds the coins panel of the main menu and keeps one shared template for AdsManager.
 * BuildCoinsPanel hangs two full-size sheets, the shop and its loading notice, under one holder
 * that carries the CoinsMenuController. It then gives that component pointers to both sheets and
 * to the caption of the free-coins button. Closing goes through the MenuController, while the
 * request for a video goes to the coins component.
 */
#include "scenes/AdsSetup.h"

#include <string>

#include "game/services/AdsManager.h"
#include "game/services/CoinsMenuController.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/MenuController.h"
#include "scenes/UiKit.h"
#include "scenes/art/ArtKit.h"
#include "game/util/Strings.h"

namespace scenes {

using namespace engine;
using game::CoinsMenuController;
using game::MenuController;

namespace {

using kit::Caption;
using kit::Paint;
using kit::Span;

}  // namespace

const TemplateRef& AdsManagerTemplate() {
    // Built on the first call and kept for the whole process, so every caller gets the same
    // template.
    static const TemplateRef recipe =
        MakeTemplate("AdsManager", [](GameObject& root) { root.AddComponent<game::AdsManager>(); });
    return recipe;
}

// The close button and the back key both keep hold of `menu`, so it has to outlive the panel.
void BuildCoinsPanel(GameObject& canvas, MenuController& menu) {
    GameObject& holder = Span("CoinsPanel", canvas, {0, 0}, {1, 1}, {0, 0});
    CoinsMenuController& coins = holder.AddComponent<CoinsMenuController>();

    GameObject& panel = Span("ShopPanel", holder, {0, 0}, {1, 1}, {0, 0});
    Paint(panel, nullptr, Color(0, 0, 0, 0.6f), true);
    coins.m_ShopPanel = &panel;
    MenuController* menuPtr = &menu;
    panel.AddComponent<game::CloseOnBack>().onBack = [menuPtr] { menuPtr->CloseCoinsShop(); };
    GameObject& card = Span("Card", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {500, 580}, {0, 40});
    Paint(card, kit::Panel(), Color::Hex(0x14233C), false);
    Caption(Span("Title", card, {0, 1}, {1, 1}, {0, 70}, {0, -55}), game::T("coins.title"), 44, Color::Hex(0xFFD23F));
    Paint(Span("Coin", card, {0.5f, 1}, {0.5f, 1}, {150, 150}, {0, -190}), kit::Coin(192), Color::White(), false);
    Caption(Span("Message", card, {0, 1}, {1, 1}, {-40, 70}, {0, -310}), game::T("coins.message"), 26);

    GameObject& get = Span("Btn_FreeCoins", card, {0.5f, 0}, {0.5f, 0}, {300, 90}, {0, 150});
    Paint(get, kit::ButtonFace(), Color::Hex(0x2E8B57), true);
    get.AddComponent<Button>().AddOnClick(coins, &CoinsMenuController::ShowVideoFreeCoins);
    // The caption reads m_FreeCoinCount once, here, so a later change to the count does not alter
    // the text by itself.
    coins.m_BtnShopFreeCoins = &Caption(get, game::Strings::Count("coins.get", coins.m_FreeCoinCount), 36);

    GameObject& close = Span("Btn_Close", card, {0.5f, 0}, {0.5f, 0}, {220, 70}, {0, 55});
    Paint(close, kit::ButtonFace(), Color::Hex(0x7F8C8D), true);
    close.AddComponent<Button>().AddOnClick(menu, &MenuController::CloseCoinsShop);
    Caption(close, game::T("common.close"), 28);

    GameObject& loading = Span("ShopLoading", holder, {0, 0}, {1, 1}, {0, 0});
    Paint(loading, nullptr, Color(0, 0, 0, 0.6f), true);
    Caption(loading, game::T("common.loading"), 40);
    coins.m_ShopLoading = &loading;

    // Just the two sheets are hidden. The holder stays active, and with it the controller.
    panel.SetActive(false);
    loading.SetActive(false);
}

}  // namespace scenes
