#include "scenes/AdsSetup.h"

#include <string>

#include "game/services/AdsManager.h"
#include "game/services/CoinsMenuController.h"
#include "game/ui/MenuController.h"
#include "scenes/art/ArtKit.h"

namespace scenes {

using namespace engine;
using game::CoinsMenuController;
using game::MenuController;

namespace {

GameObject& Element(const std::string& name, GameObject& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                    Vector2 position = {}) {
    GameObject& o = GameObject::Create(name, &parent.GetTransform());
    RectTransform::Of(o).SetAnchors(anchorMin, anchorMax).SetSize(size).SetPosition(position);
    return o;
}

UiImage& Paint(GameObject& o, SpriteRef sprite, const Color& color, bool raycast) {
    UiImage& image = o.AddComponent<UiImage>();
    image.sprite = std::move(sprite);
    image.color = color;
    image.raycastTarget = raycast;
    return image;
}

Text& Caption(GameObject& parent, const std::string& text, float size, const Color& color = Color::White()) {
    GameObject& o = Element("Text", parent, {0, 0}, {1, 1}, {0, 0});
    Text& label = o.AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.alignment = TextAnchor::MiddleCenter;
    label.bold = true;
    label.color = color;
    label.raycastTarget = false;
    return label;
}

}  // namespace

const TemplateRef& AdsManagerTemplate() {
    static const TemplateRef recipe =
        MakeTemplate("AdsManager", [](GameObject& root) { root.AddComponent<game::AdsManager>(); });
    return recipe;
}

void BuildCoinsPanel(GameObject& canvas, MenuController& menu) {
    GameObject& holder = Element("CoinsPanel", canvas, {0, 0}, {1, 1}, {0, 0});
    CoinsMenuController& coins = holder.AddComponent<CoinsMenuController>();

    GameObject& panel = Element("ShopPanel", holder, {0, 0}, {1, 1}, {0, 0});
    Paint(panel, nullptr, Color(0, 0, 0, 0.6f), true);
    coins.m_ShopPanel = &panel;
    GameObject& card = Element("Card", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {500, 580}, {0, 40});
    Paint(card, art::RoundedPanel(), Color::Hex(0x14233C), false);
    Caption(Element("Title", card, {0, 1}, {1, 1}, {0, 70}, {0, -55}), "FREE COINS", 44, Color::Hex(0xFFD23F));
    Paint(Element("Coin", card, {0.5f, 1}, {0.5f, 1}, {150, 150}, {0, -190}), art::CoinIcon(192), Color::White(), false);
    Caption(Element("Message", card, {0, 1}, {1, 1}, {-40, 70}, {0, -310}), "Watch a short video for coins.", 26);

    GameObject& get = Element("Btn_FreeCoins", card, {0.5f, 0}, {0.5f, 0}, {300, 90}, {0, 150});
    Paint(get, art::Button(), Color::Hex(0x2E8B57), true);
    get.AddComponent<Button>().AddOnClick(coins, &CoinsMenuController::ShowVideoFreeCoins);
    coins.m_BtnShopFreeCoins = &Caption(get, "Get " + std::to_string(coins.m_FreeCoinCount), 36);

    GameObject& close = Element("Btn_Close", card, {0.5f, 0}, {0.5f, 0}, {220, 70}, {0, 55});
    Paint(close, art::Button(), Color::Hex(0x7F8C8D), true);
    close.AddComponent<Button>().AddOnClick(menu, &MenuController::CloseCoinsShop);
    Caption(close, "CLOSE", 28);

    GameObject& loading = Element("ShopLoading", holder, {0, 0}, {1, 1}, {0, 0});
    Paint(loading, nullptr, Color(0, 0, 0, 0.6f), true);
    Caption(loading, "LOADING...", 40);
    coins.m_ShopLoading = &loading;

    panel.SetActive(false);
    loading.SetActive(false);
}

}  // namespace scenes
