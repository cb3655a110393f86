/*
 * Creates the building blocks of the game's screens and assembles them into buttons, title boxes
 * and question cards. Element, Span and Fill place an object; Paint and Label then add one
 * component to it, and the larger builders chain these calls. Sprites come from per-process maps,
 * so elements that ask for the same recipe share one picture and differ by tint. A question card
 * is returned inactive, with its buttons and focus frames registered in matching order on its
 * ConfirmCard.
 */
#include "scenes/UiKit.h"

#include <map>
#include <utility>

#include "game/ui/CloseOnBack.h"
#include "game/ui/ConfirmCard.h"
#include "scenes/art/ArtKit.h"

namespace scenes::kit {

using namespace engine;

namespace {

// One sprite per recipe, made on first use.
template <typename Key, typename Make>
const SpriteRef& Kept(std::map<Key, SpriteRef>& kept, const Key& key, Make make) {
    // `make` runs on a miss only. The reference handed back stays good as later recipes are added,
    // because a std::map doesn't move its nodes.
    auto it = kept.find(key);
    if (it == kept.end()) it = kept.emplace(key, make()).first;
    return it->second;
}

}  // namespace

const SpriteRef& Panel(int radius, bool outline) {
    static std::map<std::pair<int, bool>, SpriteRef> kept;
    // Both values shape the picture, so both form the key: radius 24 with and without an outline
    // are two entries.
    return Kept(kept, std::pair{radius, outline}, [&] { return art::RoundedPanel(radius, outline); });
}

const SpriteRef& ButtonFace(int radius) {
    static std::map<int, SpriteRef> kept;
    return Kept(kept, radius, [&] { return art::Button(radius); });
}

const SpriteRef& Coin(int size) {
    static std::map<int, SpriteRef> kept;
    return Kept(kept, size, [&] { return art::CoinIcon(size); });
}

GameObject& Element(const std::string& name, GameObject& parent, Vector2 anchor, Vector2 size, Vector2 position) {
    GameObject& o = GameObject::Create(name, &parent.GetTransform());
    RectTransform::Of(o).SetAnchors(anchor, anchor).SetSize(size).SetPosition(position);
    return o;
}

GameObject& Span(const std::string& name, GameObject& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                 Vector2 position) {
    GameObject& o = GameObject::Create(name, &parent.GetTransform());
    RectTransform::Of(o).SetAnchors(anchorMin, anchorMax).SetSize(size).SetPosition(position);
    return o;
}

GameObject& Fill(const std::string& name, GameObject& parent) {
    GameObject& o = GameObject::Create(name, &parent.GetTransform());
    RectTransform::Of(o).Stretch();
    return o;
}

UiImage& Paint(GameObject& o, SpriteRef sprite, const Color& color, bool raycast) {
    UiImage& image = o.AddComponent<UiImage>();
    image.sprite = std::move(sprite);
    image.color = color;
    image.raycastTarget = raycast;
    return image;
}

Text& Label(GameObject& o, const std::string& text, float size, const Color& color, TextAnchor alignment, bool bold) {
    Text& label = o.AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.alignment = alignment;
    label.bold = bold;
    label.color = color;
    label.raycastTarget = false;
    return label;
}

Text& Caption(GameObject& parent, const std::string& text, float size, const Color& color, TextAnchor alignment) {
    return Label(Fill("Text", parent), text, size, color, alignment, true);
}

GameObject& Button(const std::string& name, GameObject& parent, Vector2 anchor, Vector2 size, Vector2 position,
                   unsigned color, const std::string& caption, float fontSize, std::function<void()> onClick) {
    GameObject& b = Element(name, parent, anchor, size, position);
    Paint(b, ButtonFace(), Color::Hex(color), true);
    // The qualified name is needed: inside this namespace plain Button means the builder itself,
    // not the component.
    b.AddComponent<engine::Button>().AddOnClick(std::move(onClick));
    Label(Fill("Text", b), caption, fontSize, Color::White());
    return b;
}

GameObject& Box(GameObject& layer, Vector2 size, const std::string& title) {
    GameObject& box = Element("Box", layer, {0.5f, 0.5f}, size, {0, 0});
    // The box takes the presses that miss its buttons, so nothing falls through to the dimming.
    Paint(box, Panel(), Color::Hex(kBoxColor), true);
    // The title is 40 narrower than the box, which leaves 20 on either side: 420 in a box of 460.
    Label(Element("Title", box, {0.5f, 1}, {size.x - 40, 60}, {0, -50}), title, 40, Color::Hex(kGold));
    return box;
}

GameObject& QuestionCard(const std::string& name, GameObject& parent, const std::string& title,
                         std::vector<CardButton> buttons) {
    GameObject& layer = Fill(name, parent);
    Paint(layer, nullptr, Color(0, 0, 0, 0.6f), true);
    GameObject& box = Box(layer, {460, 260}, title);
    game::ConfirmCard& card = layer.AddComponent<game::ConfirmCard>();
    Handle<GameObject> handle(&layer);
    // Centres the row on the box. Two buttons give left = -105 and so -105 and 105; being 190 wide
    // they reach 200 either way, inside the box's 230. One button gives 0.
    const float step = 210.0f, left = -step * (static_cast<float>(buttons.size()) - 1) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto action = std::move(buttons[i].onClick);
        const Vector2 at{left + step * static_cast<float>(i), 70};
        // The keyboard's focus: a light rim around the button, drawn behind it.
        GameObject& frame = Element("Focus_" + buttons[i].name, box, {0.5f, 0}, {202, 92}, at);
        // The frame is 12 larger than the button both ways, so 6 shows on each side; the larger
        // corner radius keeps the rim even round the corners. It takes no presses.
        Paint(frame, ButtonFace(32), Color::Hex(0xFFD23F), false);
        GameObject& b = Button(buttons[i].name, box, {0.5f, 0}, {190, 80}, at, buttons[i].color, buttons[i].caption, 30,
                               [handle, action] {
                                   game::ConfirmCard::Close(handle);
                                   if (action) action();
                               });
        // Button i and frame i must stay paired, so both lists grow in the same pass.
        card.m_Buttons.emplace_back(b.GetComponent<engine::Button>());
        card.m_FocusFrames.emplace_back(&frame);
    }
    // back() on an empty vector is undefined, so a card without buttons gets an empty handle, and
    // going back then does nothing.
    Handle<engine::Button> last = card.m_Buttons.empty() ? Handle<engine::Button>() : card.m_Buttons.back();
    // Going back presses the last button rather than calling its action, so it takes the same path
    // as a click: close first, then act.
    layer.AddComponent<game::CloseOnBack>().onBack = [last] {
        if (engine::Button* b = last.Get()) b->Press();
    };
    layer.SetActive(false);
    return layer;
}

}  // namespace scenes::kit
