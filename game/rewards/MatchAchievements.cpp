/*
 * Passes each match event straight to a static function of GameServicesController, so the
 * component itself keeps no counts or state between events.
 */
#include "game/rewards/MatchAchievements.h"

#include "game/rewards/GameServicesController.h"

namespace game {

void MatchAchievements::OnGoal(const MatchGoal& e) {
    GameServicesController::CountGoal(e.type);
}

void MatchAchievements::OnMiss(const MatchMiss&) {
    GameServicesController::CountMiss();
}

void MatchAchievements::OnGameOver(const MatchOver& e) {
    GameServicesController::MatchEnded(e.type, e.score);
}

}  // namespace game
