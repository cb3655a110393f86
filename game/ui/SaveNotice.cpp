#include "game/ui/SaveNotice.h"

#include "engine/storage/Prefs.h"

namespace game {

void SaveNotice::OnStart() {
    Show(engine::Storage::SavesFailing());
}

// Late: after the frame's save points, so the strip shows in the very frame a save fails.
void SaveNotice::OnLateUpdate() {
    const bool failing = engine::Storage::SavesFailing();
    if (failing != shown_) Show(failing);
}

void SaveNotice::Show(bool shown) {
    shown_ = shown;
    if (engine::GameObject* notice = m_Notice.Get()) notice->SetActive(shown);
}

}  // namespace game
