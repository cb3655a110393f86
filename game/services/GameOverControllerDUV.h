#pragma once
// The tournament platform's match-end panel, as far as the match controller reaches into it.
// The panel itself comes with the tournament platform work; until then no stadium holds one
// and the handle reads absent.
#include "engine/core/Core.h"

namespace game {

class GameOverControllerDUV : public engine::Component {
public:
    static inline engine::Handle<GameOverControllerDUV> instance;

    engine::Handle<engine::GameObject> gameOverMenu;

    void OnCreate() override { instance = this; }

    // Opens the panel (only its first step so far: show it).
    void ShowMenu() {
        if (auto* menu = gameOverMenu.Get()) menu->SetActive(true);
    }
};

}  // namespace game
