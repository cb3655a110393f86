#include "game/match/BonusMover.h"

namespace game {

using namespace engine;

bool BonusMover::DrawCanMove() {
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
    Transform& t = GetTransform();
    Vector3 p = t.Position();
    const float step = moveSpeed * Time::DeltaTime();
    if (bChangeSide) {
        p.x -= step;
        if (p.x <= startPos.x + moveRange.x) bChangeSide = false;
    } else {
        p.x += step;
        if (p.x >= startPos.x + moveRange.y) bChangeSide = true;
    }
    t.SetPosition(p);
}

void BonusMover::Reactivate() {
    bCanMove = DrawCanMove();
}

const OperationTable& BonusMover::Operations() const {
    static const OperationTable table = OperationTable::For<BonusMover>().Add("Reactivate", &BonusMover::Reactivate);
    return table;
}

}  // namespace game
