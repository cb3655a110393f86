#include "scenes/MatchTuning.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace scenes {

using engine::Log;
using engine::Vector3;
using nlohmann::json;

namespace {

LevelSpot Spot(float distance, float angle, Vector3 bonus) {
    LevelSpot s;
    s.distance = distance;
    s.angle = angle;
    s.bonus = bonus;
    return s;
}

// Reads a member into `out` when it is there and of the right kind; a wrong kind is named.
template <class T>
void Read(const json& object, const char* key, T& out, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return;
    try {
        out = it->get<T>();
    } catch (const json::exception&) {
        Log::Warning("Match tuning: '" + where + key + "' is not a " +
                     (std::is_same_v<T, int> ? "whole number" : "number") + "; keeping " + std::to_string(out));
    }
}

void ReadVector(const json& object, const char* key, Vector3& out, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number()) {
        Log::Warning("Match tuning: '" + where + key + "' is not a list of three numbers; keeping " +
                     engine::ToString(out));
        return;
    }
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

void ReadParameters(const json& object, const char* key, game::BallParameters& out) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_object()) {
        Log::Warning(std::string("Match tuning: 'ball.") + key + "' is not an object; keeping the built-in values");
        return;
    }
    const std::string where = std::string("ball.") + key + ".";
    Read(*it, "minSpeed", out.minSpeed, where);
    Read(*it, "maxSpeed", out.maxSpeed, where);
    Read(*it, "capacity", out.capacity, where);
    if (out.minSpeed > out.maxSpeed) {
        Log::Warning("Match tuning: '" + where + "minSpeed' is above maxSpeed; swapping them");
        std::swap(out.minSpeed, out.maxSpeed);
    }
}

void ReadLevels(const json& root, const char* key, std::vector<LevelSpot>& out) {
    auto it = root.find(key);
    if (it == root.end()) return;
    if (!it->is_array() || it->empty()) {
        Log::Warning(std::string("Match tuning: '") + key + "' is not a list of levels; keeping the built-in ones");
        return;
    }
    std::vector<LevelSpot> read;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& entry = (*it)[i];
        const std::string where = std::string(key) + "[" + std::to_string(i) + "].";
        if (!entry.is_object()) {
            Log::Warning("Match tuning: '" + where.substr(0, where.size() - 1) + "' is not an object; skipped");
            continue;
        }
        LevelSpot s;
        Read(entry, "distance", s.distance, where);
        Read(entry, "angle", s.angle, where);
        ReadVector(entry, "bonus", s.bonus, where);
        if (entry.contains("bonusBall")) {
            s.hasBonusBall = true;
            ReadVector(entry, "bonusBall", s.bonusBall, where);
        }
        if (!(s.distance >= 2.0f && s.distance <= 60.0f)) {
            Log::Warning("Match tuning: '" + where + "distance' must lie between 2 and 60 metres; skipped");
            continue;
        }
        read.push_back(s);
    }
    if (read.empty()) {
        Log::Warning(std::string("Match tuning: no usable level in '") + key + "'; keeping the built-in ones");
        return;
    }
    out = std::move(read);
}

}  // namespace

MatchTuning MatchTuning::Defaults() {
    MatchTuning t;
    t.levels = {Spot(18, 0, {1.5f, 1.2f, -9}), Spot(20, -12, {-2, 1.5f, -10}),  Spot(21, 14, {2, 1.0f, -11}),
                Spot(23, -4, {-1, 1.8f, -12}), Spot(24, 22, {3, 1.4f, -12}),    Spot(26, -20, {-3, 1.6f, -13}),
                Spot(28, 8, {1, 1.2f, -14}),   Spot(30, -8, {-1.5f, 1.9f, -15})};
    t.practiceLevels = {Spot(18, 0, {0, 1.4f, -9}), Spot(22, -15, {-2, 1.4f, -11}), Spot(25, 15, {2, 1.4f, -12})};
    t.tutorialLevels = {Spot(18, 0, {0, 1.4f, -9}), Spot(20, 10, {1, 1.4f, -10}), Spot(19, -6, {0, 1.4f, -9})};
    t.tutorialLevels[2].hasBonusBall = true;
    t.tutorialLevels[2].bonusBall = {-0.95f, 1.6f, -9.0f};
    return t;
}

std::filesystem::path MatchTuning::DefaultFile() {
    return std::filesystem::path(CURLSHOT_DATA_DIR) / "match.json";
}

MatchTuning MatchTuning::Load(const std::filesystem::path& file) {
    MatchTuning t = Defaults();
    std::ifstream in(file);
    if (!in) {
        Log::Warning("Match tuning: cannot read " + file.string() + "; using the built-in values");
        return t;
    }
    json root = json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Warning("Match tuning: " + file.string() + " is not a JSON object; using the built-in values");
        return t;
    }
    if (auto it = root.find("match"); it != root.end() && it->is_object()) {
        Read(*it, "cameraMoveSpeed", t.cameraMoveSpeed, "match.");
        Read(*it, "timeForTimeAttackMode", t.timeForTimeAttackMode, "match.");
        Read(*it, "tournamentBallCount", t.tournamentBallCount, "match.");
    }
    if (auto it = root.find("ball"); it != root.end() && it->is_object()) {
        const json& b = *it;
        Read(b, "radius", t.ballRadius, "ball.");
        Read(b, "mass", t.ballMass, "ball.");
        Read(b, "drag", t.ballDrag, "ball.");
        ReadParameters(b, "forwardKick", t.forwardKick);
        ReadParameters(b, "upKick", t.upKick);
        ReadParameters(b, "sideKick", t.sideKick);
        ReadParameters(b, "windRes", t.windRes);
        Read(b, "timeOut", t.timeOut, "ball.");
        Read(b, "trailDelay", t.trailDelay, "ball.");
        Read(b, "maxVelocityMagnitude", t.maxVelocityMagnitude, "ball.");
        Read(b, "maxBounceVolume", t.maxBounceVolume, "ball.");
        Read(b, "maxVelocityMagnitudeOnGround", t.maxVelocityMagnitudeOnGround, "ball.");
    }
    if (auto it = root.find("camera"); it != root.end() && it->is_object()) {
        Read(*it, "behindBall", t.cameraBehindBall, "camera.");
        Read(*it, "height", t.cameraHeight, "camera.");
        Read(*it, "ballScreenHeight", t.ballScreenHeight, "camera.");
        Read(*it, "fieldOfView", t.fieldOfView, "camera.");
    }
    ReadLevels(root, "levels", t.levels);
    ReadLevels(root, "practiceLevels", t.practiceLevels);
    ReadLevels(root, "tutorialLevels", t.tutorialLevels);

    // Values the match cannot run with.
    if (t.tournamentBallCount < 1) {
        Log::Warning("Match tuning: 'match.tournamentBallCount' must be at least 1; using 5");
        t.tournamentBallCount = 5;
    }
    if (t.levels.size() < 2) Log::Warning("Match tuning: time attack needs at least two levels");
    if (t.tutorialLevels.size() < 3) {
        Log::Warning("Match tuning: the tutorial needs three levels; using the built-in ones");
        t.tutorialLevels = Defaults().tutorialLevels;
    }
    return t;
}

}  // namespace scenes
