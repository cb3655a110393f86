/*
 * Turns the profile into its one-line JSON text and back. Writing appends piece by piece to one
 * string through the Append helpers. Reading parses the whole text first, then the Read helpers
 * pick members by name into a fresh PlayerData. Damage to one member doesn't stop the reading: the
 * helper leaves the default in place and adds a line to a shared problem list, so a record can
 * come back together with problems. Only text that isn't JSON, or JSON of another shape, is
 * reported as unreadable.
 */
#include "game/profile/PlayerData.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

namespace game {

using Json = nlohmann::json;

namespace {

// The record is written by hand, in the very text the JSON library's compact dump gives (keys
// in this order, no spaces), so a save goes to no heap once its text has room.
void AppendInt(std::string& out, std::int32_t v) {
    // The longest value, -2147483648, takes 11 characters, so to_chars can't run out of room. It
    // writes no terminating zero, hence the append up to its end pointer.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}
// The name goes out unescaped, so it must hold no quote, backslash or control character.
void AppendField(std::string& out, const char* name) {
    out += '"';
    out += name;
    out += "\":";
}
void AppendBool(std::string& out, bool v) { out += v ? "true" : "false"; }

void AppendItems(std::string& out, const char* name, const std::vector<Item>& items) {
    AppendField(out, name);
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The comma goes before each item but the first, so an empty list gives [] and no list
        // ends in a comma.
        if (i > 0) out += ',';
        out += '{';
        AppendField(out, "m_Price");
        AppendInt(out, items[i].m_Price);
        out += ',';
        AppendField(out, "m_IsPurchased");
        AppendBool(out, items[i].m_IsPurchased);
        out += ',';
        AppendField(out, "m_IsEquiped");
        AppendBool(out, items[i].m_IsEquiped);
        out += '}';
    }
    out += ']';
}

// A count (coins, a best score) of less than 0 is damaged too: read as zero, never as coins.
enum class Range { Any, Count };

// A missing or null member leaves `out` as it was, with no problem noted. `at` is the path put
// before the name in a message, empty for members of the root.
void ReadInt(const Json& o, const char* name, std::int32_t& out, std::vector<std::string>& problems,
             const std::string& at, Range range = Range::Any) {
    auto it = o.find(name);
    if (it == o.end()) return;
    // The library counts 5.0 as a float, so it is reported, not rounded.
    if (it->is_number_integer()) {
        // Taken as 64 bits so that the range can be checked before narrowing: 3000000000 is
        // reported instead of wrapping to a negative number.
        const auto v = it->get<std::int64_t>();
        if (range == Range::Count && v < 0) {
            problems.push_back(at + name + ": expected 0 or more");
            return;
        }
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
            out = static_cast<std::int32_t>(v);
            return;
        }
    }
    if (!it->is_null()) problems.push_back(at + name + ": expected a whole number");
}

void ReadBool(const Json& o, const char* name, bool& out, std::vector<std::string>& problems, const std::string& at) {
    auto it = o.find(name);
    if (it == o.end()) return;
    if (it->is_boolean()) {
        out = it->get<bool>();
        return;
    }
    if (!it->is_null()) problems.push_back(at + name + ": expected true or false");
}

void ReadItems(const Json& o, const char* name, std::vector<Item>& out, std::vector<std::string>& problems) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return;
    if (!it->is_array()) {
        problems.push_back(std::string(name) + ": expected a list");
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& entry = (*it)[i];
        Item item;
        // Gives messages such as "m_Balls[2].m_Price: expected a whole number"; a problem with the
        // entry itself drops the final dot.
        const std::string at = std::string(name) + "[" + std::to_string(i) + "].";
        if (entry.is_object()) {
            ReadInt(entry, "m_Price", item.m_Price, problems, at);
            ReadBool(entry, "m_IsPurchased", item.m_IsPurchased, problems, at);
            ReadBool(entry, "m_IsEquiped", item.m_IsEquiped, problems, at);
        } else if (!entry.is_null()) {
            problems.push_back(at.substr(0, at.size() - 1) + ": expected an object");
        }
        // A null or wrong entry still adds a default item, because an item is known by its index:
        // dropping entry 1 of three would turn item 2 into item 1.
        out.push_back(item);
    }
}

}  // namespace

std::string PlayerData::ToJson() const {
    std::string out;
    ToJson(out);
    return out;
}

void PlayerData::ToJson(std::string& out) const {
    out.clear();
    out += '{';
    AppendItems(out, "m_Balls", m_Balls);
    out += ',';
    AppendItems(out, "m_Stadiums", m_Stadiums);
    out += ',';
    AppendItems(out, "m_Obstacles", m_Obstacles);
    out += ',';
    AppendField(out, "m_Coins");
    AppendInt(out, m_Coins);
    out += ',';
    AppendField(out, "m_TourHighScore");
    AppendInt(out, m_TourHighScore);
    out += ',';
    AppendField(out, "m_TimeAttackHighScore");
    AppendInt(out, m_TimeAttackHighScore);
    out += ',';
    AppendField(out, "m_SoundOption");
    AppendBool(out, m_SoundOption);
    out += '}';
}

PlayerData::Parsed PlayerData::FromJson(std::string_view text) {
    Parsed out;
    // With exceptions off, a failed parse gives a discarded value, which must be tested before any
    // other use of root.
    Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        // Empty or blank text holds no record; anything else that fails is unreadable.
        out.unreadable = text.find_first_not_of(" \t\r\n") != std::string_view::npos;
        return out;
    }
    if (root.is_null()) return out;
    if (!root.is_object()) {
        out.unreadable = true;
        out.shape = root.is_array()     ? "a list"
                    : root.is_string()  ? "a text"
                    : root.is_boolean() ? "true or false"
                                        : "a number";
        return out;
    }
    PlayerData data;
    ReadItems(root, "m_Balls", data.m_Balls, out.problems);
    ReadItems(root, "m_Stadiums", data.m_Stadiums, out.problems);
    ReadItems(root, "m_Obstacles", data.m_Obstacles, out.problems);
    ReadInt(root, "m_Coins", data.m_Coins, out.problems, "", Range::Count);
    ReadInt(root, "m_TourHighScore", data.m_TourHighScore, out.problems, "", Range::Count);
    ReadInt(root, "m_TimeAttackHighScore", data.m_TimeAttackHighScore, out.problems, "", Range::Count);
    ReadBool(root, "m_SoundOption", data.m_SoundOption, out.problems, "");
    // Set even when problems were noted, so a caller that cares about damage has to look at the
    // list too.
    out.record = std::move(data);
    return out;
}

}  // namespace game
