#include "game/ui/CloseOnBack.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/Overlay.h"

namespace game {

using namespace engine;

void CloseOnBack::OnEnable() {
    std::erase(s_Open, this);
    s_Open.push_back(this);
}

void CloseOnBack::OnDisable() { std::erase(s_Open, this); }

CloseOnBack::~CloseOnBack() { std::erase(s_Open, this); }

// Each open thing looks at the key, but only the top one acts, once a frame: whichever of them
// updates first, the one opened last closes.
void CloseOnBack::OnUpdate() {
    if (!Input::GetKeyDown(Key::Escape) || s_ClosedOnFrame == Time::FrameCount()) return;
    if (s_Open.empty() || s_Open.back() != this) return;
    Back();
}

bool CloseOnBack::Back() {
    if (s_Open.empty()) return false;
    s_ClosedOnFrame = Time::FrameCount();
    s_Open.back()->Close();
    return true;
}

void CloseOnBack::Close() {
    // It leaves the stack when it is disabled: a panel that closes after its click sound
    // still takes the key until it has gone.
    if (onBack) {
        // The handler may destroy this component: run a copy.
        const auto back = onBack;
        back();
        return;
    }
    GameObject& layer = GetGameObject();
    if (layer.GetComponent<OverlayLayer>())
        Overlay::CloseLayer(layer);
    else
        GameObject::Destroy(&layer);
}

bool CloseOnBack::TakesBack() {
    return !s_Open.empty() || s_ClosedOnFrame == Time::FrameCount();
}

}  // namespace game
