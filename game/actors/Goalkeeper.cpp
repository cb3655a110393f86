/*
 * Slides the keeper by handing its transform, start position and direction flag to SlideSideToSide
 * each unpaused frame, and switches on the one model whose list index equals the obstacle skin in
 * use.
 */
#include "game/actors/Goalkeeper.h"

#include <string>

#include "game/actors/SideToSide.h"
#include "game/profile/InventoryController.h"
#include "game/util/Global.h"

namespace game {

using namespace engine;

void Goalkeeper::OnStart() {
    startPos = GetTransform().Position();
}

void Goalkeeper::OnUpdate() {
    if (Global::m_IsPaused) return;
    SlideSideToSide(GetTransform(), startPos, moveRange, moveSpeed, bChangeSide);
}

// Hides nothing itself: the models must start inactive, or two would show at once.
void GoalKeeperVariator::UpdateGoalKeeper() {
    const std::int32_t skin = InventoryController::GetCurrentItem(ShopProdType::Obstacle);
    if (skin < 0 || skin >= static_cast<std::int32_t>(m_GoalKeepers.size())) {
        // An incomplete setup or profile: no model rather than a wrong one.
        Log::Error("GoalKeeperVariator: no goalkeeper model for obstacle skin " + std::to_string(skin));
        return;
    }
    if (GameObject* model = m_GoalKeepers[static_cast<std::size_t>(skin)].Get()) model->SetActive(true);
}

}  // namespace game
