#pragma once
// What a rewarded video is watched for; Count means none is pending.
namespace game {

enum class EAdsZone : int { DoubleDaily = 0, Revive = 1, FreeCoins = 2, DoubleWin = 3, DoubleDUV = 4, Count = 5 };

}  // namespace game
