#pragma once
// Registers every scene of the game with the engine, in build order.
namespace engine {
class Engine;
}

namespace scenes {

void RegisterAll(engine::Engine& engine);

}  // namespace scenes
