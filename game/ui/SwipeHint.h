#pragma once
// A faint hint under the ball after a swipe the ball did not take: "Swipe up from the ball",
// with a second line naming what went wrong. It shows for a while each time the ball in play
// counts a failed swipe, and goes as soon as the ball is kicked. Game time; frozen while the
// match is paused.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "game/match/BallController.h"

namespace game {

class SwipeHint : public engine::Component {
public:
    // The key of the standing hint's text.
    static constexpr const char* kMessage = "hint.swipeFromBall";

    // Filled by the scene setup; the hint is hidden between showings.
    engine::Handle<engine::GameObject> m_Hint;
    engine::Handle<engine::CanvasGroup> m_Group;
    engine::Handle<engine::Text> m_Message;
    engine::Handle<engine::Text> m_Reason;
    float m_ShowTime = 2.0f;  // game seconds

    void OnStart() override;
    void OnLateUpdate() override;

    bool IsShowing() const { return showing_; }
    // The second line for each reason; empty for None.
    static std::string ReasonText(BallController::SwipeFailure why);

private:
    void Show(BallController::SwipeFailure why);
    void Hide();

    engine::Handle<BallController> ball_;
    int failuresSeen_ = 0;
    bool showing_ = false;
    float age_ = 0.0f;
};

}  // namespace game
