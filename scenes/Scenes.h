#pragma once
// Registers every scene of the game with the engine, in build order.
namespace engine {
class Engine;
}

namespace scenes {

void RegisterAll(engine::Engine& engine);

// The loading screen's look: the menu's loading panel, and what a window shows before the
// first scene is built.
inline constexpr unsigned kLoadingColour = 0x0B1A2E;
inline constexpr const char* kLoadingLine = "common.loading";  // the key of its text
inline constexpr float kLoadingTextSize = 44.0f;

}  // namespace scenes
