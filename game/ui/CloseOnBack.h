#pragma once
// The back key (Escape) closes the service screen it sits on (the achievements, the
// leaderboards, the share sheet) before it does anything else: the menu does not quit and the
// match does not end under an open screen. A screen that must hear of its closing (an ad card
// reports it to the ad service) sets `onBack`, which then runs instead.
#include <functional>

#include "engine/core/Core.h"

namespace game {

class CloseOnBack : public engine::Component {
public:
    void OnEnable() override { ++s_Open; }
    void OnDisable() override { --s_Open; }
    void OnUpdate() override;

    std::function<void()> onBack;

    // Whether the back key of this frame belongs to a service screen: one is open, or one
    // closed on it earlier in this frame.
    static bool TakesBack();

private:
    static inline int s_Open = 0;
    static inline long long s_ClosedOnFrame = -1;
};

}  // namespace game
