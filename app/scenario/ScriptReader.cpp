// The scenario script reader, apart from the runner so it can be checked on its own (the
// fuzz targets link it without the game).
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

#include "app/scenario/Scenario.h"
#include "engine/core/Log.h"
#include "engine/core/TextFile.h"

namespace scenario {

using namespace engine;
using nlohmann::json;

namespace {

// Returns false in two cases that callers tell apart by `error`: a missing key leaves it alone, a
// malformed value fills it. `out` is written only on success, so an optional point keeps its
// default.
bool ReadPoint(const json& action, const char* key, Vector2& out, std::string& error, const std::string& where) {
    auto it = action.find(key);
    if (it == action.end()) return false;
    // The size is tested before the elements are read; the order of these tests matters.
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
        error = where + ": '" + key + "' must be a list of two numbers";
        return false;
    }
    out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    return true;
}

// Matches the exact spelling, capitals included. The names are repeated in the error text in
// Parse, so a new key has to be added in both places.
std::optional<KeyCode> KeyByName(const std::string& name) {
    if (name == "Escape") return Key::Escape;
    if (name == "Back") return Key::Back;
    if (name == "Return") return Key::Return;
    if (name == "Space") return Key::Space;
    if (name == "Tab") return Key::Tab;
    if (name == "Backspace") return Key::Backspace;
    if (name == "Up") return Key::Up;
    if (name == "Down") return Key::Down;
    if (name == "Left") return Key::Left;
    if (name == "Right") return Key::Right;
    return std::nullopt;
}

// The position in this table becomes the PadButton value in Parse, so the names must follow the
// order of the enum.
constexpr const char* kPadButtonNames[] = {"A",         "B",           "X",          "Y",         "Back",
                                           "Guide",     "Start",       "LeftStick",  "RightStick", "LeftShoulder",
                                           "RightShoulder", "DPadUp",  "DPadDown",   "DPadLeft",  "DPadRight"};
// Catches a button added to or dropped from one side only. It compares counts, so two swapped
// names would still pass.
static_assert(std::size(kPadButtonNames) == engine::kPadButtons);

}  // namespace

// Stops at the first action that fails and returns no partial script; keys it does not know are
// ignored. `error` should be empty on entry, because the branches below take any text in it as a
// message already given.
std::optional<Script> Script::Parse(const std::string& text, std::string& error) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        error = "the script is not valid JSON at " + engine::TextPosition(text, e.byte);
        return std::nullopt;
    } catch (const json::out_of_range&) {
        // A number beyond what a double holds (1e400): the parser names no position for it.
        error = "the script is not valid JSON: it holds a number too large to read";
        return std::nullopt;
    }
    // `contains` comes before the lookup because `[]` on a JSON object that is not const would
    // insert a missing key.
    if (!root.is_object() || !root.contains("actions") || !root["actions"].is_array()) {
        error = "the script must be an object with a list 'actions'";
        return std::nullopt;
    }
    Script script;
    const json& list = root["actions"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        // `a` is const, and `[]` on a const JSON object must not be used with a missing key. That
        // is why each lookup below follows a `contains` test.
        const json& a = list[i];
        const std::string where = "action " + std::to_string(i);
        if (!a.is_object() || !a.contains("do") || !a["do"].is_string()) {
            error = where + ": needs a text 'do'";
            return std::nullopt;
        }
        Action action;
        const bool hasAt = a.contains("at"), hasFrame = a.contains("frame");
        // Equal flags mean both keys are there or neither is; either way it would be unclear when
        // the action is due.
        if (hasAt == hasFrame) {
            error = where + ": needs exactly one of 'at' (seconds) and 'frame'";
            return std::nullopt;
        }
        if (hasAt) {
            if (!a["at"].is_number() || !(a["at"].get<double>() >= 0.0)) {
                error = where + ": 'at' must be a number of seconds, 0 or more";
                return std::nullopt;
            }
            action.at = a["at"].get<double>();
        } else {
            // 3 passes but 3.0 does not, since the parser stores it as a floating-point number. An
            // integer too large for `long long` turns negative in the conversion and is refused by
            // the same test.
            if (!a["frame"].is_number_integer() || a["frame"].get<long long>() < 0) {
                error = where + ": 'frame' must be a whole number, 0 or more";
                return std::nullopt;
            }
            action.byFrame = true;
            action.frame = a["frame"].get<long long>();
        }
        const std::string kind = a["do"].get<std::string>();
        if (kind == "press" || kind == "move" || kind == "release") {
            action.kind =
                kind == "press" ? Action::Kind::Press : (kind == "move" ? Action::Kind::Move : Action::Kind::Release);
            if (!ReadPoint(a, "point", action.point, error, where)) {
                // Written only if ReadPoint left no message, so a malformed point keeps its more
                // exact text.
                if (error.empty()) error = where + ": needs a 'point'";
                return std::nullopt;
            }
        } else if (kind == "swipe") {
            action.kind = Action::Kind::Swipe;
            // The result is not needed: a missing start stays at [0, 0], and a malformed one
            // leaves a message that the check after 'end' picks up. When several points are
            // malformed, the message names the last of them.
            ReadPoint(a, "start", action.start, error, where);
            action.hasBend = ReadPoint(a, "bend", action.bend, error, where);
            if (!ReadPoint(a, "end", action.end, error, where) && error.empty())
                error = where + ": a swipe needs an 'end'";
            if (!error.empty()) return std::nullopt;
            if (a.contains("duration")) {
                // The upper limit also bounds the queue: at 60 moves a second the longest swipe
                // makes 600.
                if (!a["duration"].is_number() || !(a["duration"].get<double>() > 0.0) ||
                    a["duration"].get<double>() > 10.0) {
                    error = where + ": 'duration' must be a number of seconds above 0 and at most 10";
                    return std::nullopt;
                }
                action.duration = a["duration"].get<double>();
            }
        } else if (kind == "key") {
            action.kind = Action::Kind::Key;
            // A missing or non-text key ends as no value too, so one message covers all three
            // mistakes.
            const auto key =
                a.contains("key") && a["key"].is_string() ? KeyByName(a["key"].get<std::string>()) : std::nullopt;
            if (!key) {
                error = where + ": 'key' must be one of Escape, Back, Return, Space, Tab, Backspace, Up, Down, Left, Right";
                return std::nullopt;
            }
            action.key = *key;
        } else if (kind == "pad") {
            action.kind = Action::Kind::Pad;
            const std::string name = a.contains("button") && a["button"].is_string() ? a["button"].get<std::string>() : "";
            const auto* found = std::find(std::begin(kPadButtonNames), std::end(kPadButtonNames), name);
            if (found == std::end(kPadButtonNames)) {
                error = where + ": 'button' must be one of A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, "
                                "LeftShoulder, RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight";
                return std::nullopt;
            }
            // The distance from the start of the table is the enum value: "DPadUp" stands at index
            // 11 and becomes button 11.
            action.padButton = static_cast<engine::PadButton>(found - std::begin(kPadButtonNames));
        } else if (kind == "stick") {
            action.kind = Action::Kind::Stick;
            // Missing or not a text, this falls back to the right stick without an error; only a
            // text other than the two names is refused.
            const std::string which = a.contains("stick") && a["stick"].is_string() ? a["stick"].get<std::string>() : "right";
            if (which != "left" && which != "right") {
                error = where + ": 'stick' must be left or right";
                return std::nullopt;
            }
            action.rightStick = which == "right";
            // ReadPoint runs first so that the range tests see the values just read. [1.5, 0] is
            // refused, while [0, 0] is valid and puts the stick back in the centre. The negated
            // form would also refuse a NaN.
            if (!ReadPoint(a, "position", action.point, error, where) || !(std::fabs(action.point.x) <= 1.0f) ||
                !(std::fabs(action.point.y) <= 1.0f)) {
                if (error.empty()) error = where + ": a stick needs a 'position' [x, y], each from -1 to 1 (y up)";
                return std::nullopt;
            }
        } else if (kind == "click") {
            action.kind = Action::Kind::Click;
            // Only the form of the path is checked here; whether it leads to an object shows when
            // the click runs.
            if (!a.contains("path") || !a["path"].is_string() || a["path"].get<std::string>().empty()) {
                error = where + ": a click needs a 'path' to a UI object";
                return std::nullopt;
            }
            action.path = a["path"].get<std::string>();
        } else {
            error = where + ": unknown action " + Log::Quote(kind);
            return std::nullopt;
        }
        // Actions keep their order in the list, which decides who goes first among those due in
        // the same frame.
        script.actions.push_back(std::move(action));
    }
    return script;
}

}  // namespace scenario
