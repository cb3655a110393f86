#pragma once
// The settings panel, drawn as a modal layer of the overlay so the main menu and the pause
// panel open the same one: volumes, fullscreen, graphics quality, frame pacing, language,
// reset progress (two confirmations) and the credits and licences page. Every change is saved
// to the plain store and applied at once (multisampling at the next start).
#include <vector>

#include "engine/core/Core.h"

namespace scenes {

// Where it is opened from: a match offers no reset of progress (the match would pay into the
// fresh profile on the way out).
enum class SettingsFrom { Menu, Match };

engine::GameObject& ShowSettingsPanel(SettingsFrom from);
// Its pages, each a layer over it: the credits and licences, and the two questions before a
// reset of progress (the second one's yes resets and builds the menu again).
engine::GameObject& ShowCreditsPage();
engine::GameObject& AskResetProgress(bool sure);
// A button's way in: the click, then the panel.
void OpenSettingsPanel(SettingsFrom from);
// A round gear button that opens the panel.
engine::GameObject& SettingsButton(engine::GameObject& parent, engine::Vector2 anchor, engine::Vector2 position,
                                   engine::Vector2 size, SettingsFrom from);

// Names of the overlay layers, for tests and scripts.
inline constexpr const char* kSettingsLayer = "SettingsPanel";
inline constexpr const char* kCreditsLayer = "CreditsPanel";
inline constexpr const char* kResetLayer = "ResetProgress";

// The libraries and the font the game ships or runs on, with their licences (the page's rows).
struct CreditLine {
    const char* name;
    const char* use;
    const char* licence;
};
const std::vector<CreditLine>& Credits();

}  // namespace scenes
