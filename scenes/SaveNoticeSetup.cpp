#include "scenes/SaveNoticeSetup.h"

#include "engine/ui/Ui.h"
#include "game/ui/SaveNotice.h"
#include "game/util/Strings.h"

namespace scenes {

using namespace engine;

GameObject& BuildSaveNotice() {
    // The watcher sits outside the canvas, so a hidden strip leaves no canvas in the scene.
    GameObject& holder = GameObject::Create("SaveNoticeHolder");
    game::SaveNotice& notice = holder.AddComponent<game::SaveNotice>();

    GameObject& canvasObject = GameObject::Create("SaveNotice", &holder.GetTransform());
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
    // Above every scene's canvases and loading screens, and above what the platform's services
    // draw over the game (a banner ad shares the bottom edge): losing progress matters more.
    canvas.sortingOrder = 32000;
    // Play goes on under it: the pointer passes through.
    canvasObject.AddComponent<CanvasGroup>().blocksRaycasts = false;

    // Along the bottom edge, under the menu's buttons and the match's ball, where it hides
    // nothing a player needs.
    GameObject& strip = GameObject::Create("Strip", &canvasObject.GetTransform());
    RectTransform::Of(strip).SetAnchors({0, 0}, {1, 0}).SetSize({0, 40}).SetPosition({0, 20});
    UiImage& back = strip.AddComponent<UiImage>();
    back.color = Color::Hex(0x8E1B1B, 0.92f);
    back.raycastTarget = false;

    GameObject& textObject = GameObject::Create("Text", &strip.GetTransform());
    RectTransform::Of(textObject).SetAnchors({0, 0}, {1, 1}).SetSize({0, 0});
    Text& text = textObject.AddComponent<Text>();
    text.text = game::T(game::SaveNotice::kMessage);
    text.fontSize = 24;
    text.alignment = TextAnchor::MiddleCenter;
    text.bold = true;
    text.color = Color::White();
    text.raycastTarget = false;

    notice.m_Notice = &canvasObject;
    canvasObject.SetActive(false);
    return holder;
}

}  // namespace scenes
