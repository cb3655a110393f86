/*
 * Deletes four stored keys from the plain preferences at most once per install: a marker key ends
 * later calls at the first line, and the deletions, the marker and the culture name share the
 * single Save at the end.
 */
#include "game/profile/CleanPreviousData.h"

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "game/util/PrefKeys.h"
#include "game/util/Global.h"

namespace game {

using engine::PlayerPrefs;

void CleanPreviousData() {
    if (PlayerPrefs::HasKey(keys::CleanPreviousData)) return;
    for (const char* key :
         {keys::LastPlayedDate, keys::FreeSpinLastPlayedDate, keys::GiftTakeTime, keys::DailyBonusCount})
        if (PlayerPrefs::HasKey(key)) PlayerPrefs::DeleteKey(key);
    PlayerPrefs::SetInt(keys::CleanPreviousData, 1);
    PlayerPrefs::SetString(keys::LastSavedCulture, Global::m_LocalCulture.Name());
    engine::Log::Info("DATA CLEAN");
    PlayerPrefs::Save();
}

}  // namespace game
