#include "scenes/Scenes.h"

#include "engine/core/Core.h"
#include "scenes/MatchTuning.h"
#include "scenes/Stadium.h"
#include "scenes/StadiumDressing.h"

namespace scenes {

using namespace engine;

namespace {

// Scene 0 until the menu lands: a camera and an empty canvas.
void BuildMainMenu(Scene&) {
    GameObject& camera = GameObject::Create("Main Camera");
    camera.tag = "MainCamera";
    camera.GetTransform().SetPosition({0, 1.6f, -10});
    GameObject::Create("Canvas");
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
