#pragma once
// Loads the scene named levelName in the background as soon as its own scene starts, and
// holds the switch until ActivateScene, so a scene can finish what it shows first.
#include <memory>
#include <string>

#include "engine/core/Core.h"

namespace game {

class LevelLoader : public engine::Component {
public:
    std::string levelName;
    std::shared_ptr<engine::SceneLoad> async;

    void OnStart() override;

    void StartLoading();
    void ActivateScene();

    const engine::OperationTable& Operations() const override;

private:
    engine::Routine load();
};

}  // namespace game
