#pragma once
// The game-services controller's template and the desktop's achievement and leaderboard
// screens, drawn as modal layers of the overlay.
#include <string>

#include "engine/core/Core.h"

namespace scenes {

const engine::TemplateRef& GameServicesTemplate();

// Makes the local game services show their screens through the two builders below.
void InstallGameServicesScreens();

// The seven achievements, locked or unlocked with their progress; a "not signed in" view
// while no player is signed in.
engine::GameObject& ShowAchievementsScreen();
// The two boards' best scores with their dates, one board at a time.
engine::GameObject& ShowLeaderboardsScreen();

// Names of the overlay layers, for tests and for closing.
inline constexpr const char* kAchievementsLayer = "AchievementsScreen";
inline constexpr const char* kLeaderboardsLayer = "LeaderboardsScreen";

}  // namespace scenes
