/*
 * load() fills the async handle and holds the switch; ActivateScene later releases it through the
 * same handle.
 */
#include "game/ui/LevelLoader.h"

namespace game {

using namespace engine;

void LevelLoader::OnStart() { StartLoading(); }

void LevelLoader::StartLoading() { StartRoutine(load()); }

Routine LevelLoader::load() {
    async = SceneManager::LoadSceneAsync(levelName);
    // Set right after the load begins, since a scene that is ready with activation allowed would
    // switch by itself.
    async->allowSceneActivation = false;
    // With activation held the load cannot finish, so this waits for ActivateScene.
    co_await WaitFor{async};
}

void LevelLoader::ActivateScene() {
    // Before load() has run there is no handle, so an early call is dropped, not remembered.
    if (async) async->allowSceneActivation = true;
}

const OperationTable& LevelLoader::Operations() const {
    static const OperationTable table = OperationTable::For<LevelLoader>()
                                            .Add("StartLoading", &LevelLoader::StartLoading)
                                            .Add("ActivateScene", &LevelLoader::ActivateScene)
                                            .AddRoutine("load", &LevelLoader::load);
    return table;
}

}  // namespace game
