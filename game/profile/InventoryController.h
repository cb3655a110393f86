#pragma once
// The player's profile, held in memory for the whole process: the stored record and the
// working copies of the coins, the two best scores and the sound switch. Every change of the
// profile is followed by Save. Main thread only.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/profile/PlayerData.h"
#include "game/util/ShopProdType.h"

namespace game {

class InventoryController {
public:
    static inline std::optional<PlayerData> m_PlayerData;
    static inline bool m_IsInventoryLoaded = false;

    static inline std::vector<std::int32_t> m_BallsPrice;
    static inline std::vector<std::int32_t> m_StadiumsPrice;
    static inline std::vector<std::int32_t> m_ObstaclesPrice;

    // Working copies; newer than the record's between saves.
    static inline std::int32_t m_ObsCoins = 0;
    static inline std::int32_t m_ObsTourHighScore = 0;
    static inline std::int32_t m_ObsTimeHighScore = 0;
    // The working sound switch (true = sound on).
    static inline bool m_SoundOption = true;

    // Reads the stored record, or builds and saves a fresh one from the price lists. A record
    // with fewer items than the price lists gets the missing ones, unowned, and is saved.
    static void Load();
    // Copies the working values into the record, writes it and flushes the protected store.
    // False (logged) when there is no record yet or the store could not be written.
    static bool Save();
    // The index of the first item in use of that kind, -1 when none; 0 for an unknown kind.
    static std::int32_t GetCurrentItem(ShopProdType _ProductType);
    // The lists are copied: the component that hands them over is destroyed right after.
    static void SetPrices(const std::vector<std::int32_t>& _BallsPrice, const std::vector<std::int32_t>& _StadiumsPrice,
                          const std::vector<std::int32_t>& _ObstaclesPrice);
    // Appends one item per price; the first is owned and in use.
    static void PriceInit(const std::vector<std::int32_t>& _Price, std::vector<Item>& _ItemName);
    // Reads one integer per line (device culture) and appends them; false at the first line
    // that is not an integer, the numbers before it kept.
    static bool GetPrices(std::string_view _skinData, std::vector<std::int32_t>& _PriceName);
    // Deletes every key of the protected store, then of the plain store.
    static void DeleteAll();

private:
    static void KeepUnreadable(std::string_view text, std::string_view why);
    static bool CompleteLists(PlayerData& data);
};

}  // namespace game
