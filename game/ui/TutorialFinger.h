#pragma once
// The tutorial's finger: a hand that presses on the ball and slides up the screen along the
// swipe to make, over and over, until the player presses on the ball; a swipe the ball did
// not take brings it back, and each new step's ball shows it again. The swipe points at the
// goal, or at the level's bonus ball where it has one. Only in the tutorial; game time,
// frozen while the match is paused.
#include "engine/core/Core.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "game/match/BallController.h"

namespace game {

class GameLogic;

class TutorialFinger : public engine::Component {
public:
    // Filled by the scene setup; all lie under this component's object, centred on it.
    engine::Handle<engine::GameObject> m_Finger;  // everything shown; hidden when not needed
    engine::Handle<engine::CanvasGroup> m_Group;
    engine::Handle<engine::GameObject> m_Hand;     // the hand's picture, its pivot on the fingertip
    engine::Handle<engine::UiImage> m_Streak;      // the stroke behind the fingertip
    engine::Handle<engine::UiImage> m_Touch;       // the glow where the finger pressed
    float m_SwipeLength = 420.0f;  // canvas units
    float m_TargetHeight = 1.2f;   // metres over the middle of the goal line that the swipe aims at
    float m_Cycle = 1.8f;          // game seconds per showing of the swipe

    void OnStart() override;
    void OnLateUpdate() override;

    bool IsShowing() const { return showing_; }
    // The swipe shown, in canvas units from the middle of this component's object.
    engine::Vector2 SwipeFrom() const { return from_; }
    engine::Vector2 SwipeTo() const { return to_; }

private:
    bool Wanted(const GameLogic& logic, BallController* ball);
    bool PlaceSwipe(const GameLogic& logic, const BallController& ball);
    void Pose(float t);
    void Hide();

    engine::Handle<BallController> ball_;
    int failuresSeen_ = 0;
    bool pressed_ = false;  // the player has pressed on this ball since the finger last showed
    bool showing_ = false;
    float age_ = 0.0f;
    engine::Vector2 from_{};
    engine::Vector2 to_{};
};

}  // namespace game
