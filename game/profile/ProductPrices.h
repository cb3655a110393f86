#pragma once
// The price lists of the main menu scene: hands them to InventoryController and loads the
// profile once per process, then removes its own object.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"

namespace game {

class ProductPrices : public engine::Component {
public:
    std::vector<std::int32_t> m_BallsPrice;  // in shop order; the first is every player's
    std::vector<std::int32_t> m_StadiumsPrice;
    std::vector<std::int32_t> m_ObstaclesPrices;

    void OnCreate() override;
};

}  // namespace game
