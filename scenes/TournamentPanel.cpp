/*
 * Builds the match-end panel that GameOverControllerDUV drives: a dimming layer holding a card
 * with the coin total, a reward box with its two buttons, a note and a way past the offer. Local
 * helpers create an element and then put a picture, a text or a button on it, while the builder
 * hands the controller pointers to the pieces it works with. The controller sits on a root that
 * stays active; the menu below it is built complete and then hidden.
 */
#include "scenes/TournamentPanel.h"

#include <string>

#include "engine/ui/Ui.h"
#include "game/rewards/AttentionPulse.h"
#include "game/rewards/GameOverControllerDUV.h"
#include "scenes/UiKit.h"
#include "scenes/art/ArtKit.h"
#include "game/util/Strings.h"

namespace scenes {

using namespace engine;
using game::GameOverControllerDUV;

namespace {

// With equal anchors `size` is the element's own size; with anchors apart it is added to the span
// between them, so {0, 0} to {1, 1} with size {0, 0} fills the parent.
GameObject& Element(const std::string& name, GameObject& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                    Vector2 position = {}) {
    GameObject& o = GameObject::Create(name, &parent.GetTransform());
    RectTransform::Of(o).SetAnchors(anchorMin, anchorMax).SetSize(size).SetPosition(position);
    return o;
}

UiImage& Paint(GameObject& o, const Color& color, SpriteRef sprite = nullptr, bool raycast = false) {
    UiImage& image = o.AddComponent<UiImage>();
    image.color = color;
    image.sprite = std::move(sprite);
    image.raycastTarget = raycast;
    return image;
}

Text& Words(GameObject& o, const std::string& text, float size, const Color& color = Color::White()) {
    Text& label = o.AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.alignment = TextAnchor::MiddleCenter;
    label.bold = true;
    label.color = color;
    label.raycastTarget = false;
    return label;
}

Button& Pressable(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 size, Vector2 position,
                  const std::string& caption, unsigned color) {
    GameObject& o = Element(name, parent, anchor, anchor, size, position);
    // One face serves every button made here; the image's colour tints it, so the picture itself
    // stays neutral.
    static const SpriteRef face = kit::ButtonFace();
    Paint(o, Color::Hex(color), face, true);
    Button& button = o.AddComponent<Button>();
    // The caption covers the whole button, but Words turns its raycast off, so a press on the
    // letters still reaches the picture below that carries the button.
    Words(Element("Caption", o, {0, 0}, {1, 1}, {0, 0}), caption, 30);
    return button;
}

}  // namespace

// The reward box's body keeps its children in the order the controller counts on: 0 caption,
// 1 amount, 2 coin, 3 collect, 4 double reward.
void BuildDUVGameOver(GameObject& canvasObject) {
    GameObject& root = Element("GameOverDUV", canvasObject, {0, 0}, {1, 1}, {0, 0});
    GameOverControllerDUV& over = root.AddComponent<GameOverControllerDUV>();
    GameObject& menu = Element("GameOverMenu", root, {0, 0}, {1, 1}, {0, 0});
    // Raycast is on so that this layer takes presses aimed beside the buttons; without it they
    // would go through to the canvas behind.
    Paint(menu, Color(0, 0, 0, 0.72f), nullptr, true);
    over.gameOverMenu = &menu;

    const Color gold = Color::Hex(0xFFD23F);
    GameObject& card = Element("Card", menu, {0.5f, 0.5f}, {0.5f, 0.5f}, {460, 260}, {0, 270});
    Paint(card, Color::Hex(0x14233C, 0.95f), kit::Panel());
    Words(Element("Title", card, {0, 1}, {1, 1}, {0, 70}, {0, -50}), game::T("duv.title"), 44, gold);
    Words(Element("Subtitle", card, {0, 1}, {1, 1}, {0, 40}, {0, -100}), game::T("duv.subtitle"), 28);
    // Caption and total share one line: the first takes the card's left half, the second the right
    // half.
    Words(Element("TotalCaption", card, {0, 1}, {0.5f, 1}, {0, 60}, {0, -180}), game::T("over.yourCoins"), 28);
    over.m_TxtAllCoins = &Words(Element("Txt_AllCoins", card, {0.5f, 1}, {1, 1}, {0, 60}, {0, -180}), "0", 40);

    // Taking positions as centres, the card spans 140 to 400 and this box -145 to 105, which
    // leaves a gap of 35; the note and the last button follow below.
    GameObject& reward = Element("RewardPanel", menu, {0.5f, 0.5f}, {0.5f, 0.5f}, {460, 250}, {0, -20});
    over.m_RewardPanel = &reward;
    GameObject& body = Element("Body", reward, {0, 0}, {1, 1}, {0, 0});
    Paint(body, Color::Hex(0x1F7A3A, 0.95f), kit::Panel());
    Words(Element("Caption", body, {0, 1}, {1, 1}, {0, 50}, {0, -35}), game::T("over.reward"), 30);
    Words(Element("Amount", body, {0.5f, 1}, {0.5f, 1}, {200, 70}, {30, -95}), "0", 52, gold);
    Paint(Element("Coin", body, {0.5f, 1}, {0.5f, 1}, {56, 56}, {-90, -95}), Color::White(), kit::Coin(96));
    // Button captions are children of their buttons, so they don't shift the indexes of the body's
    // own children.
    Pressable(body, "Btn_Collect", {0.25f, 0}, {190, 80}, {0, 60}, game::T("duv.collect"), 0x1E5AA8)
        .AddOnClick(over, &GameOverControllerDUV::SubmitScore);
    Button& doubled = Pressable(body, "Btn_Double", {0.75f, 0}, {190, 80}, {0, 60}, game::T("duv.doubleVideo"), 0xE67E22);
    doubled.AddOnClick(over, &GameOverControllerDUV::DoubleRewardClicked);
    doubled.GetGameObject().AddComponent<game::AttentionPulse>();
    over.m_DoubleButton = &doubled;

    Words(Element("Note", menu, {0.5f, 0.5f}, {0.5f, 0.5f}, {460, 50}, {0, -180}),
          game::T("duv.sendsScore"), 22, Color(1, 1, 1, 0.8f));
    // The way past the video offer, a moment after the panel opens.
    Button& noThanks = Pressable(menu, "Btn_NoThanks", {0.5f, 0.5f}, {300, 70}, {0, -260}, game::T("duv.noThanks"), 0x7F8C8D);
    noThanks.AddOnClick(over, &GameOverControllerDUV::SubmitScore);
    over.m_NoThanksButton = &noThanks.GetGameObject();
    // The button is switched off by itself as well as with the menu, so opening the menu doesn't
    // show it; it needs its own SetActive(true).
    noThanks.GetGameObject().SetActive(false);
    menu.SetActive(false);
}

}  // namespace scenes
