/*
 * Slides a bonus pickup along world x when a random draw allows it. The draw is made at the start
 * and again on Reactivate, and the slide in each frame depends on its latest result.
 */
#include "game/match/BonusMover.h"

#include "game/actors/SideToSide.h"

namespace game {

using namespace engine;

bool BonusMover::DrawCanMove() {
    // Nine of the hundred values 0 to 99 pass, 21 through 29.
    const int draw = Random::Range(0, 100);
    return draw >= 21 && draw <= 29;
}

void BonusMover::OnStart() {
    const Vector3 p = GetTransform().Position();
    startPos = {0.0f, p.y, p.z};
    bCanMove = DrawCanMove();
}

void BonusMover::OnUpdate() {
    // Unlike the goalkeeper it keeps sliding while the match is paused.
    if (bNotMove || !bCanMove) return;
    SlideSideToSide(GetTransform(), startPos, moveRange, moveSpeed, bChangeSide);
}

void BonusMover::Reactivate() {
    bCanMove = DrawCanMove();
}

const OperationTable& BonusMover::Operations() const {
    static const OperationTable table = OperationTable::For<BonusMover>().Add("Reactivate", &BonusMover::Reactivate);
    return table;
}

}  // namespace game
