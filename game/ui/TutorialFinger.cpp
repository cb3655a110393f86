#include "game/ui/TutorialFinger.h"

#include <cmath>

#include "engine/ui/RectTransform.h"
#include "game/match/GameLogic.h"
#include "game/util/EasingFunctions.h"
#include "game/util/Global.h"

namespace game {

using namespace engine;

namespace {

// One showing, in seconds: the finger comes down on the ball, slides, lifts off, then rests.
constexpr float kPressEnd = 0.25f;
constexpr float kSlideEnd = 0.7f;
constexpr float kLiftEnd = 1.0f;
constexpr float kStreakWidth = 36.0f;  // canvas units

void Place(GameObject& o, Vector2 at) {
    RectTransform::Of(o).SetAnchoredPosition(at);
}

}  // namespace

void TutorialFinger::OnStart() {
    if (!showing_) Hide();
}

void TutorialFinger::OnLateUpdate() {
    GameLogic* logic = GameLogic::instance.Get();
    BallController* ball = logic ? logic->m_LatestBC.Get() : nullptr;
    if (!logic || !Wanted(*logic, ball) || !PlaceSwipe(*logic, *ball)) {
        Hide();
        return;
    }
    if (!showing_) {
        showing_ = true;
        age_ = 0.0f;
        if (GameObject* finger = m_Finger.Get()) finger->SetActive(true);
    }
    if (!Global::m_IsPaused) age_ += Time::DeltaTime();
    Pose(std::fmod(age_, m_Cycle > 0.0f ? m_Cycle : kLiftEnd));
}

bool TutorialFinger::Wanted(const GameLogic& logic, BallController* ball) {
    if (logic.gameType != GameType::Tutorial || !ball) return false;
    if (ball != ball_.Get()) {
        // The next step's ball: show the swipe afresh.
        ball_ = ball;
        failuresSeen_ = ball->m_SwipeFailures;
        pressed_ = false;
    }
    if (ball->bClicked || ball->bKicked) pressed_ = true;
    // A swipe the ball did not take: show it again.
    if (ball->m_SwipeFailures != failuresSeen_) {
        failuresSeen_ = ball->m_SwipeFailures;
        if (!ball->bClicked && !ball->bKicked) pressed_ = false;
    }
    return !pressed_ && ball->bCanKick && logic.bCanPlay && !Global::m_GameOver;
}

// From the ball's place on the screen toward the goal, or toward the level's bonus ball.
bool TutorialFinger::PlaceSwipe(const GameLogic& logic, const BallController& ball) {
    Camera* camera = Camera::Main();
    if (!camera) return false;
    const UiFrame frame = PlacementOf(GetGameObject()).frame;
    auto onLayer = [&](const Vector3& world) {
        const Vector3 p = camera->WorldToScreenPoint(world);
        return frame.ToLocal(Vector2{p.x, p.y});
    };
    Vector3 target{0.0f, m_TargetHeight, 0.0f};
    if (const GameObject* gate = logic.gate.Get()) target += gate->GetTransform().Position();
    if (const GameObject* level = logic.level.Get())
        if (const Transform* bonus = level->GetTransform().Find("Bonus_Ball"); bonus && bonus->GetGameObject().ActiveSelf())
            target = bonus->Position();
    from_ = onLayer(ball.GetTransform().Position());
    Vector2 way = onLayer(target) - from_;
    // A target behind the camera or below the ball would point the swipe down: go straight up.
    if (camera->WorldToScreenPoint(target).z <= 0.0f || way.y < 1.0f) way = {0.0f, 1.0f};
    to_ = from_ + way.Normalized() * m_SwipeLength;
    return true;
}

void TutorialFinger::Pose(float t) {
    float alpha = 0.0f, press = 1.0f, along = 0.0f;
    if (t < kPressEnd) {
        const float k = t / kPressEnd;
        alpha = k;
        press = EasingFunctions::QuadraticOut(1.25f, 1.0f, k);
    } else if (t < kSlideEnd) {
        alpha = 1.0f;
        along = EasingFunctions::CubicInOut(0.0f, 1.0f, (t - kPressEnd) / (kSlideEnd - kPressEnd));
    } else if (t < kLiftEnd) {
        const float k = (t - kSlideEnd) / (kLiftEnd - kSlideEnd);
        alpha = 1.0f - k;
        along = 1.0f;
        press = EasingFunctions::QuadraticOut(1.0f, 1.2f, k);
    } else {
        along = 1.0f;
    }
    if (CanvasGroup* group = m_Group.Get()) group->alpha = alpha;
    const Vector2 tip = from_ + (to_ - from_) * along;
    if (GameObject* hand = m_Hand.Get()) {
        Place(*hand, tip);
        hand->GetTransform().SetLocalScale({press, press, 1.0f});
    }
    if (UiImage* streak = m_Streak.Get()) {
        GameObject& o = streak->GetGameObject();
        const Vector2 stroke = tip - from_;
        const float length = stroke.Magnitude();
        o.SetActive(length > 1.0f);
        // Drawn turned about its middle: lay it between the press and the fingertip.
        Place(o, (from_ + tip) * 0.5f);
        RectTransform::Of(o).SetSize({length, kStreakWidth});
        o.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, std::atan2(stroke.y, stroke.x) * Mathf::Rad2Deg});
    }
    if (UiImage* touch = m_Touch.Get()) {
        // A ripple where the finger came down.
        const float k = Mathf::Clamp01((t - kPressEnd * 0.5f) / 0.45f);
        const float s = EasingFunctions::CubicOut(0.4f, 1.5f, k);
        Place(touch->GetGameObject(), from_);
        touch->GetTransform().SetLocalScale({s, s, 1.0f});
        touch->color.a = t < kPressEnd * 0.5f ? 0.0f : 0.8f * (1.0f - k);
    }
}

void TutorialFinger::Hide() {
    showing_ = false;
    age_ = 0.0f;
    if (GameObject* finger = m_Finger.Get()) finger->SetActive(false);
}

}  // namespace game
