/*
 * Keeps a running record of each kicked ball and turns it into JSON. Observe polls the latest shot
 * ball once a frame: a ball it has not seen opens a new entry, and Track then refreshes that last
 * entry from the ball's current state. Between frames only the ball's handle, its last goal-frame
 * position and the start of its slow spell are carried over, and all three are reset for a new
 * ball. The ToJson functions only read the entries, so they can be called while a shot is still in
 * play.
 */
#include "app/scenario/ShotLog.h"

#include <cmath>

#include "game/match/GameLogic.h"
#include "scenes/Stadium.h"
#include "game/util/Names.h"

namespace scenario {

using namespace engine;

namespace {

// Rounded to `places` decimals, and never a negative zero.
double Round(double v, int places) {
    const double k = std::pow(10.0, places);
    // Adding 0.0 turns -0.0 into 0.0: -0.04 to one place rounds to -0.0 and comes out as 0.0.
    return std::round(v * k) / k + 0.0;
}

nlohmann::ordered_json Pixels(const Vector3& p) {
    return nlohmann::ordered_json::array({Round(p.x, 1), Round(p.y, 1)});
}

nlohmann::ordered_json Metres(const Vector3& p) {
    return nlohmann::ordered_json::array({Round(p.x, 2), Round(p.y, 2), Round(p.z, 2)});
}

// The ball's position in the goal's frame: x along the line, y up, z past the line.
Vector3 InGoalFrame(const game::GameLogic& logic, const Vector3& world) {
    const GameObject* gate = logic.gate.Get();
    // Without a gate the world position stands in unchanged.
    return gate ? gate->GetTransform().InverseTransformPoint(world) : world;
}

}  // namespace

std::string ShotLog::HitName(const std::string& tag) {
    if (tag == game::tags::FootballUnit) return "wall";
    if (tag == game::tags::Goalkeeper) return "keeper";
    if (tag == game::tags::GatePost) return "post";
    if (tag == game::tags::GateNet) return "net";
    if (tag == game::tags::Tribunes) return "stands";
    // A tag with no word of its own goes into the log as it is.
    return tag;
}

void ShotLog::Observe() {
    game::GameLogic* logic = game::GameLogic::instance.Get();
    game::BallController* ball = logic ? logic->m_LatestShotBC.Get() : nullptr;
    // The ball of the last entry is gone: that shot is over where it was last seen.
    if (!shots_.empty() && !ball_) shots_.back().finished = true;
    // A ball waiting to be kicked opens no entry, and the previous entry stays open meanwhile.
    if (!ball || !ball->bKicked) return;
    if (ball->Token() != ball_.RawToken()) {
        if (!shots_.empty()) shots_.back().finished = true;
        ball_ = Handle<Component>(ball);
        ShotEntry shot;
        const Clock& clock = Engine::Current().GetClock();
        shot.frame = clock.frameCount;
        shot.time = clock.time;
        GameObject* level = logic->level.Get();
        shot.level = level ? level->name : "";
        shot.kick = ball->m_LastKick;
        // Starting from the ball's present place keeps the previous ball's position out of the
        // first crossing test.
        last_ = InGoalFrame(*logic, ball->GetTransform().Position());
        slowSince_ = -1.0;
        shots_.push_back(std::move(shot));
    }
    if (!shots_.back().finished) Track(*ball, shots_.back());
}

void ShotLog::Track(game::BallController& ball, ShotEntry& shot) {
    // Observe reached the ball through this same instance, so it is not null here.
    const game::GameLogic& logic = *game::GameLogic::instance.Get();
    const Vector3 world = ball.GetTransform().Position();
    const Vector3 now = InGoalFrame(logic, world);
    // The first time the ball's centre passes the line's plane, between two frames.
    if (!shot.crossed && last_.z < 0.0f && now.z >= 0.0f) {
        // The fraction of the step at which z reaches 0: from z -0.3 to 0.1, t = -0.3 / -0.4 =
        // 0.75. The test above makes the divisor strictly negative, so it is never zero.
        const float t = last_.z / (last_.z - now.z);
        shot.crossed = true;
        shot.crossing = {last_.x + (now.x - last_.x) * t, last_.y + (now.y - last_.y) * t};
        shot.inMouth = std::fabs(shot.crossing.x) < scenes::kGoalWidth * 0.5f && shot.crossing.y < scenes::kGoalHeight;
    }
    last_ = now;
    // Rewritten on every tracked frame, so "no goal" stands until a flag is set, and a goal
    // outranks a miss.
    shot.result = ball.bGoal ? "goal" : (ball.bMissed ? "out" : "no goal");
    if (shot.firstHit.empty() && !ball.m_FirstContact.empty()) {
        shot.firstHit = HitName(ball.m_FirstContact);
        shot.firstHitAt = ball.m_FirstContactPoint;
    }
    // At rest: slower than the ball's own rest watch for a while, not only for the instant
    // of a bounce.
    shot.rest = world;
    const double clock = Engine::Current().GetClock().time;
    const bool slow = ball.m_Rbdoy && ball.m_Rbdoy->Velocity().Magnitude() < 1.0f;
    if (!slow) slowSince_ = -1.0;
    else if (slowSince_ < 0.0) slowSince_ = clock;
    // Any frame at 1 m/s or more restarts the wait, and a ball that moves again loses the mark.
    // Slow since 12.0, it is false at 12.2 and true at 12.4.
    shot.stopped = slow && clock - slowSince_ >= 0.3;
}

nlohmann::ordered_json ShotLog::ToJson(const ShotEntry& s) {
    nlohmann::ordered_json j;
    j["frame"] = s.frame;
    j["time"] = Round(s.time, 3);
    j["level"] = s.level;
    j["gesture"] = {{"press", Pixels(s.kick.press)},
                    {"bend", Pixels(s.kick.bend)},
                    {"release", Pixels(s.kick.release)},
                    {"duration", Round(s.kick.duration, 3)},
                    {"length", Round(s.kick.length, 1)}};
    j["kick"] = {{"F", Round(s.kick.forward, 3)},
                 {"U", Round(s.kick.up, 3)},
                 {"S", Round(s.kick.side, 3)},
                 {"wind", Round(s.kick.wind, 3)}};
    j["result"] = s.result;
    // Null keeps the default crossing of (0, 0) from reading as a real one.
    if (s.crossed)
        j["goalLine"] = {{"x", Round(s.crossing.x, 2)}, {"y", Round(s.crossing.y, 2)}, {"inMouth", s.inMouth}};
    else
        j["goalLine"] = nullptr;
    if (!s.firstHit.empty())
        j["firstHit"] = {{"what", s.firstHit}, {"at", Metres(s.firstHitAt)}};
    else
        j["firstHit"] = nullptr;
    j["rest"] = {{"at", Metres(s.rest)}, {"stopped", s.stopped}};
    return j;
}

nlohmann::ordered_json ShotLog::ToJson() const {
    // An explicit array, so an empty log gives [] and not null.
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const ShotEntry& s : shots_) all.push_back(ToJson(s));
    return all;
}

}  // namespace scenario
