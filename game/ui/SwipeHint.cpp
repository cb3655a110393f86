/*
 * Watches the latest ball's failure count each frame and shows, fades and hides a hint
 * accordingly. OnLateUpdate compares the count with the last one seen, calls Show on a change,
 * then ages the hint until its time is up or the ball is kicked.
 */
#include "game/ui/SwipeHint.h"

#include <algorithm>

#include "game/match/GameLogic.h"
#include "game/util/Global.h"
#include "game/util/Strings.h"

namespace game {

using namespace engine;

namespace {
constexpr float kFadeIn = 0.2f;
constexpr float kFadeOut = 0.5f;
}  // namespace

void SwipeHint::OnStart() {
    if (Text* message = m_Message.Get()) message->text = T(kMessage);
    // A hint that is already up when the start runs is kept.
    if (!showing_) Hide();
}

void SwipeHint::OnLateUpdate() {
    GameLogic* logic = GameLogic::instance.Get();
    BallController* ball = logic ? logic->m_LatestBC.Get() : nullptr;
    if (ball != ball_.Get()) {
        // A new ball starts with a clean slate; failures on the last one are history.
        ball_ = ball;
        // Takes the ball's present count, not 0, so failures it already has do not raise a hint.
        failuresSeen_ = ball ? ball->m_SwipeFailures : 0;
        Hide();
    }
    if (!ball || ball->bKicked) {
        Hide();
        return;
    }
    // Several failures between two frames make one showing, with the latest reason.
    if (ball->m_SwipeFailures != failuresSeen_) {
        failuresSeen_ = ball->m_SwipeFailures;
        Show(ball->m_LastSwipeFailure);
    }
    // A failure noticed during a pause still calls Show, but the hint stays at alpha 0 until time
    // moves again.
    if (!showing_ || Global::m_IsPaused) return;
    age_ += Time::DeltaTime();
    if (age_ >= m_ShowTime) {
        Hide();
        return;
    }
    // The smaller ramp wins. With a show time of 2, age 0.1 gives 0.1 / 0.2 = 0.5, and age 1.75
    // gives 0.25 / 0.5 = 0.5; between the ramps the clamp holds it at 1.
    if (CanvasGroup* group = m_Group.Get())
        group->alpha = Mathf::Clamp01(std::min(age_ / kFadeIn, (m_ShowTime - age_) / kFadeOut));
}

void SwipeHint::Show(BallController::SwipeFailure why) {
    showing_ = true;
    // Showing again while the hint is up restarts its time and its fade.
    age_ = 0.0f;
    if (Text* message = m_Message.Get()) message->text = T(kMessage);
    const std::string reason = ReasonText(why);
    if (Text* line = m_Reason.Get()) {
        line->text = reason;
        line->GetGameObject().SetActive(!reason.empty());
    }
    if (GameObject* hint = m_Hint.Get()) hint->SetActive(true);
    if (CanvasGroup* group = m_Group.Get()) group->alpha = 0.0f;
}

void SwipeHint::Hide() {
    showing_ = false;
    age_ = 0.0f;
    if (GameObject* hint = m_Hint.Get()) hint->SetActive(false);
}

std::string SwipeHint::ReasonText(BallController::SwipeFailure why) {
    switch (why) {
        case BallController::SwipeFailure::TooSlow:
            return T("hint.tooSlow");
        case BallController::SwipeFailure::OffBall:
            return T("hint.startOnBall");
        case BallController::SwipeFailure::Downward:
            return T("hint.upward");
        case BallController::SwipeFailure::None:
            break;
    }
    return {};
}

}  // namespace game
