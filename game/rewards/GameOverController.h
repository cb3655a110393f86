#pragma once
// The match-end panel, as far as the match controller reaches into it: the handle, the panel
// object and opening it. The panel's rewards, revive offer and buttons come with the
// match-end work; until then no stadium holds one and the handle reads absent.
#include "engine/core/Core.h"

namespace game {

class GameOverController : public engine::Component {
public:
    static inline engine::Handle<GameOverController> instance;

    engine::Handle<engine::GameObject> gameOverMenu;

    void OnCreate() override { instance = this; }

    // Opens the panel (only its first step so far: show it).
    void ShowMenu() {
        if (auto* menu = gameOverMenu.Get()) menu->SetActive(true);
    }
};

}  // namespace game
