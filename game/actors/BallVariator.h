#pragma once
// Dresses a ball as a ball number: in the stadium the match ball as the ball in use (with the
// colliders three special balls need), in the shop each product as its own ball, spinning.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/SpareLists.h"
#include "engine/render/Renderer.h"

namespace game {

enum class VariatorType { Shop = 0, Game = 1 };

class BallVariator : public engine::Component {
public:
    std::int32_t m_ID = 0;
    VariatorType m_VariatorType = VariatorType::Game;
    std::vector<engine::MeshRef> m_BallMeshes;
    std::vector<engine::MaterialRef> m_Materials;
    engine::Vector3 m_Rotation{15.0f, 30.0f, 45.0f};  // shop spin, degrees per second
    engine::Handle<engine::MeshFilter> m_MeshFilter;  // its object's scale is the ball's size
    engine::Handle<engine::MeshRenderer> m_MeshRenderer;

    // Every level's ball has one: its lists of looks keep their room from ball to ball.
    BallVariator() {
        engine::SpareLists<engine::MeshRef>::Take(m_BallMeshes);
        engine::SpareLists<engine::MaterialRef>::Take(m_Materials);
    }
    ~BallVariator() override {
        engine::SpareLists<engine::MeshRef>::Give(m_BallMeshes);
        engine::SpareLists<engine::MaterialRef>::Give(m_Materials);
    }
    void OnStart() override;
    void OnUpdate() override;
};

// Fills a wall level's positions with the obstacle players of the skin in use, borrowed from
// the match controller's pool, and hands them back when the level goes away.
class InventoryLoader : public engine::Component {
public:
    engine::Handle<engine::GameObject> m_PlayerPoints;
    std::int32_t m_ChildInt = 0;
    std::vector<engine::Handle<engine::GameObject>> m_UsedObjects;

    // Every wall level has one: the list of borrowed players keeps its room from level to level.
    InventoryLoader() { engine::SpareLists<engine::Handle<engine::GameObject>>::Take(m_UsedObjects); }
    ~InventoryLoader() override { engine::SpareLists<engine::Handle<engine::GameObject>>::Give(m_UsedObjects); }
    void OnStart() override;
    void OnDestroy() override { GiveBack(); }
    // Hides the players under the pool's parent again. The match controller calls it before
    // it destroys a level, since a player still under a dying level would die with it.
    void GiveBack();
};

}  // namespace game
