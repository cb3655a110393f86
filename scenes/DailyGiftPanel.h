#pragma once
// The main menu's daily gift: the gifts panel with its 21 day tiles, the claim panel, the
// countdown on the gift button, and the long-lived notification controller the reminders go
// through. The amounts come from data/daily.json.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Template.h"

namespace engine {
class GameObject;
}
namespace game {
class MenuController;
}

namespace scenes {

struct DailyTuning {
    // Coins of each day; at least 21, each 1 to 100000.
    std::vector<std::int32_t> rewards;
    // How far ahead of the clock a stored claim may lie before it is taken as a glitch.
    double setBackLimitHours = 24.0;

    static DailyTuning Defaults();
    // The defaults overridden by the file; anything it gets wrong keeps them, with a log line.
    static DailyTuning Load(const std::filesystem::path& file);
    static std::filesystem::path DefaultFile();
};

// Builds the panels under the menu's canvas (above the menu, below its notices) and wires the
// gift button's captions.
void BuildDailyGiftPanel(engine::GameObject& canvas, game::MenuController& menu, engine::GameObject& giftButton);

// The template the menu copies when no notification controller exists yet.
const engine::TemplateRef& LocalNotificationsTemplate();

}  // namespace scenes
