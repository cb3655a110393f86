#include "scenes/Scenes.h"

#include "engine/core/Camera.h"
#include "engine/core/Core.h"
#include "engine/render/ArtKit.h"
#include "engine/ui/Ui.h"
#include "game/util/Global.h"
#include "scenes/MatchTuning.h"
#include "scenes/Stadium.h"
#include "scenes/StadiumDressing.h"

namespace scenes {

using namespace engine;

namespace {

GameObject& Panel(const std::string& name, GameObject& parent, Vector2 anchor, Vector2 size, Vector2 position) {
    GameObject& o = GameObject::Create(name, &parent.GetTransform());
    RectTransform::Of(o).SetAnchors(anchor, anchor).SetSize(size).SetPosition(position);
    return o;
}

Text& Caption(GameObject& parent, const std::string& text, float size, const Color& color = Color::White()) {
    GameObject& o = GameObject::Create("Text", &parent.GetTransform());
    RectTransform::Of(o).SetAnchors({0, 0}, {1, 1}).SetSize({0, 0});
    Text& label = o.AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.alignment = TextAnchor::MiddleCenter;
    label.bold = true;
    label.color = color;
    label.raycastTarget = false;
    return label;
}

// Scene 0 until the real menu lands: a title and one button per game type, each starting
// the first stadium.
void BuildMainMenu(Scene&) {
    GameObject& camera = GameObject::Create("Main Camera");
    camera.tag = "MainCamera";
    camera.GetTransform().SetPosition({0, 1.6f, -10});
    camera.AddComponent<Camera>().backgroundColor = Color::Hex(0x0E3B1E);

    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& sky = GameObject::Create("Background", &canvas.GetTransform());
    RectTransform::Of(sky).SetAnchors({0, 0}, {1, 1}).SetSize({0, 0});
    UiImage& skyImage = sky.AddComponent<UiImage>();
    skyImage.sprite = ArtKit::MakeSprite(ArtKit::Crowd(1024, 512));
    skyImage.color = Color(0.55f, 0.6f, 0.7f, 1.0f);
    skyImage.raycastTarget = false;

    GameObject& title = Panel("Title", canvas, {0.5f, 1}, {560, 200}, {0, -200});
    UiImage& plate = title.AddComponent<UiImage>();
    plate.sprite = ArtKit::RoundedPanel();
    plate.color = Color(0, 0, 0, 0.55f);
    plate.raycastTarget = false;
    Caption(title, "CURLSHOT", 84, Color::Hex(0xFFD23F));
    GameObject& subtitle = Panel("Subtitle", canvas, {0.5f, 1}, {560, 60}, {0, -340});
    Caption(subtitle, "Swipe up. Curl it in.", 34);

    struct Entry {
        const char* name;
        const char* caption;
        game::GameType type;
        unsigned color;
    } entries[] = {
        {"Btn_Tournament", "TOURNAMENT", game::GameType::Tournament, 0x1E5AA8},
        {"Btn_TimeAttack", "TIME ATTACK", game::GameType::TimeAttack, 0xC0392B},
        {"Btn_Practice", "PRACTICE", game::GameType::Practice, 0x2E8B57},
        {"Btn_Tutorial", "TUTORIAL", game::GameType::Tutorial, 0x8E44AD},
    };
    float y = -80;
    for (const Entry& e : entries) {
        GameObject& b = Panel(e.name, canvas, {0.5f, 0.5f}, {420, 110}, {0, y});
        UiImage& image = b.AddComponent<UiImage>();
        image.sprite = ArtKit::Button();
        image.color = Color::Hex(e.color);
        const game::GameType type = e.type;
        b.AddComponent<Button>().AddOnClick([type] {
            game::Global::m_GameType = type;
            SceneManager::LoadScene(1);
        });
        Caption(b, e.caption, 40);
        y -= 135;
    }
}

}  // namespace

void RegisterAll(Engine& engine) {
    engine.RegisterScene("mainMenu", BuildMainMenu);
    // Stadium i is scene i + 1; the first is the one "main" names.
    for (int stadium = 0; stadium < kStadiumCount; ++stadium) {
        const std::string name = stadium == 0 ? "main" : "stadium_" + std::to_string(stadium);
        engine.RegisterScene(name, [stadium](Scene& scene) {
            BuildStadium(scene, stadium, MatchTuning::Load(MatchTuning::DefaultFile()));
        });
    }
}

}  // namespace scenes
