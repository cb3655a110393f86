/*
 * Keeps the player's profile: one JSON text in the preferences, held in m_PlayerData while the
 * game runs and written back whole. Coins, high scores and the sound option also live in members
 * of their own; Load copies them out of the record and Save copies them back, so a change made
 * only to the record's fields is lost at the next save. The prices must be set before Load, as the
 * price lists decide how many items a new or completed record holds.
 */
#include "game/profile/InventoryController.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/FileWriter.h"
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "game/util/PrefKeys.h"
#include "game/util/Global.h"

namespace game {

using namespace engine;
namespace fs = std::filesystem;

void InventoryController::Load() {
    // Each turn either returns with a loaded record or deletes the key, which ends the loop and
    // lets the fresh profile below be built.
    while (ProtectedPrefs::HasKey(keys::PlayerData)) {
        const std::string text = ProtectedPrefs::GetString(keys::PlayerData, "");
        PlayerData::Parsed parsed = PlayerData::FromJson(text);
        if (parsed.record) {
            // The record is still used, but its whole text is set aside first, as the next save
            // writes over the members that were read as zero.
            if (!parsed.problems.empty()) {
                std::string names;
                for (const auto& p : parsed.problems) names += (names.empty() ? "" : ", ") + p;
                KeepUnreadable(text, "has damaged members (" + names + "), read as zero");
            }
            // Refers into `parsed`, so the values are copied out before the record is moved from.
            const PlayerData& record = *parsed.record;
            m_ObsCoins = record.m_Coins;
            m_ObsTourHighScore = record.m_TourHighScore;
            m_ObsTimeHighScore = record.m_TimeAttackHighScore;
            m_SoundOption = record.m_SoundOption;
            m_PlayerData.emplace(std::move(*parsed.record));
            m_IsInventoryLoaded = true;
            // Products added since the record was written would be indexed past its lists.
            if (CompleteLists(*m_PlayerData)) Save();
            return;
        }
        // Before the fresh record replaces it, keep text that is not JSON where it can be found.
        if (parsed.unreadable)
            KeepUnreadable(text, parsed.shape.empty() ? "is not valid JSON"
                                                      : "is JSON but not an object (it holds " + parsed.shape + ")");
        ProtectedPrefs::DeleteKey(keys::PlayerData);
    }

    PlayerData fresh;
    PriceInit(m_BallsPrice, fresh.m_Balls);
    PriceInit(m_StadiumsPrice, fresh.m_Stadiums);
    PriceInit(m_ObstaclesPrice, fresh.m_Obstacles);
    fresh.m_Coins = 0;
    fresh.m_SoundOption = true;
    m_PlayerData = std::move(fresh);

    // Reset before Save, which copies these members over the fields of the new record.
    m_ObsCoins = 0;
    m_ObsTourHighScore = 0;
    m_ObsTimeHighScore = 0;
    m_SoundOption = true;
    Save();
    m_IsInventoryLoaded = true;
}

// Brings each list up to the length of its price list and tells whether anything was added, so
// that Load saves only then. With 3 stored items and 5 prices, items 3 and 4 are added at their
// prices with both flags false; the 3 stored ones keep their prices and flags.
bool InventoryController::CompleteLists(PlayerData& data) {
    bool changed = false;
    auto complete = [&](std::vector<Item>& items, const std::vector<std::int32_t>& prices, const char* kind) {
        if (items.size() >= prices.size()) return;  // longer lists stay: nothing owned is taken away
        const std::size_t before = items.size();
        if (items.empty()) {
            PriceInit(prices, items);  // nothing at all: the first item is the one every player has
        } else {
            for (std::size_t i = items.size(); i < prices.size(); ++i) items.push_back(Item{prices[i], false, false});
        }
        Log::Info("Profile: added " + std::to_string(items.size() - before) + " " + kind + " to the stored record");
        changed = true;
    };
    complete(data.m_Balls, m_BallsPrice, "balls");
    complete(data.m_Stadiums, m_StadiumsPrice, "stadiums");
    complete(data.m_Obstacles, m_ObstaclesPrice, "obstacle skins");
    return changed;
}

// `why` continues the sentence begun in the log messages. A failed write is only logged, and
// loading goes on.
void InventoryController::KeepUnreadable(std::string_view text, std::string_view why) {
    const fs::path folder = DataFolder::Path();
    const fs::path file = DataFolder::AsideName((folder / "PlayerData.unreadable-").string(), ".txt");
    // Mode 0600 lets only the file's owner read and write it.
    if (std::string error; !WriteWholeFile(file, text, error, 0600)) {
        Log::Error("The stored profile " + std::string(why) + ", and it could not be kept: " + error);
        return;
    }
    Log::Error("The stored profile " + std::string(why) + "; its text is kept in " + file.string());
}

// False when no profile is loaded or when the preferences could not be saved.
bool InventoryController::Save() {
    FAIL_IF_V(!m_PlayerData, false, Error, "InventoryController.Save: no profile is loaded; nothing saved");
    m_PlayerData->m_Coins = m_ObsCoins;
    m_PlayerData->m_TourHighScore = m_ObsTourHighScore;
    m_PlayerData->m_TimeAttackHighScore = m_ObsTimeHighScore;
    m_PlayerData->m_SoundOption = m_SoundOption;
    // Shared by all calls, so two saves must not run at the same time.
    static std::string text;  // the record's text, its room kept from save to save
    m_PlayerData->ToJson(text);
    ProtectedPrefs::SetString(keys::PlayerData, text);
    return ProtectedPrefs::Save();
}

// The index of the first equipped item, or -1 both when no profile is loaded and when nothing of
// that kind is equipped; a type outside the three gives 0.
std::int32_t InventoryController::GetCurrentItem(ShopProdType _ProductType) {
    const std::vector<Item>* items = nullptr;
    switch (_ProductType) {
        case ShopProdType::Ball:
            items = m_PlayerData ? &m_PlayerData->m_Balls : nullptr;
            break;
        case ShopProdType::Obstacle:
            items = m_PlayerData ? &m_PlayerData->m_Obstacles : nullptr;
            break;
        case ShopProdType::Stadium:
            items = m_PlayerData ? &m_PlayerData->m_Stadiums : nullptr;
            break;
        default:
            return 0;
    }
    if (!items) return -1;
    for (std::size_t i = 0; i < items->size(); ++i)
        if ((*items)[i].m_IsEquiped) return static_cast<std::int32_t>(i);
    return -1;
}

// Only stores the lists: a profile already loaded is not changed by them until the next Load.
void InventoryController::SetPrices(const std::vector<std::int32_t>& _BallsPrice,
                                    const std::vector<std::int32_t>& _StadiumsPrice,
                                    const std::vector<std::int32_t>& _ObstaclesPrice) {
    m_BallsPrice = _BallsPrice;
    m_StadiumsPrice = _StadiumsPrice;
    m_ObstaclesPrice = _ObstaclesPrice;
}

// Appends to the list without clearing it, so it expects an empty one. Prices 0, 500, 900 give
// three items, of which only the first has both flags set.
void InventoryController::PriceInit(const std::vector<std::int32_t>& _Price, std::vector<Item>& _ItemName) {
    for (std::size_t i = 0; i < _Price.size(); ++i) _ItemName.push_back(Item{_Price[i], i == 0, i == 0});
}

// Reads one integer per line and appends it. For "0\n500" the first piece ends at index 1, the
// next starts at 2 and runs to the end of the text, and the result is true. On a line that does
// not parse it returns false, with the values of the earlier lines already appended.
bool InventoryController::GetPrices(std::string_view _skinData, std::vector<std::int32_t>& _PriceName) {
    std::size_t start = 0;
    for (int line = 1;; ++line) {
        const std::size_t end = _skinData.find('\n', start);
        const std::string_view piece =
            _skinData.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::int32_t value = 0;
        FAIL_IF_V(!Global::m_LocalCulture.TryParseInt32(piece, value), false, Error,
                  "GetPrices: line " + std::to_string(line) + " is not an integer");
        _PriceName.push_back(value);
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// Clears both preference stores but not the profile in memory, so a later Save stores that profile
// again.
void InventoryController::DeleteAll() {
    ProtectedPrefs::DeleteAll();
    PlayerPrefs::DeleteAll();
}

}  // namespace game
