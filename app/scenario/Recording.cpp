/*
 * Turns a run into lines of JSON and back, and feeds a parsed run into an engine again. While
 * recording, pauses, clicks and notes queue up until the input stage reports its events, and both
 * then go out as one frame line. Reading goes line by line through a header, frames counted from 0
 * and an optional closing line, and stops at the first fault with its place in the text. Replaying
 * hands each frame's duration to the engine and its sizes, steps and events to the input stage, in
 * that order. The writing and reading halves must agree on field names, defaults and ranges, so a
 * change to one needs the same change in the other.
 */
#include "app/scenario/Recording.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/input/Screen.h"
#include "engine/ui/UiSystem.h"

namespace scenario {

using namespace engine;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr const char* kMagic = "curlshot";

struct TypeName {
    InputEventType type;
    const char* name;
};
// Used in both directions: NameOf writes these names and ParseEvent looks them up. A new event
// type needs a row here and its name in ParseEvent's error text.
constexpr TypeName kTypeNames[] = {
    {InputEventType::PointerDown, "down"}, {InputEventType::PointerMove, "move"}, {InputEventType::PointerUp, "up"},
    {InputEventType::KeyDown, "keyDown"},  {InputEventType::KeyUp, "keyUp"},      {InputEventType::Wheel, "wheel"},
    {InputEventType::PadAdded, "padAdded"}, {InputEventType::PadRemoved, "padRemoved"},
    {InputEventType::PadButtonDown, "padDown"}, {InputEventType::PadButtonUp, "padUp"},
    {InputEventType::PadAxisMotion, "padAxis"},
};

struct GameTypeName {
    game::GameType type;
    const char* name;
};
// Shared by NameOf and ParseHeader, so renaming an entry makes recordings that hold the old name
// unreadable.
constexpr GameTypeName kGameTypes[] = {
    {game::GameType::Tutorial, "Tutorial"},
    {game::GameType::Practice, "Practice"},
    {game::GameType::Tournament, "Tournament"},
    {game::GameType::TimeAttack, "TimeAttack"},
};

const char* NameOf(InputEventType type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type) return t.name;
    // Reached only for a type without a row in the table. ParseEvent finds no "?" there either, so
    // such an event is written but refused on reading.
    return "?";
}

const char* NameOf(game::GameType type) {
    for (const GameTypeName& t : kGameTypes)
        if (t.type == type) return t.name;
    return "?";
}

// A float as the double of its shortest text (0.016666668 rather than 0.01666666753590107),
// for a file a person reads; reading it back as a float gives the same float.
double Readable(float v) {
    char text[32];
    // Converting the float itself, not a double made from it, is what gives the short digits. They
    // are then read as a double, which the JSON writer prints just as briefly.
    const auto written = std::to_chars(text, text + sizeof text, v);
    double d = 0.0;
    // The short double is used only if narrowing it gives `v` again; otherwise the exact widened
    // value is written, longer but without loss.
    if (written.ec == std::errc{} && std::from_chars(text, written.ptr, d).ec == std::errc{} &&
        static_cast<float>(d) == v)
        return d;
    return static_cast<double>(v);
}

ordered_json Pair(float x, float y) {
    return ordered_json::array({Readable(x), Readable(y)});
}

// Left out of the file, as read back when absent; -0 is kept, so a replay gets every bit.
bool IsDefault(Vector2 v) {
    // -0.0f == 0.0f is true, so only the sign bits tell a negative zero from the default.
    return v.x == 0.0f && v.y == 0.0f && !std::signbit(v.x) && !std::signbit(v.y);
}

// Fields at their default are skipped, which works because ParseEvent leaves an absent field as a
// new InputEvent has it. "type" and "time" are always written, since the reader demands them.
ordered_json EventJson(const InputEvent& e) {
    ordered_json j;
    j["type"] = NameOf(e.type);
    if (e.button != 0) j["button"] = e.button;
    if (!IsDefault(e.position)) j["position"] = Pair(e.position.x, e.position.y);
    if (e.key != 0) j["key"] = e.key;
    if (!IsDefault(e.wheel)) j["wheel"] = Pair(e.wheel.x, e.wheel.y);
    if (e.cancelled) j["cancelled"] = true;
    // Written even when it is 0, because ParseEvent requires "pad" on pad events.
    if (e.IsPad()) j["pad"] = e.pad;
    if (e.value != 0.0f) j["value"] = Readable(e.value);
    // The time is a double already and goes out in full, without the shortening used for floats.
    j["time"] = e.time;
    return j;
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t n = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            // ASCII bytes stand alone. For the others, the lead byte sets `n`, the number of bytes
            // that must follow, and gives the top bits of the code point. C0 and C1 could only
            // begin overlong forms, so the two-byte range starts at C2.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and its `n` followers must all be there: with n = 2 and only 2 bytes left,
        // the sequence is cut short. This also keeps the loop below inside the text.
        if (text.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each following byte adds six bits. For E2 82 AC the code goes from 0x2 to 0x82 to
            // 0x20AC.
            code = code << 6 | (d & 0x3F);
        }
        // Two-byte forms need no check here, since the smallest lead, C2, already gives at least
        // 0x80.
        if ((n == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (n == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        // A plain char may be signed, and a negative value would index outside `digits`; as
        // unsigned, 0xE9 gives 14 and 9, so "e9".
        const auto b = static_cast<unsigned char>(ch);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// The inverse of Hex, and as strict: an odd length, an upper-case digit or any other character
// gives nothing. An empty text gives an empty string, which is a valid result.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The shift binds tighter than the `|`: "e9" gives 14 << 4 | 9 = 233, the byte 0xE9.
        out.push_back(static_cast<char>(hi << 4 | lo));
    }
    return out;
}

// Each braced list of key and value pairs becomes a JSON object. The "do" words must match those
// ParseStep compares with.
ordered_json StepJson(const RecordedStep& s) {
    switch (s.kind) {
        case RecordedStep::Kind::Pause:
            return {{"do", "pause"}, {"paused", s.paused}};
        case RecordedStep::Kind::Click:
            return {{"do", "click"}, {"path", s.path}};
        case RecordedStep::Kind::Note:
            break;
    }
    // A note is a log line of the run, which may hold any bytes (a link, a folder's name): a text
    // that is not UTF-8 goes as its bytes in hex, so the replay notes exactly the same.
    if (!IsUtf8(s.name)) return {{"do", "note"}, {"kind", s.noteKind}, {"nameHex", Hex(s.name)}};
    return {{"do", "note"}, {"kind", s.noteKind}, {"name", s.name}};
}

// One line of the file; a text that is not UTF-8 is mended rather than lost with its frame.
std::string Line(const ordered_json& j) {
    // An indent of -1 keeps the object on one line, and line breaks inside texts are escaped, so
    // Parse can split the file at '\n'. Without the replace handler, dump would throw on text that
    // is not UTF-8.
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + '\n';
}

// Reads the fields of one JSON object, saying where a wrong one is.
class Fields {
public:
    // Keeps references to the object and the error text, so both must outlive it. It may be built
    // on a value that is not an object, as the parsers do before checking, because nothing is read
    // here.
    Fields(const json& object, std::string where, std::string& error)
        : o_(object), where_(std::move(where)), error_(error) {}

    // Returns false so that a caller can set the message and leave in one statement. The readers
    // below store to `out` only on success.
    bool Fail(const std::string& what) {
        error_ = where_ + ": " + what;
        return false;
    }
    bool Has(const char* key) const { return o_.contains(key); }

    bool Integer(const char* key, long long lo, long long hi, long long& out) {
        auto it = o_.find(key);
        if (it == o_.end()) return Fail(std::string("needs '") + key + "'");
        // A number written with a fraction, such as 3.0, is not an integer to the JSON library and
        // is refused. The type is tested first, because get throws on a value that is not a
        // number.
        if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi)
            return Fail(std::string("'") + key + "' must be a whole number " +
                        (hi == std::numeric_limits<long long>::max()
                             ? std::to_string(lo) + " or more"
                             : "from " + std::to_string(lo) + " to " + std::to_string(hi)));
        out = it->get<long long>();
        return true;
    }
    bool Number(const char* key, double lo, double hi, double& out) {
        auto it = o_.find(key);
        if (it == o_.end()) return Fail(std::string("needs '") + key + "'");
        // Written as "not within the range" rather than "outside it", so a NaN, for which every
        // comparison is false, would be refused too.
        if (!it->is_number() || !(it->get<double>() >= lo && it->get<double>() <= hi))
            return Fail(std::string("'") + key + "' must be a number from " + Short(lo) + " to " + Short(hi));
        out = it->get<double>();
        return true;
    }
    bool Text(const char* key, std::string& out, bool mayBeEmpty = true) {
        auto it = o_.find(key);
        if (it == o_.end()) return Fail(std::string("needs '") + key + "'");
        if (!it->is_string() || (!mayBeEmpty && it->get<std::string>().empty()))
            return Fail(std::string("'") + key + "' must be " + (mayBeEmpty ? "a text" : "a text that is not empty"));
        out = it->get<std::string>();
        return true;
    }
    bool Flag(const char* key, bool& out) {
        auto it = o_.find(key);
        if (it == o_.end()) return Fail(std::string("needs '") + key + "'");
        if (!it->is_boolean()) return Fail(std::string("'") + key + "' must be true or false");
        out = it->get<bool>();
        return true;
    }
    // Two numbers of pixels or notches; finite, as anything the input stage took was.
    bool Point(const char* key, Vector2& out) {
        auto it = o_.find(key);
        if (it == o_.end()) return Fail(std::string("needs '") + key + "'");
        const float limit = std::numeric_limits<float>::max();
        // Compared as a double before narrowing: 1e39 is a fine double but too large for a float,
        // and is refused here rather than converted.
        auto finite = [&](const json& v) { return v.is_number() && std::fabs(v.get<double>()) <= limit; };
        if (!it->is_array() || it->size() != 2 || !finite((*it)[0]) || !finite((*it)[1]))
            return Fail(std::string("'") + key + "' must be a list of two numbers");
        out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        return true;
    }
    bool Size(const char* key, std::array<int, 2>& out) {
        auto it = o_.find(key);
        if (it == o_.end()) return Fail(std::string("needs '") + key + "'");
        auto side = [](const json& v) {
            return v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= 16384;
        };
        // The list's length is checked before its items are indexed, so a shorter list ends in the
        // message and not in a bad access.
        if (!it->is_array() || it->size() != 2 || !side((*it)[0]) || !side((*it)[1]))
            return Fail(std::string("'") + key + "' must be [width, height] in pixels, each 1 to 16384");
        out = {(*it)[0].get<int>(), (*it)[1].get<int>()};
        return true;
    }
    // Throws when the key is absent, so ask Has first.
    const json& At(const char* key) const { return o_.at(key); }

private:
    static std::string Short(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    const json& o_;
    std::string where_;
    std::string& error_;
};

// Fills the start of the run in `out`. On failure `out` may be partly filled, and Parse then drops
// the whole recording.
bool ParseHeader(const json& line, const std::string& where, Recording& out, std::string& error) {
    Fields f(line, where, error);
    // The const operator[] must not be used with a missing key, hence the contains test before it.
    if (!line.is_object() || !line.contains("recording") || line["recording"] != kMagic)
        return f.Fail("not a Curlshot recording: the first line must be an object with \"recording\": \"curlshot\"");
    long long version = 0;
    if (!line.contains("version") || !line["version"].is_number_integer())
        return f.Fail("'version' must be a whole number");
    version = line["version"].get<long long>();
    // Checked before the other fields, so a file of another version is reported as that and not as
    // one with a missing or wrong field.
    if (version != Recording::kVersion)
        return f.Fail("version " + std::to_string(version) + " is not one this build reads (it reads version " +
                      std::to_string(Recording::kVersion) + ")");
    long long seed = 0, scene = 0;
    if (!f.Integer("seed", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), seed))
        return false;
    if (!f.Integer("scene", 0, 1000, scene)) return false;
    std::string type;
    if (!f.Text("gameType", type)) return false;
    bool known = false;
    for (const GameTypeName& t : kGameTypes)
        if (type == t.name) {
            out.gameType = t.type;
            known = true;
        }
    if (!known) return f.Fail("'gameType' must be Tutorial, Practice, Tournament or TimeAttack, not " + engine::Log::Quote(type));
    std::array<int, 2> size{};
    if (!f.Size("size", size)) return false;
    if (f.Has("equip") && !f.Text("equip", out.equip)) return false;
    // The range checks above make these narrowing casts exact.
    out.seed = static_cast<std::int32_t>(seed);
    out.scene = static_cast<int>(scene);
    out.width = size[0];
    out.height = size[1];
    return true;
}

// Expects a freshly made `e`, as absent optional fields are left untouched. The type is read
// first, because the range of "button" and the need for "pad" depend on it.
bool ParseEvent(const json& j, const std::string& where, InputEvent& e, std::string& error) {
    Fields f(j, where, error);
    if (!j.is_object()) return f.Fail("must be an object");
    std::string type;
    if (!f.Text("type", type)) return false;
    bool known = false;
    for (const TypeName& t : kTypeNames)
        if (type == t.name) {
            e.type = t.type;
            known = true;
        }
    if (!known)
        return f.Fail("'type' must be one of down, move, up, keyDown, keyUp, wheel, padAdded, padRemoved, padDown, "
                      "padUp, padAxis, not " + engine::Log::Quote(type));
    long long value = 0;
    // "button" has a limit of its own for each kind of event: an axis motion is held to kPadAxes,
    // other pad events to kPadButtons and the rest to kPointerButtons. The highest value taken is
    // one less than the count.
    const int buttons = e.type == InputEventType::PadAxisMotion ? kPadAxes
                        : e.IsPad()                             ? kPadButtons
                                                                : kPointerButtons;
    if (f.Has("button")) {
        if (!f.Integer("button", 0, buttons - 1, value)) return false;
        e.button = static_cast<int>(value);
    }
    if (e.IsPad()) {
        if (!f.Integer("pad", 0, std::numeric_limits<std::int32_t>::max(), value)) return false;
        e.pad = static_cast<int>(value);
    }
    if (f.Has("value")) {
        double v = 0.0;
        if (!f.Number("value", -1.0, 1.0, v)) return false;
        e.value = static_cast<float>(v);
    }
    if (f.Has("position") && !f.Point("position", e.position)) return false;
    if (f.Has("key")) {
        if (!f.Integer("key", std::numeric_limits<KeyCode>::min(), std::numeric_limits<KeyCode>::max(), value))
            return false;
        e.key = static_cast<KeyCode>(value);
    }
    if (f.Has("wheel") && !f.Point("wheel", e.wheel)) return false;
    if (f.Has("cancelled") && !f.Flag("cancelled", e.cancelled)) return false;
    // The only field besides "type" that every event must have.
    return f.Number("time", 0.0, 1e12, e.time);
}

bool ParseStep(const json& j, const std::string& where, RecordedStep& s, std::string& error) {
    Fields f(j, where, error);
    if (!j.is_object()) return f.Fail("must be an object");
    std::string kind;
    if (!f.Text("do", kind)) return false;
    if (kind == "pause") {
        s.kind = RecordedStep::Kind::Pause;
        return f.Flag("paused", s.paused);
    }
    if (kind == "click") {
        s.kind = RecordedStep::Kind::Click;
        // An empty path is refused, as is an empty note kind below; a note's name may be empty.
        return f.Text("path", s.path, false);
    }
    if (kind == "note") {
        s.kind = RecordedStep::Kind::Note;
        if (!f.Text("kind", s.noteKind, false)) return false;
        // "nameHex" wins if a line holds both forms; "name" is then not looked at.
        if (!f.Has("nameHex")) return f.Text("name", s.name);
        std::string hex;
        if (!f.Text("nameHex", hex)) return false;
        const std::optional<std::string> bytes = FromHex(hex);
        if (!bytes) return f.Fail("'nameHex' must be pairs of hex digits (0-9, a-f)");
        s.name = *bytes;
        return true;
    }
    return f.Fail("'do' must be pause, click or note, not " + engine::Log::Quote(kind));
}

// `expected` is the number of frames read so far, which is also the number this one must carry. A
// lost, repeated or swapped line is thus caught at once: after frames 0 to 60 only 61 is accepted.
bool ParseFrame(const json& line, const std::string& where, long long expected, RecordedFrame& out,
                std::string& error) {
    Fields f(line, where, error);
    long long frame = 0;
    if (!f.Integer("frame", 0, std::numeric_limits<long long>::max(), frame)) return false;
    if (frame != expected)
        return f.Fail("frame " + std::to_string(expected) + " was due here, not frame " + std::to_string(frame));
    double dt = 0.0;
    if (!f.Number("dt", 0.0, 1.0, dt)) return false;
    out.delta = static_cast<float>(dt);
    std::array<int, 2> size{};
    // A size that is absent stays unset, which means no change from the frame before, not a return
    // to the header's size.
    if (f.Has("screen")) {
        if (!f.Size("screen", size)) return false;
        out.screen = size;
    }
    if (f.Has("camera")) {
        if (!f.Size("camera", size)) return false;
        out.camera = size;
    }
    // Both lists may be absent. Each keeps its own order, but the file holds no order between a
    // step and an event of the same frame.
    for (const char* list : {"steps", "events"}) {
        if (!f.Has(list)) continue;
        const json& items = f.At(list);
        if (!items.is_array()) return f.Fail(std::string("'") + list + "' must be a list");
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string at = where + ": " + (list[0] == 's' ? "step " : "event ") + std::to_string(i);
            if (list[0] == 's') {
                RecordedStep s;
                if (!ParseStep(items[i], at, s, error)) return false;
                out.steps.push_back(std::move(s));
            } else {
                InputEvent e;
                if (!ParseEvent(items[i], at, e, error)) return false;
                out.events.push_back(e);
            }
        }
    }
    return true;
}

}  // namespace

std::string RandomStateText() {
    const Random::State state = Random::GetState();
    char text[40];
    // Four words of eight hex digits make 32 characters and a terminator, within the 40. The zero
    // padding fixes each word's place, so two texts can be compared as a whole.
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", state.s[0], state.s[1], state.s[2], state.s[3]);
    return text;
}

// `header` and `ended` track the place in the file: first the header, then frames, then at most
// one closing line. Any error discards everything read so far.
std::optional<Recording> Recording::Parse(const std::string& text, std::string& error) {
    Recording recording;
    bool header = false, ended = false;
    std::size_t lineNumber = 0, begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        // The last line may lack its line break; `begin` then moves past the end of the text and
        // the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        ++lineNumber;
        // Blank lines are skipped but still counted, so reported line numbers match an editor's.
        // With '\r' in the set, an empty line with a Windows ending counts as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string where = "line " + std::to_string(lineNumber);
        if (ended) {
            error = where + ": nothing may follow the closing line";
            return std::nullopt;
        }
        json j;
        try {
            j = json::parse(line);
        } catch (const json::parse_error& e) {
            // The line number is already said; the column finds the fault within the line.
            const std::size_t column = std::min<std::size_t>(e.byte == 0 ? 1 : e.byte, line.size() + 1);
            error = where + ": not valid JSON at column " + std::to_string(column);
            return std::nullopt;
        } catch (const json::out_of_range&) {
            // The library reports a number beyond a double's range, such as 1e999, with this
            // exception and not as a parse error.
            error = where + ": not valid JSON: a number too large to read";
            return std::nullopt;
        }
        if (!j.is_object()) {
            error = where + ": not a JSON object";
            return std::nullopt;
        }
        if (!header) {
            if (!ParseHeader(j, where, recording, error)) return std::nullopt;
            header = true;
            continue;
        }
        if (j.contains("end")) {
            Fields f(j["end"], where + ": end", error);
            long long frames = 0;
            std::string random;
            if (!j["end"].is_object()) {
                error = where + ": 'end' must be an object";
                return std::nullopt;
            }
            if (!f.Integer("frames", 0, std::numeric_limits<long long>::max(), frames) || !f.Text("random", random))
                return std::nullopt;
            // A second check beside the frame numbers: those show a gap between lines, this one
            // shows frames missing just before the closing line.
            if (frames != static_cast<long long>(recording.frames.size())) {
                error = where + ": the closing line counts " + std::to_string(frames) + " frames, but " +
                        std::to_string(recording.frames.size()) + " came before it";
                return std::nullopt;
            }
            recording.endRandom = random;
            ended = true;
            continue;
        }
        RecordedFrame frame;
        if (!ParseFrame(j, where, static_cast<long long>(recording.frames.size()), frame, error)) return std::nullopt;
        recording.frames.push_back(std::move(frame));
    }
    // Reached when the text holds no lines or only blank ones. A header without frames is a valid
    // recording.
    if (!header) {
        error = "the recording is empty";
        return std::nullopt;
    }
    return recording;
}

// --- recording ----------------------------------------------------------------------------

Recorder::Recorder(Engine& engine, InputSystem& input, const Recording& start, const std::string& path)
    : engine_(engine), input_(&input), out_(path, std::ios::binary | std::ios::trunc) {
    // Both sizes start as the header gives them, so the first frame line names a size only if it
    // differs from that.
    screen_ = camera_ = {start.width, start.height};
    ordered_json head;
    head["recording"] = kMagic;
    head["version"] = Recording::kVersion;
    head["seed"] = start.seed;
    head["scene"] = start.scene;
    head["gameType"] = NameOf(start.gameType);
    head["size"] = {start.width, start.height};
    if (!start.equip.empty()) head["equip"] = start.equip;
    out_ << Line(head) << std::flush;
    engine_.AddSystem(this);
    // From here the input system and the engine hold plain pointers to this object, so it must be
    // detached before it dies, and both must outlive it.
    input_->SetObserver(this);
}

// Without a call to Finish no closing line is written; such a file still parses, with endRandom
// unset.
Recorder::~Recorder() {
    Detach();
}

void Recorder::Detach() {
    // A null `input_` marks the recorder as detached, so the destructor does nothing more after
    // Finish.
    if (!input_) return;
    input_->SetObserver(nullptr);
    engine_.RemoveSystem(this);
    input_ = nullptr;
}

// Call it right after the last frame: the generator's state is taken now, and any draw in between
// would make a faithful replay look wrong. A second call writes nothing and only returns the
// result again.
bool Recorder::Finish() {
    if (!finished_) {
        finished_ = true;
        Detach();
        ordered_json end;
        end["end"] = {{"frames", frames_}, {"random", RandomStateText()}};
        out_ << Line(end) << std::flush;
        out_.close();
    }
    // The stream's fail state stays set, so this covers a failed open and any failed write since,
    // as well as the close.
    return !out_.fail();
}

// Like the two script calls below, this only queues the step. It goes into the line of the next
// input stage, and the replay carries it out at that frame's stage.
void Recorder::ApplicationPaused(bool paused) {
    RecordedStep s;
    s.kind = RecordedStep::Kind::Pause;
    s.paused = paused;
    steps_.push_back(std::move(s));
}

void Recorder::ScriptNoted(const Event& event) {
    RecordedStep s;
    s.kind = RecordedStep::Kind::Note;
    s.noteKind = event.kind;
    s.name = event.name;
    steps_.push_back(std::move(s));
}

void Recorder::ScriptClicked(const std::string& path) {
    RecordedStep s;
    s.kind = RecordedStep::Kind::Click;
    s.path = path;
    steps_.push_back(std::move(s));
}

void Recorder::InputTaken(const InputTime&, std::span<const InputEvent> events) {
    ordered_json line;
    // Numbered from 0 and raised once per line, so `frames_` is also the count the closing line
    // needs.
    line["frame"] = frames_++;
    // The unscaled duration is kept because the replay gives it back to the engine as the frame's
    // length, in Pacer::BeginFrame.
    line["dt"] = Readable(engine_.GetClock().unscaledDeltaTime);
    // A window that was resized (or opened at another size than asked) changed these before
    // this frame's input stage.
    const std::array<int, 2> screen{Screen::Width(), Screen::Height()};
    const std::array<int, 2> camera{Camera::PixelWidth(), Camera::PixelHeight()};
    if (screen != screen_) line["screen"] = screen;
    if (camera != camera_) line["camera"] = camera;
    screen_ = screen;
    camera_ = camera;
    if (!steps_.empty()) {
        // An ordered_json object keeps its members in a vector, so adding a key may move them.
        // This reference must not be used once another key is added to `line`.
        ordered_json& steps = line["steps"] = ordered_json::array();
        for (const RecordedStep& s : steps_) steps.push_back(StepJson(s));
        steps_.clear();
    }
    if (!events.empty()) {
        ordered_json& list = line["events"] = ordered_json::array();
        for (const InputEvent& e : events) list.push_back(EventJson(e));
    }
    out_ << Line(line) << std::flush;
}

// --- replaying ----------------------------------------------------------------------------

class Replayer::Source : public InputSource {
public:
    // Lets the input system poll the replayer without the replayer being a source itself. It holds
    // a plain reference back, so it must not be polled after the replayer is gone.
    explicit Source(Replayer& replayer) : replayer_(replayer) {}
    void Poll(const InputTime&, std::vector<InputEvent>& out) override { replayer_.Feed(out); }

private:
    Replayer& replayer_;
};

Replayer::Replayer(Engine& engine, InputSystem& input, UiSystem& ui, Runner* runner, Recording recording)
    : engine_(engine),
      input_(input),
      ui_(ui),
      runner_(runner),
      recording_(std::move(recording)),
      source_(std::make_shared<Source>(*this)) {
    // Done last, when all members are ready for a poll.
    input_.AddSource(source_);
}

Replayer::~Replayer() {
    input_.RemoveSource(source_.get());
}

long long Replayer::Run(long long maxFrames) {
    const long long total = static_cast<long long>(recording_.frames.size());
    // A negative limit means the whole recording, and a larger one is cut to it: 100 asked of 60
    // recorded frames runs 60. The cap also keeps the pacer's index within the list.
    const long long frames = maxFrames >= 0 ? std::min(maxFrames, total) : total;
    // Each frame as long as it was, with what it took.
    class Pacer : public FramePacer {
    public:
        explicit Pacer(Replayer& replay) : replay_(replay) {}
        float BeginFrame(long long index) override {
            // Set before the frame's input stage, where Feed takes it. It points into the list, so
            // `recording_.frames` must not change during a run.
            replay_.current_ = &replay_.recording_.frames[static_cast<std::size_t>(index)];
            return replay_.current_->delta;
        }
        // Drops a frame that no poll took, so its input can't slip into a later one.
        void EndFrame(long long) override { replay_.current_ = nullptr; }

    private:
        Replayer& replay_;
    } pacer(*this);
    const long long ran = engine_.Run(pacer, frames);
    if (ran < frames) {
        // Fewer frames than asked for means the engine stopped by itself; the generator is then
        // not compared.
        Log::Warning("Replay: the game quit after " + std::to_string(ran) + " of the " + std::to_string(frames) +
                     " recorded frames; the replay went another way than the recorded run");
    } else if (ran == total && recording_.endRandom && *recording_.endRandom != RandomStateText()) {
        Log::Warning(
            "Replay: the random generator ended elsewhere than in the recorded run; the replay went another way "
            "(was the saved profile in the data folder not the same?)");
    }
    return ran;
}

// Repeats the recorded order: sizes first, as they had changed before the input stage, then the
// steps, and the events last.
void Replayer::Feed(std::vector<InputEvent>& out) {
    const RecordedFrame* frame = current_;
    current_ = nullptr;  // once per frame, even if something polls again
    if (!frame) return;
    if (frame->screen) Screen::SetSize((*frame->screen)[0], (*frame->screen)[1]);
    if (frame->camera) Camera::SetScreenSize((*frame->camera)[0], (*frame->camera)[1]);
    for (const RecordedStep& s : frame->steps) {
        switch (s.kind) {
            case RecordedStep::Kind::Pause:
                engine_.SendApplicationPause(s.paused);
                break;
            case RecordedStep::Kind::Click:
                ui_.ClickPath(s.path);
                break;
            case RecordedStep::Kind::Note:
                // Without a runner the notes are dropped, while pauses and clicks still take
                // effect.
                if (runner_) runner_->Note(s.noteKind, s.name);
                break;
        }
    }
    // Added after whatever `out` already holds, with the recorded times unchanged.
    out.insert(out.end(), frame->events.begin(), frame->events.end());
}

}  // namespace scenario
