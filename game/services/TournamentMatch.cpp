// The start and the end of a match for the tournament platform.
#include "engine/core/Core.h"
#include "game/match/GameLogic.h"
#include "game/services/DUV_DeepLinkManager.h"
#include "game/ui/MenuController.h"
#include "game/util/Global.h"

namespace game {

using namespace engine;

void Global::PlayDUVAMatch() {
    MenuController* menu = MenuController::instance.Get();
    FAIL_IF(!menu || SceneManager::ActiveSceneIndex() != 0, Warning,
            "SetDUVTournament - the main menu is not open; the tournament match is dropped");
    m_IsDUVTournament = true;
    Log::Info("SetDUVTournament - True");
    menu->TimeAttack();
}

void GameLogic::EndDUVTournament(std::int32_t withScore) {
    Log::Info("DUV Tournament Ended");
    Global::m_IsDUVTournament = false;
    // Everything from the stadium's load up to the submission counts, rounded to hundredths
    // with halves to even (62.125 s is 62.12, 62.375 s is 62.38).
    MatchTime = Time::TimeSinceLevelLoad();
    MatchTime = Round(MatchTime, 2);
    if (DUV::DUV_DeepLinkManager* manager = DUV::DUV_DeepLinkManager::Instance())
        manager->SendRoundStatsToDUV(static_cast<float>(withScore), MatchTime);
    SceneManager::LoadScene(0);
}

}  // namespace game
