#pragma once
// The three kinds of product the shop sells; the shop's own section numbers differ.
namespace game {

enum class ShopProdType : int { Ball = 0, Obstacle = 1, Stadium = 2 };

}  // namespace game
