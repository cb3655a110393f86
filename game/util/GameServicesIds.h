#pragma once
// The game-services platform's ids of this game's achievements and leaderboards, as the
// platform issued them (18 characters each).
namespace game::GameServicesIds {

inline constexpr const char* achievement_first_goal = "CgkIsvLc4qAcEAIQAQ";
inline constexpr const char* achievement_beginner = "CgkIsvLc4qAcEAIQAg";
inline constexpr const char* achievement_bullseye = "CgkIsvLc4qAcEAIQAw";
inline constexpr const char* achievement_golden_feet = "CgkIsvLc4qAcEAIQBA";
inline constexpr const char* achievement_professional = "CgkIsvLc4qAcEAIQBQ";
inline constexpr const char* achievement_legend = "CgkIsvLc4qAcEAIQBg";
inline constexpr const char* achievement_so_close = "CgkIsvLc4qAcEAIQBw";
inline constexpr const char* leaderboard_arcade_highscore = "CgkIsvLc4qAcEAIQCA";
inline constexpr const char* leaderboard_rush_highscore = "CgkIsvLc4qAcEAIQCQ";

}  // namespace game::GameServicesIds
