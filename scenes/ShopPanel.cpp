#include "scenes/ShopPanel.h"

#include <cctype>
#include <string>
#include <utility>

#include "engine/core/Core.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiModel.h"
#include "engine/ui/Ui.h"
#include "game/actors/BallVariator.h"
#include "game/profile/EasedScrollRectMover.h"
#include "game/ui/ScrollFocusController.h"
#include "game/ui/ShopController.h"
#include "game/ui/ShopLabels.h"
#include "game/ui/ScreenShapeLayout.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/MenuController.h"
#include "scenes/Actors.h"
#include "scenes/ShopTuning.h"
#include "scenes/StadiumDressing.h"
#include "scenes/UiKit.h"
#include "scenes/art/ArtKit.h"
#include "game/util/Strings.h"

namespace scenes {

using namespace engine;
using game::ShopController;
using game::ShopProdType;

namespace {

using kit::Caption;
using kit::Element;
using kit::Fill;
using kit::Paint;

constexpr unsigned kCardColour = 0x14233C;
constexpr unsigned kGold = 0xFFD23F;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The guards' names as the player reads them, in skin order.
const char* const kGuardNames[kObstacleSkinCount] = {"shop.guard.classic", "shop.guard.alien", "shop.guard.bodyBuilder", "shop.guard.velmor",
                                                     "shop.guard.disco", "shop.guard.devil", "shop.guard.suit", "shop.guard.bikini"};

// Price with the coin, or OWNED / IN USE, along the bottom of a card.
void StateLine(GameObject& card, ShopProdType kind, int index) {
    GameObject& line = Element("State", card, {0.5f, 0}, {240, 44}, {0, 36});
    GameObject& coin = Element("Coin", line, {0.5f, 0.5f}, {38, 38}, {-58, 0});
    Paint(coin, kit::Coin(64), Color::White(), false);
    GameObject& label = Element("Label", line, {0.5f, 0.5f}, {180, 44}, {14, 0});
    auto& state = card.AddComponent<game::ShopProductLabel>();
    state.m_Kind = kind;
    state.m_Index = index;
    state.m_Text = &Caption(label, "", 30, Color::Hex(kGold));
    state.m_Coin = &coin;
}

// The model inside a card: a UI rectangle that draws the meshes under it as the match does.
UiModel& ModelView(GameObject& card, Vector2 size, Vector2 position) {
    GameObject& view = Element("Model", card, {0.5f, 0.5f}, size, position);
    UiModel& model = view.AddComponent<UiModel>();
    model.raycastTarget = false;
    return model;
}

void SwitchOffRenderers(GameObject& root) {
    for (MeshRenderer* renderer : root.GetComponentsInChildren<MeshRenderer>(true)) renderer->SetEnabled(false);
}

struct StripShape {
    float cardWidth, cardHeight, spacing;
};

// One section's view: a horizontal strip of `count` cards made by `card`, one product each,
// that snaps to a product; returns the strip.
template <class MakeCard>
game::ScrollFocusController& Strip(GameObject& view, ShopProdType kind, int count, StripShape shape,
                                   const ShopTuning& tuning, MakeCard card) {
    constexpr float kViewWidth = 640.0f;
    GameObject& strip = Element("Strip", view, {0.5f, 0.5f}, {kViewWidth, shape.cardHeight + 40}, {0, 40});
    strip.AddComponent<RectMask>();
    // Something to grab between the cards too.
    Paint(strip, nullptr, Color(0, 0, 0, 0.001f), true);
    CanvasGroup& group = strip.AddComponent<CanvasGroup>();
    GameObject& content = GameObject::Create("Content", &strip.GetTransform());
    // The first card's centre at the view's centre when the strip is at its left end, the
    // last one's at its right end: snap point i lies at i / (count - 1).
    RectTransform::Of(content)
        .SetAnchors({0, 0.5f}, {0, 0.5f})
        .SetPivot({0, 0.5f})
        .SetSize({kViewWidth + shape.spacing * static_cast<float>(count - 1), shape.cardHeight + 40})
        .SetPosition({0, 0});
    ScrollRect& scroll = strip.AddComponent<ScrollRect>();
    scroll.content = content.GetComponent<RectTransform>();
    scroll.horizontal = true;
    scroll.vertical = false;
    scroll.decelerationRate = tuning.decelerationRate;

    auto& mover = strip.AddComponent<game::EasedScrollRectMover>();
    mover.scrollRect = &scroll;
    mover.canvasGroup = &group;
    mover.blockInputDuringScroll = true;
    mover.settings.easing = game::EasingTypes::QuadraticOut;
    mover.settings.animationLength = tuning.glideSeconds;

    auto& focus = strip.AddComponent<game::ScrollFocusController>();
    focus.m_CurrentObject = kind;
    focus.scrollRect = &scroll;
    focus.mover = &mover;
    focus.minVelocityForSnap = tuning.minVelocityForSnap;
    focus.scrollTimeOut = tuning.scrollTimeOut;
    focus.unfocusedScale = Vector3::One() * tuning.unfocusedScale;
    for (int i = 0; i < count; ++i) {
        GameObject& c = GameObject::Create(std::string(kind == ShopProdType::Ball       ? "Ball_"
                                                       : kind == ShopProdType::Stadium ? "Stadium_"
                                                                                        : "Guard_") +
                                               std::to_string(i),
                                           &content.GetTransform());
        RectTransform::Of(c)
            .SetAnchors({0, 0.5f}, {0, 0.5f})
            .SetSize({shape.cardWidth, shape.cardHeight})
            .SetPosition({kViewWidth * 0.5f + shape.spacing * static_cast<float>(i), 0});
        Paint(c, kit::Panel(), Color::Hex(kCardColour), true);
        card(c, i);
        StateLine(c, kind, i);
        focus.focusPoints.push_back({c.GetComponent<RectTransform>(), false});
    }
    return focus;
}

GameObject& ActionButton(const std::string& name, GameObject& parent, unsigned colour, const std::string& caption) {
    GameObject& b = Element(name, parent, {0.5f, 0.5f}, {300, 96}, {0, 0});
    Paint(b, kit::ButtonFace(), Color::Hex(colour), true);
    if (!caption.empty()) Caption(b, caption, 36);
    return b;
}

}  // namespace

void BuildShopPanel(GameObject& canvas, game::MenuController& menu) {
    const ShopTuning tuning = ShopTuning::Load(ShopTuning::DefaultFile());
    GameObject& holder = Fill("Shop", canvas);
    ShopController& shop = holder.AddComponent<ShopController>();
    menu.m_ShopController = &shop;

    GameObject& panel = Fill("ShopMenu", holder);
    shop.m_ShopMenu = &panel;
    Paint(panel, nullptr, Color(0.04f, 0.08f, 0.15f, 0.97f), true);
    game::MenuController* menuPtr = &menu;
    panel.AddComponent<game::CloseOnBack>().onBack = [menuPtr] { menuPtr->CloseShop(); };
    // The strip and the tabs above it need a portrait's height: a shorter canvas shows the
    // whole panel smaller, in the middle, the same in landscape.
    panel.AddComponent<game::ScreenShapeLayout>().landscapeRatio = 1e9f;

    GameObject& back = Element("Btn_Close", panel, {0, 1}, {180, 76}, {110, -60});
    Paint(back, kit::ButtonFace(), Color::Hex(0xC0392B), true);
    back.AddComponent<Button>().AddOnClick(menu, &game::MenuController::CloseShop);
    Caption(back, game::T("shop.back"), 32);

    // The balance, where the player looks before buying (the menu's own coin button is hidden
    // while the shop is open).
    GameObject& coins = Element("Coins", panel, {1, 1}, {190, 76}, {-315, -60});
    Paint(coins, kit::Panel(), Color(0, 0, 0, 0.55f), false);
    Paint(Element("Coin", coins, {0, 0.5f}, {52, 52}, {36, 0}), kit::Coin(96), Color::White(), false);
    auto& balance = holder.AddComponent<game::ShopCoinsLabel>();
    balance.m_Text = &Caption(Element("Txt_Coins", coins, {0.5f, 0.5f}, {120, 70}, {26, 0}), "0", 34, Color::Hex(kGold),
                              TextAnchor::MiddleLeft);

    GameObject& title = Element("Title", panel, {0.5f, 1}, {600, 90}, {0, -160});
    shop.m_TitleTxt = &Caption(title, ShopController::SectionTitle(0), 64, Color::Hex(kGold));

    // The tabs, by section number: balls, stadiums, guards.
    GameObject& tabs = Element("Tabs", panel, {0.5f, 1}, {640, 100}, {0, -260});
    const char* tabNames[3] = {"Tab_Balls", "Tab_Stadiums", "Tab_Guards"};
    for (int s = 0; s < 3; ++s) {
        GameObject& tab = Element(tabNames[s], tabs, {0.5f, 0.5f}, {160, 80}, {-200.0f + 200.0f * s, 0});
        Paint(tab, kit::ButtonFace(), Color::Hex(0x1E5AA8), true);
        Button& button = tab.AddComponent<Button>();
        button.AddOnClick(shop, &ShopController::UpdateSection, s);
        Caption(tab, ShopController::SectionTitle(s), 24);
        tab.GetTransform().SetLocalScale(s == 0 ? shop.m_BigScale : shop.m_SmallScale);
        shop.m_ShopButtons.emplace_back(&button);
    }

    GameObject& views = Fill("Views", panel);
    // Balls: each turns slowly, dressed as its own ball.
    GameObject& ballView = Fill("View_Balls", views);
    // Where the renderer is software, a coarser mesh of each: the preview is a few hundred
    // pixels round, and there each triangle costs more than its pixels.
    RenderSystem* renderer = RenderSystem::Current();
    const std::vector<MeshRef>& ballMeshes =
        renderer && renderer->GetWindow().SoftwareGl() ? BallPreviewMeshes() : BallMeshes();
    Strip(ballView, ShopProdType::Ball, kBallCount, {300, 420, 320}, tuning, [&](GameObject& card, int i) {
        UiModel& view = ModelView(card, {280, 280}, {0, 30});
        // Balls 39 and 38 play at a half and a third of the others' size: so they look here.
        // The oblong ball 33 turns end over end, 1.4 times as long as it is round.
        view.size = 2.3f * (i == 39 ? 2.0f : i == 38 ? 3.0f : i == 33 ? 1.45f : 1.0f);
        GameObject& ball = GameObject::Create("Ball", &view.GetTransform());
        ball.AddComponent<MeshFilter>(ballMeshes[0]);
        MeshRenderer& renderer = ball.AddComponent<MeshRenderer>(BallMaterials()[0]);
        renderer.SetEnabled(false);
        auto& variator = ball.AddComponent<game::BallVariator>();
        variator.m_VariatorType = game::VariatorType::Shop;
        variator.m_ID = 0;  // the shop adds the product's place
        variator.m_BallMeshes = ballMeshes;
        variator.m_Materials = BallMaterials();
        variator.m_MeshFilter = ball.GetComponent<MeshFilter>();
        variator.m_MeshRenderer = &renderer;
        variator.m_Rotation = tuning.ballSpin;
        ball.GetTransform().SetLocalEulerAngles({20, 30, 0});
        shop.m_BallProductsGO.emplace_back(&card);
    });
    // Stadiums: a small view of each from the kicker's spot.
    GameObject& stadiumView = Fill("View_Stadiums", views);
    Strip(stadiumView, ShopProdType::Stadium, kStadiumCount, {420, 420, 440}, tuning, [&](GameObject& card, int i) {
        UiModel& view = ModelView(card, {396, 270}, {0, 20});
        GameObject& root = GameObject::Create("Stadium", &view.GetTransform());
        BuildStadiumPreview(root, view, i);
        Caption(Element("Name", card, {0.5f, 1}, {400, 40}, {0, -30}), Upper(LookOf(i).name), 28);
        shop.m_StadiumProductsGO.emplace_back(&card);
    });
    stadiumView.SetActive(false);
    // Guards: one wall figure of each skin.
    GameObject& guardView = Fill("View_Guards", views);
    Strip(guardView, ShopProdType::Obstacle, kObstacleSkinCount, {300, 420, 320}, tuning, [&](GameObject& card, int i) {
        UiModel& view = ModelView(card, {240, 300}, {0, 16});
        view.center = {0, 0.95f, 0};
        view.size = 2.05f;
        GameObject& figure = GameObject::Create("Figure", &view.GetTransform());
        // Turned a little, as a wall figure is seen from a free kick off the middle.
        figure.GetTransform().SetLocalEulerAngles({0, 15, 0});
        DressSkinFigure(figure, i);
        SwitchOffRenderers(figure);
        Caption(Element("Name", card, {0.5f, 1}, {280, 40}, {0, -30}), game::T(kGuardNames[i]), 28);
        shop.m_ObstaclesProductsGO.emplace_back(&card);
    });
    guardView.SetActive(false);
    shop.m_ShopViews = {&ballView, &stadiumView, &guardView};

    // The action buttons, always for the product a strip reported last: buy, equip, in use.
    GameObject& actions = Element("Actions", panel, {0.5f, 0.5f}, {640, 110}, {0, -290});
    GameObject& buy = ActionButton("Btn_Buy", actions, 0x2E8B57, "");
    buy.AddComponent<Button>().AddOnClick(shop, &ShopController::PurchaseButtonClicked);
    Paint(Element("Coin", buy, {0.5f, 0.5f}, {52, 52}, {-70, 0}), kit::Coin(96), Color::White(), false);
    Caption(Element("Price", buy, {0.5f, 0.5f}, {170, 90}, {40, 0}), "0", 40, Color::Hex(kGold), TextAnchor::MiddleLeft);
    GameObject& equip = ActionButton("Btn_Equip", actions, 0x1E5AA8, game::T("shop.equip"));
    equip.AddComponent<Button>().AddOnClick(shop, &ShopController::EquipButtonClicked);
    GameObject& inUse = ActionButton("InUse", actions, 0x7F8C8D, game::T("shop.inUse"));
    inUse.GetComponent<UiImage>()->raycastTarget = false;
    shop.m_ShopBtns = {&buy, &equip, &inUse};
    Caption(Element("Hint", panel, {0.5f, 0.5f}, {600, 40}, {0, -370}), game::T("shop.hint"), 24,
            Color(1, 1, 1, 0.6f));

    GameObject& loading = Fill("ShopLoading", holder);
    Paint(loading, nullptr, Color::Hex(0x0B1A2E), true);
    Caption(loading, game::T("common.loading"), 44);
    loading.SetActive(false);
    shop.m_ShopLoading = &loading;
    panel.SetActive(false);
}

}  // namespace scenes
