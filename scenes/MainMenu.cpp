#include "scenes/MainMenu.h"

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Camera.h"
#include "engine/core/Core.h"
#include "engine/render/ImagePaint.h"
#include "engine/ui/Ui.h"
#include "engine/services/InAppReview.h"
#include "engine/services/UrlOpener.h"
#include "engine/render/RenderSystem.h"
#include "game/profile/InventoryController.h"
#include "game/services/DUV_DeepLinkManager.h"
#include "game/ui/ScreenShapeLayout.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/MenuController.h"
#include "game/ui/RepeatAcross.h"
#include "game/ui/Shiner.h"
#include "game/util/Global.h"
#include "scenes/AdsSetup.h"
#include "scenes/DailyGiftPanel.h"
#include "scenes/GameServicesScreens.h"
#include "scenes/Scenes.h"
#include "scenes/SettingsPanel.h"
#include "scenes/ShopPanel.h"
#include "scenes/SoundSetup.h"
#include "scenes/StadiumDressing.h"
#include "scenes/UiKit.h"
#include "scenes/art/ArtKit.h"
#include "game/util/Names.h"
#include "game/util/Strings.h"

namespace scenes {

using namespace engine;
using game::MenuController;

namespace {

using kit::Caption;
using kit::Element;
using kit::Fill;
using kit::Paint;

// The face is painted before the caption is added, and callers rely on that: AddShine and the coin
// and sound buttons fetch the image this leaves on the button.
GameObject& MenuButton(const std::string& name, GameObject& parent, Vector2 anchor, Vector2 size, Vector2 position,
                       unsigned color, const std::string& caption, float fontSize, MenuController& menu,
                       void (MenuController::*handler)()) {
    GameObject& b = Element(name, parent, anchor, size, position);
    Paint(b, kit::ButtonFace(), Color::Hex(color), true);
    b.AddComponent<Button>().AddOnClick(menu, handler);
    // An empty caption adds no text object. The icon, coin and sound buttons pass one and put
    // their own children on the bare face.
    if (!caption.empty()) Caption(b, caption, fontSize);
    return b;
}

// A round button with an icon over it.
GameObject& IconButton(const std::string& name, GameObject& parent, Vector2 anchor, Vector2 position, unsigned color,
                       SpriteRef icon, const std::string& label, MenuController& menu,
                       void (MenuController::*handler)()) {
    // The font size of 0 is never used, because the caption is empty; the label below is a
    // separate object with its own size.
    GameObject& b = MenuButton(name, parent, anchor, {106, 106}, position, color, "", 0, menu, handler);
    GameObject& i = Element("Icon", b, {0.5f, 0.5f}, {64, 64}, {0, 8});
    Paint(i, std::move(icon), Color::White(), false);
    GameObject& l = Element("Label", b, {0.5f, 0}, {140, 30}, {0, 18});
    Caption(l, label, 18);
    return b;
}

// A band of light that sweeps over the image now and then, each on its own random pauses.
void AddShine(GameObject& o) {
    // Every image gets a material of its own; with a shared one, a change made for one button's
    // shine would show on the others. The image has to be painted before this call, or no material
    // is set.
    if (UiImage* image = o.GetComponent<UiImage>()) image->material = std::make_shared<UiMaterial>("Shine", UiEffect::Shine);
    game::Shiner& shiner = o.AddComponent<game::Shiner>();
    shiner.m_Speed = 1.25f;
    shiner.m_Range = {2.5f, 7.0f};
}

// A dimmed, full-screen message that starts hidden. The caller hands the returned panel to the
// controller, and AddNoticeButton can extend it later. That helper finds the inner object by the
// name "Box", so renaming it here would leave the notice without its button.
GameObject& Notice(const std::string& name, GameObject& parent, const std::string& text) {
    GameObject& panel = Fill(name, parent);
    Paint(panel, nullptr, Color(0, 0, 0, 0.6f), true);
    GameObject& box = Element("Box", panel, {0.5f, 0.5f}, {440, 160}, {0, 0});
    Paint(box, kit::Panel(), Color::Hex(0x14233C), false);
    Caption(box, text, 30);
    panel.SetActive(false);
    return panel;
}

// A button under a notice's message: the notice grows to hold it, the message moves up.
void AddNoticeButton(GameObject& notice, const std::string& name, const std::string& caption, unsigned color,
                     std::function<void()> onClick) {
    GameObject* box = notice.FindChild("Box");
    if (!box) return;
    RectTransform::Of(*box).SetSize({440, 250});
    // The message is anchored to the top 60 percent of the box, which frees the lower part for the
    // button.
    if (GameObject* text = box->FindChild("Text")) RectTransform::Of(*text).SetAnchors({0, 0.4f}, {1, 1});
    GameObject& button = Element(name, *box, {0.5f, 0}, {220, 80}, {0, 65});
    Paint(button, kit::ButtonFace(), Color::Hex(color), true);
    button.AddComponent<Button>().AddOnClick(std::move(onClick));
    Caption(button, caption, 30);
}

// The desktop's review flow: a small dialog over the menu that offers the store page. It
// answers once, whichever button closes it.
void ShowReviewDialog(std::function<void()> answered) {
    MenuController* menu = MenuController::instance.Get();
    if (!menu) {
        answered();
        return;
    }
    GameObject& dialog = Fill("ReviewDialog", menu->GetGameObject());
    Paint(dialog, nullptr, Color(0, 0, 0, 0.6f), true);
    // Back is NOT NOW (set below, once the buttons exist).
    game::CloseOnBack& back = dialog.AddComponent<game::CloseOnBack>();
    GameObject& box = Element("Box", dialog, {0.5f, 0.5f}, {460, 320}, {0, 0});
    Paint(box, kit::Panel(), Color::Hex(0x14233C), false);
    Caption(Element("Title", box, {0.5f, 1}, {440, 60}, {0, -50}), game::T("review.title"), 36, Color::Hex(0xFFD23F));
    Caption(Element("Message", box, {0.5f, 1}, {440, 50}, {0, -110}), game::T("review.message"), 26);
    auto done = std::make_shared<std::function<void()>>(std::move(answered));
    Handle<GameObject> handle(&dialog);
    auto close = [done, handle](bool rate) {
        if (rate) UrlOpener::Current().Open(game::Global::m_StoreLink);
        if (GameObject* d = handle.Get()) GameObject::Destroy(d);
        if (*done) std::exchange(*done, nullptr)();
    };
    GameObject& rate = Element("Btn_Rate", box, {0.5f, 0}, {190, 80}, {-105, 70});
    Paint(rate, kit::ButtonFace(), Color::Hex(0x2E8B57), true);
    rate.AddComponent<Button>().AddOnClick([close] { close(true); });
    Caption(rate, game::T("review.rateNow"), 28);
    GameObject& later = Element("Btn_Later", box, {0.5f, 0}, {190, 80}, {105, 70});
    Paint(later, kit::ButtonFace(), Color::Hex(0x7F8C8D), true);
    later.AddComponent<Button>().AddOnClick([close] { close(false); });
    Caption(later, game::T("review.notNow"), 28);
    back.onBack = [close] { close(false); };
}

}  // namespace

namespace {

// The stadium the player will walk into paints its pictures for a few hundred milliseconds:
// done on a worker while the menu shows, its first frame finds them ready instead of freezing.
// A few frames in, so the menu's own first frame has the machine to itself; never headless,
// where nothing is drawn.
// Each picture, once painted, is uploaded in a frame of its own: the first upload with mipmaps
// also sets the rasteriser's mipmap pass up, which takes tens of milliseconds on a CPU one.
class PaintStadiumAhead : public Component {
public:
    void OnUpdate() override {
        RenderSystem* renderer = RenderSystem::Current();
        if (!renderer) {
            SetEnabled(false);
            return;
        }
        if (++frames_ == 10) {
            const std::int32_t stadium = game::InventoryController::GetCurrentItem(game::ShopProdType::Stadium);
            pictures_ = PicturesToPaintAhead(stadium < 0 ? 0 : stadium);
            Image::PaintAhead(pictures_);
        }
        if (frames_ <= 10) return;
        if (next_ >= pictures_.size()) {
            pictures_.clear();
            SetEnabled(false);
            return;
        }
        if (!pictures_[next_]->ReadyToRealize()) return;
        renderer->PrepareTexture(pictures_[next_]);
        ++next_;
    }

private:
    int frames_ = 0;
    std::vector<ImageRef> pictures_;
    std::size_t next_ = 0;
};

}  // namespace

void BuildMainMenu(Scene&) {
    AddProfileLoader();
    DesktopReviewManager::SetPrompt(ShowReviewDialog);

    GameObject& camera = GameObject::Create("Main Camera");
    camera.tag = game::tags::MainCamera;
    camera.GetTransform().SetPosition({0, 1.6f, -10});
    camera.AddComponent<Camera>().backgroundColor = Color::Hex(0x0E3B1E);
    camera.AddComponent<PaintStadiumAhead>();

    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    MenuController& menu = canvas.AddComponent<MenuController>();
    canvas.AddComponent<game::DUV::DeepLinkStarter>();
    menu.m_SoundController = SoundControllerTemplate();
    menu.m_AdsController = AdsManagerTemplate();
    menu.m_LocalNotificationsController = LocalNotificationsTemplate();
    menu.m_GSController = GameServicesTemplate();

    GameObject& sky = Fill("Background", canvas);
    // The backdrop is painted once per process, not on every return to the menu.
    // A seated crowd: the first pose alone.
    static const SpriteRef crowd = ImagePaint::MakeSprite(art::Crowd(512, 512, Color::Hex(0xD32F2F), Color::Hex(0x1E5BC6), 1));
    static const SpriteRef lawn = ImagePaint::MakeSprite(art::Lawn());
    static const SpriteRef boards = ImagePaint::MakeSprite(art::Boards(1024, 64));
    // The crowd and the lawn paint on the worker while the rest of the menu is built (the
    // boards' lettering needs the font, which is the main thread's).
    if (RenderSystem::Current()) Image::PaintAhead({crowd->image, lawn->image});
    Paint(sky, crowd, Color(0.55f, 0.6f, 0.7f, 1.0f), false);
    sky.AddComponent<game::RepeatAcross>();  // people, not stretched, in a window of any shape
    // The lower half is pitch, opaque, its far edge above the first button with the boards
    // along it, in the gap under the subtitle: nothing of the crowd shows under the buttons,
    // and no board sticks out beside one.
    GameObject& pitch = GameObject::Create("Pitch", &canvas.GetTransform());
    RectTransform::Of(pitch).SetAnchors({0, 0}, {1, 0.5f}).SetSize({0, 90}).SetPosition({0, 45});
    Paint(pitch, lawn, Color::White(), false);
    // Three lengths of boards, so a screen wider than the reference still sees no end.
    for (float x : {-640.0f, 0.0f, 640.0f})
        Paint(Element("Boards", canvas, {0.5f, 0.5f}, {640, 34}, {x, 90}), boards, Color(0.85f, 0.85f, 0.85f, 1.0f), false);

    // The main panel: title and the game types.
    GameObject& main = Fill("Menu", canvas);
    menu.m_Menu = &main;
    GameObject& title = Element("Title", main, {0.5f, 1}, {520, 170}, {0, -230});
    Paint(title, kit::Panel(), Color(0, 0, 0, 0.55f), false);
    Caption(title, "CURLSHOT", 80, Color::Hex(0xFFD23F)).display = true;
    AddShine(title);
    GameObject& subtitle = Element("Subtitle", main, {0.5f, 1}, {520, 50}, {0, -345});
    Caption(subtitle, game::T("menu.subtitle"), 30);

    struct Entry {
        const char* name;
        const char* caption;  // the key of its text
        void (MenuController::*handler)();
        unsigned color;
    } entries[] = {
        {"Btn_Tournament", "menu.tournament", &MenuController::Tournament, 0x1E5AA8},
        {"Btn_TimeAttack", "menu.timeAttack", &MenuController::TimeAttack, 0xC0392B},
        {"Btn_Practice", "menu.practice", &MenuController::Practice, 0x2E8B57},
        {"Btn_Tutorial", "menu.howToPlay", &MenuController::HowTo, 0x8E44AD},
    };
    // Portrait: the game types stacked in the middle over the bottom row; landscape: the
    // same buttons on the left, the row of tiles beside them.
    game::ScreenShapeLayout& layout = main.AddComponent<game::ScreenShapeLayout>();
    float y = 20;
    for (const Entry& e : entries) {
        GameObject& b =
            MenuButton(e.name, main, {0.5f, 0.5f}, {400, 100}, {0, y}, e.color, game::T(e.caption), 38, menu, e.handler);
        AddShine(b);
        layout.places.push_back({&b, {0, y}, {-330, y - 10}});
        y -= 120;
    }

    // The bottom row: shop, daily gift, achievements, leaderboards, rate.
    GameObject& row = Element("BottomBar", main, {0.5f, 0}, {600, 130}, {0, 95});
    layout.places.push_back({&row, {0, 95}, {330, 330}});
    IconButton("Btn_Shop", row, {0.5f, 0.5f}, {-240, 0}, 0xE67E22, art::BallIcon(96), game::T("menu.shop"), menu,
               &MenuController::OpenShop);
    menu.m_ButtonDailyGift = &IconButton("Btn_DailyGift", row, {0.5f, 0.5f}, {-120, 0}, 0xD35400, art::GiftIcon(96),
                                         game::T("menu.gift"), menu, &MenuController::OpenDailyGifts);
    IconButton("Btn_Achievements", row, {0.5f, 0.5f}, {0, 0}, 0x16A085, art::TrophyIcon(96), game::T("menu.awards"), menu,
               &MenuController::ShowAchievements);
    GameObject& leaderboard = Fill("PanelLeaderboard", row);
    menu.m_PanelLeaderboard = &leaderboard;
    menu.m_ButtonLeaderboard = &IconButton("Btn_Leaderboards", leaderboard, {0.5f, 0.5f}, {120, 0}, 0x2980B9,
                                           art::PodiumIcon(96), game::T("menu.ranks"), menu, &MenuController::ShowLeaderboards);
    IconButton("Btn_Rate", row, {0.5f, 0.5f}, {240, 0}, 0xF1C40F, art::StarIcon(96), game::T("menu.rate"), menu,
               &MenuController::OpenStoreLink);

    BuildShopPanel(canvas, menu);

    // The top bar: coins on the left, the sound switch on the right.
    GameObject& coins = MenuButton("Btn_Coins", canvas, {0, 1}, {220, 76}, {130, -60}, 0x000000, "", 0, menu,
                                   &MenuController::OpenCoinsShop);
    coins.GetComponent<UiImage>()->color = Color(0, 0, 0, 0.55f);
    Paint(Element("Coin", coins, {0, 0.5f}, {56, 56}, {38, 0}), kit::Coin(96), Color::White(), false);
    GameObject& coinsText = Element("Txt_Coins", coins, {0.5f, 0.5f}, {140, 70}, {30, 0});
    menu.m_CoinsTxt = &Caption(coinsText, "0", 36, Color::Hex(0xFFD23F), TextAnchor::MiddleLeft);
    coins.SetActive(false);
    menu.m_CoinsButton = &coins;

    GameObject& sound = MenuButton("Btn_Sound", canvas, {1, 1}, {90, 90}, {-60, -60}, 0x000000, "", 0, menu,
                                   &MenuController::SoundUpdate);
    sound.GetComponent<UiImage>()->color = Color(0, 0, 0, 0.55f);
    GameObject& on = Element("SoundOn", sound, {0.5f, 0.5f}, {60, 60}, {0, 0});
    Paint(on, art::SoundOnIcon(96), Color::White(), false);
    GameObject& off = Element("SoundOff", sound, {0.5f, 0.5f}, {60, 60}, {0, 0});
    Paint(off, art::SoundOffIcon(96), Color::White(), false);
    menu.m_SoundOn = &on;
    menu.m_SoundOff = &off;
    menu.m_SoundMore = {&sound};
    SettingsButton(canvas, {1, 1}, {-160, -60}, {90, 90}, SettingsFrom::Menu);

    BuildCoinsPanel(canvas, menu);
    BuildDailyGiftPanel(canvas, menu, *menu.m_ButtonDailyGift.Get());

    menu.m_PanelVideoLoading = &Notice("PanelVideoLoading", canvas, game::T("video.loading"));
    GameObject& failed = Notice("PanelVideoFailed", canvas, game::T("video.failed"));
    menu.m_PanelVideoFailed = &failed;
    Handle<GameObject> failedHandle(&failed);
    AddNoticeButton(failed, "Btn_OK", game::T("common.ok"), 0x1E5AA8, [failedHandle] {
        if (GameObject* panel = failedHandle.Get()) panel->SetActive(false);
    });
    failed.AddComponent<game::CloseOnBack>().onBack = [failedHandle] {
        if (GameObject* panel = failedHandle.Get()) panel->SetActive(false);
    };
    menu.m_ForceUpdate = &Notice("ForceUpdate", canvas, game::T("update.message"));
    AddNoticeButton(*menu.m_ForceUpdate, "Btn_Update", game::T("update.button"), 0x2E8B57,
                    [] { UrlOpener::Current().Open(game::Global::GetUpdateLink()); });

    menu.m_QuitCard = &kit::QuestionCard("QuitCard", canvas, game::T("quit.question"),
                                         {{"Btn_Quit", game::T("quit.yes"), 0xC0392B, [] { Application::Quit(); }},
                                          {"Btn_Cancel", game::T("quit.no"), kit::kCloseColor, nullptr}});

    GameObject& loading = Fill("Loading", canvas);
    Paint(loading, nullptr, Color::Hex(kLoadingColour), true);
    Caption(loading, game::T(kLoadingLine), kLoadingTextSize);
    loading.SetActive(false);
    menu.m_LoadingMenu = &loading;
}

}  // namespace scenes
