#pragma once
// The game's two preference stores as it uses them: PlayerPrefs (plain) and ProtectedPrefs
// (sealed), each opened in the data folder on first use and kept for the process. Main thread
// only. Storage::SaveAll runs when the application quits (the app calls it after
// Engine::SendApplicationQuit, so values changed by quit hooks are kept too).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/PrefsStore.h"

namespace engine {

enum class StoreId { Plain, Protected };

class Storage {
public:
    static PrefsStore& Get(StoreId id);
    // Saves both stores; false if either failed (logged) or runs in memory with changes.
    static bool SaveAll();
    // Saves one store (a save point of the game), and first the other one again when its last
    // save failed: what a full disk held back goes out at the first save point after it.
    static bool Save(StoreId id, PrefsStore::Durability durability = PrefsStore::Durability::Durable);
    // Whether the latest save of either open store left changes unsaved: what the player is
    // told while it lasts. A later save that succeeds ends it.
    static bool SavesFailing();
    // Closes both stores, saving first when asked; the next use opens them again from the
    // data folder (a restart in tests, or a switch of folder).
    static void CloseAll(bool save);
    static constexpr const char* kPlainFileName = "prefs.db";
    static constexpr const char* kProtectedFileName = "protected.db";
};

template <StoreId Id>
class PrefsFacade {
public:
    static void SetInt(std::string_view key, std::int32_t value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Storage::Save(Id); }
    // A save point that need not wait for the disk (see PrefsStore::Durability).
    static bool SaveRelaxed() { return Storage::Save(Id, PrefsStore::Durability::Relaxed); }
    static PrefsStore& Store() { return Storage::Get(Id); }
};

using PlayerPrefs = PrefsFacade<StoreId::Plain>;
using ProtectedPrefs = PrefsFacade<StoreId::Protected>;

}  // namespace engine
