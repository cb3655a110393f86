#include "scenes/Scenes.h"

#include "engine/core/Core.h"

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
}

}  // namespace scenes
