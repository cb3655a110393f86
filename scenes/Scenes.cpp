#include "scenes/Scenes.h"

#include "engine/core/Core.h"
#include "scenes/MatchTuning.h"
#include "scenes/Stadium.h"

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
    engine.RegisterScene("main", [](Scene& scene) { BuildStadium(scene, 0, MatchTuning::Load(MatchTuning::DefaultFile())); });
}

}  // namespace scenes
