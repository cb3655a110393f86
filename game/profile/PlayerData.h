#pragma once
// The stored player profile and its JSON text: one line, members in declaration order, every
// member always present. Reading matches members by name, ignores unknown ones and leaves a
// missing one at its zero value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// One product of one kind.
struct Item {
    std::int32_t m_Price = 0;  // copied from the price list when the record is built; never changed
    bool m_IsPurchased = false;
    bool m_IsEquiped = false;

    bool operator==(const Item&) const = default;
};

struct PlayerData {
    std::vector<Item> m_Balls;      // index = ball number
    std::vector<Item> m_Stadiums;   // stadium i is played in scene i + 1
    std::vector<Item> m_Obstacles;  // obstacle skins
    std::int32_t m_Coins = 0;
    std::int32_t m_TourHighScore = 0;
    std::int32_t m_TimeAttackHighScore = 0;
    bool m_SoundOption = false;

    bool operator==(const PlayerData&) const = default;

    std::string ToJson() const;
    // The same text into `out`, whose room is kept: every match end saves the profile.
    void ToJson(std::string& out) const;
    struct Parsed;
    static Parsed FromJson(std::string_view text);
};

struct PlayerData::Parsed {
    // Empty text and the JSON literal null hold no record; neither is unreadable.
    std::optional<PlayerData> record;
    // Not JSON, or JSON that is not an object.
    bool unreadable = false;
    // For JSON that is not an object, what it holds instead ("a list", "a number", ...).
    std::string shape;
    // Members that were there but of the wrong type or out of range (read as zero), each with
    // what was expected ("m_Coins: expected 0 or more"), for the log.
    std::vector<std::string> problems;
};

}  // namespace game
