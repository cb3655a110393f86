#include "engine/storage/Prefs.h"

#include <memory>

#include "engine/storage/DataFolder.h"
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
        if (id == StoreId::Plain) {
            slot = std::make_unique<PrefsStore>(folder / kPlainFileName, nullptr);
        } else {
            slot = std::make_unique<PrefsStore>(folder / kProtectedFileName, Sealer::ForFolder(folder));
        }
    }
    return *slot;
}

bool Storage::SaveAll() {
    bool ok = true;
    for (StoreId id : {StoreId::Plain, StoreId::Protected}) {
        if (auto& slot = Slot(id)) ok = slot->Save() && ok;
    }
    return ok;
}

void Storage::CloseAll(bool save) {
    if (save) SaveAll();
    Slot(StoreId::Plain).reset();
    Slot(StoreId::Protected).reset();
}

}  // namespace engine
