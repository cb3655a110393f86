#pragma once
// The goalkeeper's slide along the goal line, back and forth between two offsets from where it
// started; it stands still while the match is paused.
#include "engine/core/Core.h"
#include "engine/core/SpareLists.h"

namespace game {

class Goalkeeper : public engine::Component {
public:
    engine::Vector2 moveRange{-2.0f, 2.0f};  // left and right limits, offsets from the start x
    float moveSpeed = 1.0f;
    bool bChangeSide = false;  // true: moving toward -x
    engine::Vector3 startPos{};

    void OnStart() override;
    void OnUpdate() override;
};

// Shows the goalkeeper model of the obstacle skin in use; the others stay hidden.
class GoalKeeperVariator : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> m_GoalKeepers;  // one per obstacle skin

    // Every level has a keeper: its list of models keeps its room from level to level.
    GoalKeeperVariator() { engine::SpareLists<engine::Handle<engine::GameObject>>::Take(m_GoalKeepers); }
    ~GoalKeeperVariator() override { engine::SpareLists<engine::Handle<engine::GameObject>>::Give(m_GoalKeepers); }
    void OnStart() override { UpdateGoalKeeper(); }
    void UpdateGoalKeeper();
};

}  // namespace game
