#pragma once
// The shot log: for every kick, the gesture that made it, the kick's parts, and what became of
// the ball: where it crossed the plane of the goal line (metres from the middle of the goal,
// along the line and up), the first thing it touched, and where it came to rest. Watched once
// a frame by whoever runs it (the scenario runner, the tuning grid).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "game/match/BallController.h"

namespace scenario {

struct ShotEntry {
    long long frame = 0;  // the frame of the kick
    double time = 0.0;    // game seconds
    std::string level;
    game::BallController::KickRecord kick;
    std::string result;  // "goal", "out" or "no goal"
    bool crossed = false;
    engine::Vector2 crossing{};  // on the goal line's plane: x right of the middle, y up
    bool inMouth = false;        // the crossing point lies between the posts and under the bar
    std::string firstHit;        // "wall", "keeper", "post", "net", "stands" or "" (nothing)
    engine::Vector3 firstHitAt{};
    engine::Vector3 rest{};   // where the ball was last seen
    bool stopped = false;     // it had come to rest there (below 1 m/s for 0.3 s)
    bool finished = false;
};

class ShotLog {
public:
    // Call once a frame, after the frame's updates.
    void Observe();
    const std::vector<ShotEntry>& Shots() const { return shots_; }
    nlohmann::ordered_json ToJson() const;
    static nlohmann::ordered_json ToJson(const ShotEntry& shot);
    // The first-contact tag in the log's words.
    static std::string HitName(const std::string& tag);

private:
    void Track(game::BallController& ball, ShotEntry& shot);
    engine::Handle<engine::Component> ball_;
    engine::Vector3 last_{};  // the ball's position in the goal's frame at the last frame
    double slowSince_ = -1.0;  // game time the ball became slow, or negative
    std::vector<ShotEntry> shots_;
};

}  // namespace scenario
