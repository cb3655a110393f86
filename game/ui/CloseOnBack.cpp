/*
 * One press of the back key closes a single screen: the first to see it stamps the frame, and the
 * others skip that frame.
 */
#include "game/ui/CloseOnBack.h"

#include "engine/input/Input.h"
#include "engine/ui/Overlay.h"

namespace game {

using namespace engine;

void CloseOnBack::OnUpdate() {
    if (!Input::GetKeyDown(Key::Escape) || s_ClosedOnFrame == Time::FrameCount()) return;
    s_ClosedOnFrame = Time::FrameCount();
    if (onBack) {
        onBack();
        return;
    }
    GameObject& layer = GetGameObject();
    if (layer.GetComponent<OverlayLayer>())
        Overlay::CloseLayer(layer);
    else
        GameObject::Destroy(&layer);
}

// The stamp keeps this true after the last screen has closed, whichever component updates first.
bool CloseOnBack::TakesBack() {
    return s_Open > 0 || s_ClosedOnFrame == Time::FrameCount();
}

}  // namespace game
