/*
 * Turns the --equip text into optional item numbers, then marks those items as equipped in the
 * loaded profile. Parse checks only the form of the text and returns its result without storing
 * it. Apply reads the choice from g_EquipForRun, and the upper bound is checked there, against the
 * profile's own lists.
 */
#include "game/actors/EquipForRun.h"

#include <charconv>
#include <vector>

#include "engine/core/Log.h"
#include "game/profile/InventoryController.h"

namespace game {

namespace {

bool Equip(std::vector<Item>& items, std::int32_t index, const char* kind) {
    if (index < 0 || index >= static_cast<std::int32_t>(items.size())) {
        // The size becomes an int before the subtraction, so an empty list prints -1 rather than a
        // wrapped unsigned number.
        engine::Log::Error(std::string("--equip: there is no ") + kind + " " + std::to_string(index) + " (0 to " +
                           std::to_string(static_cast<int>(items.size()) - 1) + ")");
        return false;
    }
    // Writing every flag clears the previous choice, so exactly one item stays equipped.
    for (std::size_t i = 0; i < items.size(); ++i) items[i].m_IsEquiped = static_cast<std::int32_t>(i) == index;
    return true;
}

}  // namespace

std::optional<EquipForRun> EquipForRun::Parse(std::string_view text, std::string& error) {
    EquipForRun out;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        // A trailing comma leaves nothing to read and passes; an empty part between two commas
        // fails the number check.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const std::size_t eq = part.find('=');
        const std::string_view key = part.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
        std::int32_t n = -1;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The end test refuses leftovers such as 33x, and ec a number too large for 32 bits.
        if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || n < 0) {
            error = "'" + std::string(part) + "' wants a number of 0 or more, such as ball=33";
            return std::nullopt;
        }
        if (key == "ball") {
            // A repeated key overwrites: ball=1,ball=2 gives 2.
            out.ball = n;
        } else if (key == "obstacle") {
            out.obstacle = n;
        } else {
            error = "unknown item kind '" + std::string(key) + "' (ball or obstacle)";
            return std::nullopt;
        }
    }
    return out;
}

void EquipForRun::Apply() {
    if (!g_EquipForRun || !InventoryController::m_PlayerData) return;
    PlayerData& data = *InventoryController::m_PlayerData;
    // The first test asks whether a number was given, so ball 0 counts. A refused ball does not
    // stop the obstacle.
    if (g_EquipForRun->ball && Equip(data.m_Balls, *g_EquipForRun->ball, "ball"))
        engine::Log::Info("--equip: ball " + std::to_string(*g_EquipForRun->ball) +
                          " in use (the profile keeps it if the run saves it)");
    if (g_EquipForRun->obstacle && Equip(data.m_Obstacles, *g_EquipForRun->obstacle, "obstacle skin"))
        engine::Log::Info("--equip: obstacle skin " + std::to_string(*g_EquipForRun->obstacle) +
                          " in use (the profile keeps it if the run saves it)");
}

}  // namespace game
