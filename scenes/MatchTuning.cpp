/*
 * Builds the numbers a match runs on: built-in values first, then whatever a JSON file changes.
 * Load takes Defaults and lays the file's sections over it through small readers that check a
 * value before storing it. A refused number leaves the one already in place and is logged, so one
 * bad entry does not cost the rest of the file. Order matters: the keeper section has to be
 * settled before the level lists are read, because a level from the file starts with the keeper's
 * general speed and range. The level lists are replaced whole, not merged with the built-in ones.
 */
#include "scenes/MatchTuning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/GameData.h"
#include "engine/core/Log.h"
#include "scenes/Actors.h"

namespace scenes {

using engine::Log;
using engine::Vector3;
using nlohmann::json;

namespace {

// Sets only the place and the bonus; the wall, keeper and bonus ball fields stay as LevelSpot
// initialises them, and Defaults changes them afterwards where a spot needs it.
LevelSpot Spot(float distance, float angle, Vector3 bonus) {
    LevelSpot s;
    s.distance = distance;
    s.angle = angle;
    s.bonus = bonus;
    return s;
}

// A number as the file gives it: a JSON number (nlohmann would turn true into 1) that is finite.
std::optional<double> Number(const json& value) {
    // Both refusals come back as an empty optional, so callers must test the result before they
    // dereference it.
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// Formats a number for a warning. A whole 20 gives "20", a fractional 0.5 gives "0.500000". Very
// large values go to %g, so 2e7 gives "2e+07": to_string would write out hundreds of digits for
// something like 1e300, and the short form also fits the 32 characters.
std::string Shown(double value, bool whole) {
    if (!whole && std::abs(value) < 1e7) return std::to_string(value);
    char text[32];
    std::snprintf(text, sizeof text, whole && std::abs(value) < 1e15 ? "%.0f" : "%g", value);
    return text;
}

// The file's text of a value that was refused, safe for the log.
std::string Quoted(const json& value) {
    // The indent of -1 keeps the text on one line, and the replace handler substitutes bytes that
    // are not valid UTF-8, where dump would otherwise throw.
    return Log::Quote(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Reads a member into `out` when it is there, a number (a whole one for an int) and within
// [lo, hi]; anything else keeps the built-in value and is named. The range is checked on the
// file's number before it is converted, so no value is too large to convert.
template <class T>
bool Read(const json& object, const char* key, T& out, const std::string& where, T lo, T hi) {
    // Another type would compile as "not whole" and lose the whole-number test, so only these two
    // are let in. The result is true only when a value was stored; ReadLevels relies on that for
    // the wall's aim.
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>);
    constexpr bool whole = std::is_same_v<T, int>;
    auto it = object.find(key);
    // Silent on purpose: NoteMissing reports absent members, for the sections that call it.
    if (it == object.end()) return false;
    const std::optional<double> value = Number(*it);
    // The empty optional is tested first, so the floor never reads a missing value. For an int,
    // 4.0 in the file passes and 4.5 is refused rather than cut to 4.
    FAIL_IF_V(!value || (whole && std::floor(*value) != *value), false, Warning,
              "Match tuning: '" + where + key + "' is not a " + (whole ? "whole number" : "number") + " (" +
                  Quoted(*it) + "); keeping " + Shown(out, whole));
    if (!(*value >= static_cast<double>(lo) && *value <= static_cast<double>(hi))) {
        Log::Warning("Match tuning: '" + where + key + "' is " + Shown(*value, whole) + ", outside " +
                     Shown(lo, whole) + " to " + Shown(hi, whole) + "; keeping " + Shown(out, whole));
        return false;
    }
    out = static_cast<T>(*value);
    return true;
}

// Members a present section leaves out keep their built-in values on purpose; a debug line
// says which, for whoever wonders why an edit did not take.
void NoteMissing(const json& object, std::initializer_list<const char*> keys, const std::string& where) {
    // These lists are kept by hand beside the Read calls. A member added to a section needs its
    // name in both places, or its absence goes unreported.
    for (const char* key : keys)
        if (!object.contains(key))
            Log::Debug("Match tuning: '" + where + key + "' is not in the file; using the built-in value");
}

// How far from the goal any point of a level may lie, in metres.
constexpr float kMaxWorldOffset = 1000.0f;

// All or nothing: the three numbers are gathered in parts and reach out only when all have passed,
// so a bad third one cannot leave a half-changed vector.
void ReadVector(const json& object, const char* key, Vector3& out, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return;
    std::optional<double> parts[3];
    // The shape has to be known before the loop indexes the value: indexing something that is not
    // an array throws, and reading past the end of a shorter one is undefined. The loop stops at
    // the first bad number.
    bool good = it->is_array() && it->size() == 3;
    for (std::size_t i = 0; good && i < 3; ++i) {
        parts[i] = Number((*it)[i]);
        good = parts[i] && std::abs(*parts[i]) <= kMaxWorldOffset;
    }
    FAIL_IF(!good, Warning,
            "Match tuning: '" + where + key + "' is not a list of three numbers within " +
                Shown(kMaxWorldOffset, true) + " metres (" + Quoted(*it) + "); keeping " + engine::ToString(out));
    out = {static_cast<float>(*parts[0]), static_cast<float>(*parts[1]), static_cast<float>(*parts[2])};
}

// Members are read one by one over the values already in out, so a file may give maxSpeed alone.
void ReadParameters(const json& object, const char* key, game::BallParameters& out) {
    auto it = object.find(key);
    if (it == object.end()) return;
    FAIL_IF(!it->is_object(), Warning,
            std::string("Match tuning: 'ball.") + key + "' is not an object; keeping the built-in values");
    const std::string where = std::string("ball.") + key + ".";
    NoteMissing(*it, {"minSpeed", "maxSpeed", "capacity"}, where);
    Read(*it, "minSpeed", out.minSpeed, where, -100.0f, 100.0f);
    Read(*it, "maxSpeed", out.maxSpeed, where, -100.0f, 100.0f);
    Read(*it, "capacity", out.capacity, where, -50.0f, 50.0f);
    // Checked after both reads, since each number can be within its range and the pair still be
    // crossed, even when the file gives only one. With maxSpeed standing at 20, a file that sets
    // just minSpeed to 30 ends up with 20 to 30.
    if (out.minSpeed > out.maxSpeed) {
        Log::Warning("Match tuning: '" + where + "minSpeed' is above maxSpeed; swapping them");
        std::swap(out.minSpeed, out.maxSpeed);
    }
}

// Collects the usable levels in a list of its own and moves it into out at the end, so a list with
// nothing usable leaves out as it was. Here out is one of t's own lists; t is read only for the
// keeper's numbers.
void ReadLevels(const json& root, const char* key, const MatchTuning& t, std::vector<LevelSpot>& out) {
    auto it = root.find(key);
    if (it == root.end()) return;
    if (!it->is_array() || it->empty()) {
        Log::Warning(std::string("Match tuning: '") + key + "' is not a list of levels; keeping the built-in ones");
        return;
    }
    std::size_t count = it->size();
    if (count > MatchTuning::kMaxLevels) {
        Log::Warning("Match tuning: '" + std::string(key) + "' has " + std::to_string(count) +
                     " levels; only the first " + std::to_string(MatchTuning::kMaxLevels) + " are used");
        count = MatchTuning::kMaxLevels;
    }
    std::vector<LevelSpot> read;
    read.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const json& entry = (*it)[i];
        // The index is the entry's position in the file. Once an entry is skipped, the later ones
        // sit lower in the finished list: with entry 1 dropped, "levels[2]" becomes level 1.
        const std::string where = std::string(key) + "[" + std::to_string(i) + "].";
        if (!entry.is_object()) {
            Log::Warning("Match tuning: '" + where.substr(0, where.size() - 1) + "' is not an object; skipped");
            continue;
        }
        // A level starts from a plain LevelSpot, not from the built-in level at the same index, so
        // what it leaves out does not come from there. The keeper is the exception and starts from
        // the general values.
        LevelSpot s;
        s.keeperSpeed = t.keeperSpeed;
        s.keeperRange = t.keeperRange;
        // The range is wide on purpose, as the real limits are tested further down. A distance of
        // 70 is stored here and then drops the level; with 2 to 60 as the range here, it would be
        // refused and the level would go on with LevelSpot's own distance.
        Read(entry, "distance", s.distance, where, -kMaxWorldOffset, kMaxWorldOffset);
        // These limits repeat those of the keeper section in Load; change both together, or a
        // level could go where the general setting may not.
        Read(entry, "keeperSpeed", s.keeperSpeed, where, 0.0f, 10.0f);
        Read(entry, "keeperRange", s.keeperRange, where, 0.0f, 3.66f);
        Read(entry, "angle", s.angle, where, -90.0f, 90.0f);
        ReadVector(entry, "bonus", s.bonus, where);
        if (auto wall = entry.find("wall"); wall != entry.end()) {
            if (!wall->is_object()) {
                Log::Warning("Match tuning: '" + where + "wall' is not an object; keeping the usual wall");
            } else {
                Read(*wall, "count", s.wallCount, where + "wall.", 0, kWallFiguresPerSkin);
                // The flag follows the result of the read, so an aim that is absent or refused
                // leaves it false.
                s.hasWallAim = Read(*wall, "aim", s.wallAim, where + "wall.", -3.66f, 3.66f);
            }
        }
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

// Cuts the fraction off rather than rounding: 59.9 gives 59 and 0.5 gives 0. Negative input gives
// 0, and 100000 gives 86400.
int WholeSeconds(float seconds) {
    // Beyond a day no clock in the game reads sensibly; the limit also keeps the conversion defined.
    constexpr float kLimit = 86400.0f;
    if (!(seconds > 0.0f)) return 0;  // NaN too
    return static_cast<int>(std::min(seconds, kLimit));
}

// The complete tuning without a file. Load starts from it and goes back to it for the tutorial.
// Fields not set here keep what MatchTuning itself starts with.
MatchTuning MatchTuning::Defaults() {
    MatchTuning t;
    t.levels = {Spot(18, 0, {1.5f, 1.2f, -9}), Spot(20, -12, {-2, 1.5f, -10}),  Spot(21, 14, {2, 1.0f, -11}),
                Spot(23, -4, {-1, 1.8f, -12}), Spot(24, 22, {3, 1.4f, -12}),    Spot(26, -20, {-3, 1.6f, -13}),
                Spot(28, 8, {1, 1.2f, -14}),   Spot(30, -8, {-1.5f, 1.9f, -15})};
    t.practiceLevels = {Spot(18, 0, {0, 1.4f, -9}), Spot(24, -16, {-2, 1.4f, -12}), Spot(25, 15, {2, 1.4f, -12})};
    // The first spot leaves an open lane right of a short wall; the others have a full wall and
    // a quicker keeper.
    t.practiceLevels[0].wallCount = 3;
    t.practiceLevels[0].hasWallAim = true;
    t.practiceLevels[0].wallAim = -2.4f;
    // The second spot gets five figures and the third four. The keeper numbers set here last only
    // while the file has no keeper section, as Load then writes the general ones over them.
    for (int i : {1, 2}) {
        LevelSpot& s = t.practiceLevels[static_cast<std::size_t>(i)];
        s.wallCount = 6 - i;
        s.keeperSpeed = 2.4f;
        s.keeperRange = 2.6f;
    }
    t.tutorialLevels = {Spot(18, 0, {0, 1.4f, -9}), Spot(20, 10, {1, 1.4f, -10}), Spot(19, -6, {0, 1.4f, -9})};
    t.tutorialLevels[2].hasBonusBall = true;
    t.tutorialLevels[2].bonusBall = {-0.95f, 1.6f, -9.0f};
    return t;
}

std::filesystem::path MatchTuning::DefaultFile() {
    return engine::GameData::File("match.json");
}

// Returns a full tuning whatever the state of the file: if it cannot be read or is not a JSON
// object, the result is Defaults unchanged.
MatchTuning MatchTuning::Load(const std::filesystem::path& file) {
    MatchTuning t = Defaults();
    std::ifstream in(file);
    FAIL_IF_V(!in, t, Warning,
              "Match tuning: cannot read " + Log::Quote(file.string()) + "; using the built-in values");
    // With the last argument false, a syntax error gives a discarded value instead of an
    // exception, which is what the next check looks for.
    json root = json::parse(in, nullptr, false);
    FAIL_IF_V(root.is_discarded() || !root.is_object(), t, Warning,
              "Match tuning: " + Log::Quote(file.string()) + " is not a JSON object; using the built-in values");
    // As with the sections below, one that is absent or not an object is passed over without a
    // message.
    if (auto it = root.find("match"); it != root.end() && it->is_object()) {
        NoteMissing(*it, {"cameraMoveSpeed", "timeForTimeAttackMode", "tournamentBallCount"}, "match.");
        Read(*it, "cameraMoveSpeed", t.cameraMoveSpeed, "match.", 0.1f, 20.0f);
        Read(*it, "timeForTimeAttackMode", t.timeForTimeAttackMode, "match.", 5.0f, 600.0f);
        Read(*it, "tournamentBallCount", t.tournamentBallCount, "match.", 1, 20);
    }
    if (auto it = root.find("ball"); it != root.end() && it->is_object()) {
        const json& b = *it;
        NoteMissing(b,
                    {"radius", "mass", "drag", "forwardKick", "upKick", "sideKick", "windRes", "timeOut", "trailDelay",
                     "maxVelocityMagnitude", "maxBounceVolume", "maxVelocityMagnitudeOnGround"},
                    "ball.");
        Read(b, "radius", t.ballRadius, "ball.", 0.05f, 0.5f);
        Read(b, "mass", t.ballMass, "ball.", 0.05f, 5.0f);
        Read(b, "drag", t.ballDrag, "ball.", 0.0f, 5.0f);
        ReadParameters(b, "forwardKick", t.forwardKick);
        ReadParameters(b, "upKick", t.upKick);
        ReadParameters(b, "sideKick", t.sideKick);
        ReadParameters(b, "windRes", t.windRes);
        Read(b, "timeOut", t.timeOut, "ball.", 0.05f, 5.0f);
        Read(b, "trailDelay", t.trailDelay, "ball.", 0.0f, 5.0f);
        Read(b, "maxVelocityMagnitude", t.maxVelocityMagnitude, "ball.", 1.0f, 1000.0f);
        Read(b, "maxBounceVolume", t.maxBounceVolume, "ball.", 0.0f, 1.0f);
        Read(b, "maxVelocityMagnitudeOnGround", t.maxVelocityMagnitudeOnGround, "ball.", 0.1f, 100.0f);
    }
    if (auto it = root.find("camera"); it != root.end() && it->is_object()) {
        NoteMissing(*it, {"behindBall", "height", "ballScreenHeight", "fieldOfView"}, "camera.");
        Read(*it, "behindBall", t.cameraBehindBall, "camera.", 0.5f, 20.0f);
        Read(*it, "height", t.cameraHeight, "camera.", 0.2f, 20.0f);
        Read(*it, "ballScreenHeight", t.ballScreenHeight, "camera.", 0.05f, 0.5f);
        Read(*it, "fieldOfView", t.fieldOfView, "camera.", 20.0f, 120.0f);
    }
    if (auto it = root.find("keeper"); it != root.end() && it->is_object()) {
        NoteMissing(*it, {"moveSpeed", "moveRange"}, "keeper.");
        Read(*it, "moveSpeed", t.keeperSpeed, "keeper.", 0.0f, 10.0f);
        // Beyond the posts he would leave the goal.
        Read(*it, "moveRange", t.keeperRange, "keeper.", 0.0f, 3.66f);
        // The built-in levels carry their own copies of the keeper's numbers, so these must be
        // refreshed here. It has to happen before ReadLevels: with moveSpeed 3, a file level that
        // asks for keeperSpeed 5 keeps its 5 and one that says nothing gets 3, while a later pass
        // would set both to 3.
        for (auto* list : {&t.levels, &t.practiceLevels, &t.tutorialLevels})
            for (LevelSpot& s : *list) {
                s.keeperSpeed = t.keeperSpeed;
                s.keeperRange = t.keeperRange;
            }
    }
    if (auto it = root.find("replay"); it != root.end() && it->is_object()) {
        // Even with secondsAfter at 0, the file cannot bring the two spans below 0.3 seconds
        // together, nor set the speed to 0.
        NoteMissing(*it, {"delaySeconds", "secondsBefore", "secondsAfter", "speed"}, "replay.");
        Read(*it, "delaySeconds", t.replayDelay, "replay.", 0.0f, 3.0f);
        Read(*it, "secondsBefore", t.replayBefore, "replay.", 0.3f, 3.0f);
        Read(*it, "secondsAfter", t.replayAfter, "replay.", 0.0f, 1.0f);
        Read(*it, "speed", t.replaySpeed, "replay.", 0.1f, 1.0f);
    }
    if (auto it = root.find("crowd"); it != root.end() && it->is_object()) {
        NoteMissing(*it, {"cheerSeconds", "groanSeconds", "murmurSwell"}, "crowd.");
        Read(*it, "cheerSeconds", t.crowdCheerSeconds, "crowd.", 0.5f, 10.0f);
        Read(*it, "groanSeconds", t.crowdGroanSeconds, "crowd.", 0.5f, 10.0f);
        Read(*it, "murmurSwell", t.murmurSwell, "crowd.", 0.0f, 3.0f);
    }
    if (auto it = root.find("pad"); it != root.end() && it->is_object()) {
        NoteMissing(*it, {"stickSpeed", "deadZone", "kickShake", "postShake", "goalShake"}, "pad.");
        Read(*it, "stickSpeed", t.padStickSpeed, "pad.", 100.0f, 10000.0f);
        Read(*it, "deadZone", t.padDeadZone, "pad.", 0.05f, 0.9f);
        // Each key is paired with a pointer into t, so reading through shake changes the tuning
        // itself although the pair is a copy. A shake that is not an object is skipped alone and
        // the others are still read.
        for (auto [key, shake] : {std::pair{"kickShake", &t.padKick}, std::pair{"postShake", &t.padPost},
                                  std::pair{"goalShake", &t.padGoal}}) {
            auto s = it->find(key);
            if (s == it->end()) continue;
            const std::string where = std::string("pad.") + key + ".";
            if (!s->is_object()) {
                Log::Warning("Match tuning: '" + where.substr(0, where.size() - 1) + "' is not an object; keeping the built-in values");
                continue;
            }
            Read(*s, "low", shake->low, where, 0.0f, 1.0f);
            Read(*s, "high", shake->high, where, 0.0f, 1.0f);
            Read(*s, "milliseconds", shake->milliseconds, where, 0, 2000);
        }
    }
    ReadLevels(root, "levels", t, t.levels);
    ReadLevels(root, "practiceLevels", t, t.practiceLevels);
    ReadLevels(root, "tutorialLevels", t, t.tutorialLevels);

    // Values the match cannot run with.
    if (t.levels.size() < 2) Log::Warning("Match tuning: time attack needs at least two levels");
    // The tutorial's list is replaced whole, not topped up: a file with four entries of which two
    // were skipped loses the remaining two as well. A file with no usable entry does not get here,
    // since ReadLevels has then kept the built-in three.
    if (t.tutorialLevels.size() < 3) {
        Log::Warning("Match tuning: the tutorial needs three levels; using the built-in ones");
        t.tutorialLevels = Defaults().tutorialLevels;
    }
    return t;
}

}  // namespace scenes
