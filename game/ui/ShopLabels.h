#pragma once
// What the shop's cards and header say about the profile, kept current every frame: a
// product's price with the coin (not owned), "OWNED" or "IN USE", and the coin balance.
#include <cstdint>
#include <optional>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/util/ShopProdType.h"

namespace game {

class ShopProductLabel : public engine::Component {
public:
    ShopProdType m_Kind = ShopProdType::Ball;
    std::int32_t m_Index = 0;
    engine::Handle<engine::Text> m_Text;
    engine::Handle<engine::GameObject> m_Coin;  // shown beside a price only

    void OnStart() override { Refresh(); }
    void OnUpdate() override { Refresh(); }
    void Refresh();

private:
    // What the text shows now, so an unchanged product costs a comparison a frame.
    struct Shown {
        bool known = false, purchased = false, equipped = false;
        std::int32_t price = 0;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> m_Shown;
};

class ShopCoinsLabel : public engine::Component {
public:
    engine::Handle<engine::Text> m_Text;

    void OnStart() override { Refresh(); }
    void OnUpdate() override { Refresh(); }
    void Refresh();

private:
    std::optional<std::int32_t> m_Shown;
};

}  // namespace game
