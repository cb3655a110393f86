#pragma once
// What the two match-end panels (the ordinary one and the tournament platform's) share: the
// match's score, the state of their buttons, paying the coins and their double-reward video.
#include <cstdint>

#include "engine/core/Core.h"
#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/rewards/ButtonState.h"
#include "game/services/AdsManager.h"

namespace game::matchend {

// The running match's score; 0 without a match.
inline std::int32_t MatchScore() {
    GameLogic* logic = GameLogic::instance.Get();
    return logic ? logic->Score : 0;
}

// The one place a match's coins reach the wallet: a claim or a submission (after any rewarded
// video's multiplier), and a leave or a quit with a panel still open. Saved at once, so a
// crash after it loses nothing.
inline void PayCoins(std::int32_t coins) {
    if (!InventoryController::m_IsInventoryLoaded) InventoryController::Load();
    InventoryController::m_ObsCoins += coins;
    InventoryController::Save();
}

// Leaving with the panel open (a restart, the menu, Escape, quitting) pays the plain score
// that no claim has: the multiplied reward is paid only by a claim. `paid` is the panel's own
// flag, so each match is paid once whichever way it ends.
inline void PayUnclaimed(bool& paid, const engine::Handle<engine::GameObject>& menu) {
    const engine::GameObject* shown = menu.Get();
    if (paid || !shown || !shown->ActiveInHierarchy()) return;
    paid = true;
    PayCoins(MatchScore());
}

// The panel takes its zone's video route: an earned video runs its GetDoubleRewrad; one that
// earned nothing clears the match's "asked for" flag unless the panel's triple was granted.
template <class Panel>
void TakeDoubleRoute(EAdsZone zone, Panel& panel) {
    engine::Handle<Panel> self(&panel);
    AdsManager::SetRouteTarget(zone, panel,
                               {[self] {
                                    if (Panel* p = self.Get()) p->GetDoubleRewrad();
                                },
                                [self] {
                                    Panel* p = self.Get();
                                    GameLogic* logic = GameLogic::instance.Get();
                                    if (p && logic && !p->DoubleGranted()) logic->m_IsDouble = false;
                                }});
}

}  // namespace game::matchend
