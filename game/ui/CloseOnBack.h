#pragma once
// The back key (Escape; later a gamepad's B) closes the topmost open thing first: a service
// screen (the achievements, the leaderboards, the share sheet), an ad card, a panel over the
// menu (the shop, the coins panel, the daily panels, the review dialog), the quit card or the
// leave card. Each such thing carries one of these; the ones open form a stack in the order
// they opened, and only the top one answers. Without `onBack` the object is closed (an overlay
// layer through the overlay, anything else destroyed); a thing that must hear of its closing
// (an ad card reports it to the ad service, a panel runs its CLOSE button) sets `onBack`.
#include <functional>
#include <vector>

#include "engine/core/Core.h"

namespace game {

class CloseOnBack : public engine::Component {
public:
    ~CloseOnBack() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    std::function<void()> onBack;

    // Whether the back key of this frame belongs to an open thing: one is open, or one closed
    // on it earlier in this frame.
    static bool TakesBack();
    // Goes back one step now, as the back key does: closes the topmost open thing. False when
    // nothing is open (the screen under them answers the key itself).
    static bool Back();
    // The screen under the open things answered this frame's back key itself (it opened a card,
    // say): nothing opened in this frame answers it too.
    static void TookBack() { s_ClosedOnFrame = engine::Time::FrameCount(); }
    // How many things are open, topmost last.
    static int OpenCount() { return static_cast<int>(s_Open.size()); }

private:
    void Close();
    static inline std::vector<CloseOnBack*> s_Open;
    static inline long long s_ClosedOnFrame = -1;
};

}  // namespace game
