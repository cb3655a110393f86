/*
 * Builds the shop's tuning by laying the values of a JSON file over the built-in ones. Load starts
 * from the defaults and passes each member it finds through Member to Read, which replaces a value
 * only after checking its type and range. Members are judged one by one, so a bad one leaves the
 * others in effect.
 */
#include "scenes/ShopTuning.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/GameData.h"
#include "engine/core/Log.h"

namespace scenes {

using engine::Log;
using nlohmann::json;

namespace {

std::string Shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Indent -1 keeps the value on one line for the log, and the replace handler stops dump from
// throwing on invalid UTF-8.
std::string Quoted(const json& value) {
    return Log::Quote(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// A member within [lo, hi] replaces `out`; anything else keeps it, with a warning naming it.
// Booleans are refused (nlohmann would read true as 1), and the range is checked before the
// number is converted.
void Read(const json& value, const std::string& name, float& out, float lo, float hi) {
    // The type test must come first, because get<double> throws on a string or an object.
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        Log::Warning("Shop tuning: '" + name + "' is not a number (" + Quoted(value) + "); keeping " + Shown(out));
        return;
    }
    const double v = value.get<double>();
    // A glideSeconds of 3 is over its limit of 2, so it is logged and 0.25 stays.
    FAIL_IF(!(v >= lo && v <= hi), Warning,
            "Shop tuning: '" + name + "' is " + Shown(v) + ", outside " + Shown(lo) + " to " + Shown(hi) +
                "; keeping " + Shown(out));
    out = static_cast<float>(v);
}

// An absent key keeps the built-in value silently, as a file may set just some members.
void Member(const json& object, const char* key, const std::string& where, float& out, float lo, float hi) {
    if (auto it = object.find(key); it != object.end()) Read(*it, where + key, out, lo, hi);
}

}  // namespace

std::filesystem::path ShopTuning::DefaultFile() { return engine::GameData::File("shop.json"); }

ShopTuning ShopTuning::Load(const std::filesystem::path& file) {
    ShopTuning t;
    std::ifstream in(file);
    FAIL_IF_V(!in, t, Warning, "Shop tuning: cannot read " + Log::Quote(file.string()) + "; using the built-in values");
    // With exceptions off, a syntax error gives a discarded value, which the next check turns into
    // the defaults.
    const json root = json::parse(in, nullptr, false);
    FAIL_IF_V(root.is_discarded() || !root.is_object(), t, Warning,
              "Shop tuning: " + Log::Quote(file.string()) + " is not a JSON object; using the built-in values");
    if (auto it = root.find("strip"); it != root.end() && it->is_object()) {
        Member(*it, "glideSeconds", "strip.", t.glideSeconds, 0.02f, 2.0f);
        Member(*it, "minVelocityForSnap", "strip.", t.minVelocityForSnap, 0.0f, 10000.0f);
        Member(*it, "scrollTimeOut", "strip.", t.scrollTimeOut, 0.05f, 5.0f);
        Member(*it, "unfocusedScale", "strip.", t.unfocusedScale, 0.3f, 1.0f);
        Member(*it, "decelerationRate", "strip.", t.decelerationRate, 0.001f, 0.99f);
    } else if (it != root.end()) {
        Log::Warning("Shop tuning: 'strip' is not an object; using the built-in strip values");
    }
    if (auto it = root.find("ballSpin"); it != root.end()) {
        // A list of the wrong length is refused whole, but in one of three each number stands
        // alone: [10, 400, 20] gives 10, 30, 20, as 400 is over 360.
        if (!it->is_array() || it->size() != 3) {
            Log::Warning("Shop tuning: 'ballSpin' is not a list of three numbers (" + Quoted(*it) + "); keeping it");
        } else {
            Read((*it)[0], "ballSpin[0]", t.ballSpin.x, 0.0f, 360.0f);
            Read((*it)[1], "ballSpin[1]", t.ballSpin.y, 0.0f, 360.0f);
            Read((*it)[2], "ballSpin[2]", t.ballSpin.z, 0.0f, 360.0f);
        }
    }
    return t;
}

}  // namespace scenes
