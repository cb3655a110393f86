#pragma once
// Tells the player, in any scene, that progress could not be saved: a strip along the bottom
// of the screen while the latest save of the preferences left changes unsaved (a full disk, a
// store the session keeps in memory). The game keeps trying at each save point; the strip goes
// as soon as one succeeds. It never takes the pointer: play goes on under it.
#include "engine/core/Core.h"

namespace game {

class SaveNotice : public engine::Component {
public:
    // The key of the strip's text.
    static constexpr const char* kMessage = "save.failed";

    // Filled by the scene setup: the strip, hidden while saves succeed.
    engine::Handle<engine::GameObject> m_Notice;

    void OnStart() override;
    void OnLateUpdate() override;

private:
    void Show(bool shown);
    bool shown_ = false;
};

}  // namespace game
