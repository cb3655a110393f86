#pragma once
// The game keeps its match, profile and settings in process-wide statics (Global, the
// inventory, the build and game settings) as its way to find them from any scene. Every test
// of every program starts and ends with them at the values the program starts with, put back
// here in one place, so a test changes what it needs and nothing it leaves reaches the next.
// Services are the engine's (Engine::Provide), so a fixture's fresh engine brings fresh ones.

namespace harness {

// Puts the game's process-wide state back to its start values (the stores closed unsaved).
// Runs before each test's fixture is made and after it is gone.
void FreshGameState();

// As if the program started again over the same data folder and settings file: the stores
// closed (saved, or as a crash leaves them) to be read back from their files, the match, the
// profile and the game settings in memory at their start values, the settings' addresses
// applied as a start does. What outlives a process (the clock, the data) stays.
void RestartGame(bool save = true);

}  // namespace harness
