// Global::Init lives with the match it starts, so the shared state in util/ stays free of the
// match's and the HUD's headers.
#include "engine/core/Log.h"
#include "game/match/GameLogic.h"
#include "game/ui/GameplayMenuController.h"
#include "game/util/Global.h"

namespace game {

using namespace engine;

void Global::Init() {
    m_GameOver = false;
    GameLogic* logic = GameLogic::instance.Get();
    FAIL_IF(!logic, Error, "Global.Init: no match controller in the loaded scene");
    logic->gameType = m_GameType;
    GameplayMenuController* hud = GameplayMenuController::instance.Get();
    if (!hud) return;
    switch (m_GameType) {
        case GameType::Tutorial:
            hud->HideScore();
            hud->HidePause();
            hud->HideCounters();
            break;
        case GameType::Practice:
            hud->HideScore();
            hud->HideCounters();
            break;
        case GameType::Tournament: hud->ShowBallCounter(); break;
        case GameType::TimeAttack: hud->ShowTimeCounter(); break;
    }
}

}  // namespace game
