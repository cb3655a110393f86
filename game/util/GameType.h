#pragma once
// How a match runs; chosen in the menu and copied into the match when the stadium starts.
namespace game {

enum class GameType : int { Tutorial = 0, Practice = 1, Tournament = 2, TimeAttack = 3 };

}  // namespace game
