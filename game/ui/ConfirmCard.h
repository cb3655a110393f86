#pragma once
// A small question card over the screen ("Quit Curlshot?", "Leave the match?") with its
// buttons, the confirming one first. One button has the keyboard's focus, shown by its frame:
// the first when the card opens; Tab moves it on; Return or Space presses it (in the game the
// focus system does this, as on every screen). Escape on the card is its last button (CANCEL,
// STAY) through the card's CloseOnBack.
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class ConfirmCard : public engine::Component {
public:
    // Its buttons in order, and for each the frame (behind it) shown while it has the focus.
    std::vector<engine::Handle<engine::Button>> m_Buttons;
    std::vector<engine::Handle<engine::GameObject>> m_FocusFrames;

    void OnEnable() override;
    void OnDisable() override {
        --s_Open;
        given_ = false;
    }
    void OnUpdate() override;

    int Focused() const { return focused_; }
    void Focus(int index);
    // Opens the card over whatever is shown; Escape then closes it as its last button does.
    static void Open(const engine::Handle<engine::GameObject>& card);
    static void Close(const engine::Handle<engine::GameObject>& card);
    // A card is open: what lies under it (the ball) takes no presses.
    static bool AnyOpen() { return s_Open > 0; }

private:
    bool FollowFocusSystem();
    static inline int s_Open = 0;
    bool given_ = false;  // the focus system took the first button
    int focused_ = 0;
    long long openedOnFrame_ = -1;
};

}  // namespace game
