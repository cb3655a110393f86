#pragma once
// A run's own choice of ball and obstacle skin (the app's --equip option), applied to the
// profile in memory when a stadium starts, as if the player had equipped them in the shop.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct EquipForRun {
    std::optional<std::int32_t> ball;
    std::optional<std::int32_t> obstacle;

    // "ball=33,obstacle=3" (either part may be left out); nullopt with `error` set otherwise.
    static std::optional<EquipForRun> Parse(std::string_view text, std::string& error);

    // Equips the chosen items in the loaded profile (the item keeps its purchase state). A
    // number past the profile's lists is a log line and leaves the item in use.
    static void Apply();
};

// The choice of this run, empty unless the app was given one.
inline std::optional<EquipForRun> g_EquipForRun;

}  // namespace game
