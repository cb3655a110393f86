/*
 * Opens the two preference stores on demand and carries out their saves. Get fills an empty slot;
 * SavesFailing, SaveAll and CloseAll look at the slots directly, so they never open a store. Both
 * save paths end by requesting a folder sync.
 */
#include "engine/storage/Prefs.h"

#include <memory>

#include "engine/storage/DataFolder.h"
#include "engine/storage/FolderSync.h"
#include "engine/storage/Sealer.h"

namespace engine {

namespace {

std::unique_ptr<PrefsStore>& Slot(StoreId id) {
    static std::unique_ptr<PrefsStore> plain;
    static std::unique_ptr<PrefsStore> sealed;
    return id == StoreId::Plain ? plain : sealed;
}

}  // namespace

PrefsStore& Storage::Get(StoreId id) {
    auto& slot = Slot(id);
    if (!slot) {
        const auto& folder = DataFolder::Path();
        // Another copy on the same files would overwrite this one's saves, and this one its;
        // without the lock the files are not touched at all (the key neither).
        const char* sessionOnly = nullptr;
        switch (DataFolder::Claim()) {
            case FolderClaim::Held:
                break;
            case FolderClaim::InUse:
                sessionOnly = "another copy of the game is using the data folder";
                break;
            case FolderClaim::Unavailable:
                sessionOnly = "the data folder cannot be locked";
                break;
        }
        if (id == StoreId::Plain) {
            slot = std::make_unique<PrefsStore>(folder / kPlainFileName, nullptr, sessionOnly);
        } else {
            slot = std::make_unique<PrefsStore>(folder / kProtectedFileName,
                                                sessionOnly ? Sealer::ForSession() : Sealer::ForFolder(folder),
                                                sessionOnly);
        }
    }
    return *slot;
}

bool Storage::SavesFailing() {
    for (StoreId id : {StoreId::Plain, StoreId::Protected})
        if (auto& slot = Slot(id); slot && slot->LastSaveFailed()) return true;
    return false;
}

bool Storage::Save(StoreId id, PrefsStore::Durability durability) {
    const StoreId other = id == StoreId::Plain ? StoreId::Protected : StoreId::Plain;
    // A store in memory is passed over, as its save could only fail again. The retry is durable
    // even when this save is relaxed, and its result shows in SavesFailing, not in the return
    // value.
    if (auto& slot = Slot(other); slot && slot->IsPersistent() && slot->LastSaveFailed()) slot->Save();
    const bool saved = Get(id).Save(durability);
    FolderSync::Request();
    return saved;
}

bool Storage::SaveAll() {
    bool ok = true;
    for (StoreId id : {StoreId::Plain, StoreId::Protected}) {
        // Save stands before ok: the other way round, a failed plain store would keep the
        // protected one from being saved.
        if (auto& slot = Slot(id)) ok = slot->Save() && ok;
    }
    FolderSync::Request();
    return ok;
}

void Storage::CloseAll(bool save) {
    if (save) SaveAll();
    // Destroys the stores, so references from Get dangle afterwards; changes still pending,
    // unsaved or refused by a failed save, are lost.
    Slot(StoreId::Plain).reset();
    Slot(StoreId::Protected).reset();
}

}  // namespace engine
