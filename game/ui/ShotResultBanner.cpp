#include "game/ui/ShotResultBanner.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/match/GameLogic.h"
#include "game/util/EasingFunctions.h"
#include "game/util/Global.h"
#include "game/util/Strings.h"

namespace game {

using namespace engine;

namespace {

constexpr float kPopTime = 0.3f;   // the word grows past its size and settles
constexpr float kFadeIn = 0.08f;
constexpr float kFadeOut = 0.3f;   // the last part of the duration
constexpr float kGoalTilt = -4.0f;  // degrees: a goal's word leans into the celebration

bool ShowsScore(GameType type) {
    return type == GameType::Tournament || type == GameType::TimeAttack;
}

Vector2 AnchoredOf(const Handle<GameObject>& object) {
    GameObject* o = object.Get();
    return o ? RectTransform::Of(*o).AnchoredPosition() : Vector2{};
}

}  // namespace

void ShotResultBanner::OnStart() {
    if (UiImage* word = m_Word.Get()) wordBase_ = RectTransform::Of(word->GetGameObject()).AnchoredPosition();
    detailBase_ = AnchoredOf(m_Detail);
    bannerBase_ = AnchoredOf(m_Banner);
    if (shown_ == Result::None) Hide();
}

void ShotResultBanner::OnLateUpdate() {
    // Late, after the frame's scheduled calls: a shot resolved this frame is seen this frame,
    // and a ball replaced this frame still answers for its result.
    if (GameLogic* logic = GameLogic::instance.Get()) Watch(*logic);
    if (shown_ != Result::None && !Global::m_IsPaused) Animate(Time::DeltaTime());
}

void ShotResultBanner::Watch(GameLogic& logic) {
    if (BallController* ball = ball_.Get(); ball && !decided_ && ball->bKicked) Decide(logic, *ball);
    BallController* latest = logic.m_LatestBC.Get();
    if (latest && latest != ball_.Get()) {
        // A new ball in play awaits its own result. The last word plays on: a shot resolved by
        // the camera move gets its word as the fade begins, and it ends over the next shot.
        ball_ = latest;
        decided_ = false;
    }
    scoreSeen_ = logic.Score;
    multiplierSeen_ = logic.xpCount;
}

void ShotResultBanner::Decide(GameLogic& logic, const BallController& ball) {
    if (ball.bGoal) {
        decided_ = true;
        // The goal added the multiplier it was scored at, then raised it.
        const std::int32_t points = ShowsScore(logic.gameType) ? logic.Score - scoreSeen_ : 0;
        Show(Result::Goal, points, multiplierSeen_);
        return;
    }
    // Without a goal the shot is decided by the out volumes, or, for a ball that stops short or
    // rolls on, when the camera move resolves it: the fade begins, or the tournament's last
    // ball ends the match (a time attack can end with the ball still in flight, undecided).
    const UiImage* black = logic.blackScreen.Get();
    const bool resolved = (black && black->GetGameObject().ActiveSelf()) ||
                          (Global::m_GameOver && logic.gameType == GameType::Tournament);
    if (ball.bMissed || resolved) {
        decided_ = true;
        Show(ball.bKeeperTouched ? Result::Saved : Result::Miss);
    }
}

void ShotResultBanner::Show(Result result, std::int32_t points, std::int32_t multiplier) {
    if (result == Result::None) {
        Hide();
        return;
    }
    shown_ = result;
    age_ = 0.0f;
    if (GameObject* banner = m_Banner.Get()) banner->SetActive(true);
    if (UiImage* word = m_Word.Get()) {
        word->sprite = result == Result::Goal ? m_GoalSprite : result == Result::Miss ? m_MissSprite : m_SavedSprite;
        if (word->sprite && word->sprite->image) {
            const Image& picture = *word->sprite->image;
            RectTransform::Of(word->GetGameObject())
                .SetSize({static_cast<float>(picture.width) * m_WordScale, static_cast<float>(picture.height) * m_WordScale});
        }
    }
    if (UiImage* rays = m_Rays.Get()) rays->GetGameObject().SetActive(result == Result::Goal);
    const bool withPoints = result == Result::Goal && points > 0;
    if (GameObject* detail = m_Detail.Get()) detail->SetActive(withPoints);
    if (Text* text = m_DetailText.Get()) text->text = withPoints ? Detail(points, multiplier) : std::string();
    PlaceBesideGoal(withPoints);
    Animate(0.0f);
}

void ShotResultBanner::PlaceBesideGoal(bool withPoints) {
    GameObject* banner = m_Banner.Get();
    GameLogic* logic = GameLogic::instance.Get();
    const GameObject* gate = logic ? logic->gate.Get() : nullptr;
    Camera* camera = Camera::Main();
    const Canvas* canvas = banner ? banner->GetComponentInParent<Canvas>() : nullptr;
    if (!banner || !gate || !camera || !canvas) return;
    const float k = canvas->ScaleFactor() > 0.0f ? canvas->ScaleFactor() : 1.0f;
    const float height = canvas->Size().y;
    // The word and the points line under it, in canvas units from the banner's middle.
    UiImage* word = m_Word.Get();
    GameObject* detail = m_Detail.Get();
    const float wordHalf = word ? RectTransform::Of(word->GetGameObject()).sizeDelta.y * 0.5f : 90.0f;
    const float top = wordBase_.y + wordHalf;
    const float bottom =
        withPoints && detail ? detailBase_.y - RectTransform::Of(*detail).sizeDelta.y * 0.5f : wordBase_.y - wordHalf;
    // The crossbar's top and the goal line as the camera sees them, in canvas units from the
    // bottom; the score and the balls keep the top band.
    const Vector3 at = gate->GetTransform().Position();
    const float bar = camera->WorldToScreenPoint(at + Vector3{0, 2.6f, 0}).y / k;
    const float line = camera->WorldToScreenPoint(at).y / k;
    constexpr float kGap = 12.0f, kHudBand = 250.0f, kBallBand = 200.0f;
    float middle = bar + kGap - bottom;  // just over the bar
    if (middle + top > height - kHudBand) {
        // No room over the bar (the camera has come close): under the goal line instead,
        // above the ball.
        middle = std::max(line - kGap - top, kBallBand - bottom);
    }
    RectTransform::Of(*banner).SetAnchoredPosition({bannerBase_.x, middle - height * 0.5f});
}

void ShotResultBanner::Hide() {
    shown_ = Result::None;
    age_ = 0.0f;
    if (GameObject* banner = m_Banner.Get()) banner->SetActive(false);
}

std::string ShotResultBanner::Word(Result result) {
    switch (result) {
        case Result::Goal:
            return T("shot.goal");
        case Result::Miss:
            return T("shot.miss");
        case Result::Saved:
            return T("shot.saved");
        case Result::None:
            break;
    }
    return {};
}

std::string ShotResultBanner::Detail(std::int32_t points, std::int32_t multiplier) {
    return "+" + std::to_string(points) + "  x" + std::to_string(multiplier);
}

void ShotResultBanner::Animate(float dt) {
    age_ += dt;
    if (age_ >= m_Duration) {
        Hide();
        return;
    }
    const float pop = Mathf::Clamp01(age_ / kPopTime);
    if (CanvasGroup* group = m_Group.Get())
        group->alpha = Mathf::Clamp01(std::min(age_ / kFadeIn, (m_Duration - age_) / kFadeOut));

    if (UiImage* word = m_Word.Get()) {
        Transform& t = word->GetTransform();
        float scale = 1.0f, tilt = 0.0f;
        Vector2 offset{};
        switch (shown_) {
            case Result::Goal:
                scale = EasingFunctions::BackOut(0.3f, 1.0f, pop);
                tilt = kGoalTilt;
                break;
            case Result::Miss:
                // A shake that dies away, like a head shaken.
                scale = EasingFunctions::QuadraticOut(0.7f, 1.0f, pop);
                offset.x = std::sin(age_ * 55.0f) * 16.0f * (1.0f - pop);
                break;
            case Result::Saved:
                // Slammed down like a keeper's hands.
                scale = EasingFunctions::BounceOut(1.6f, 1.0f, pop);
                break;
            case Result::None:
                break;
        }
        t.SetLocalScale({scale, scale, 1.0f});
        t.SetLocalEulerAngles({0.0f, 0.0f, tilt});
        RectTransform::Of(word->GetGameObject()).SetAnchoredPosition(wordBase_ + offset);
    }
    if (UiImage* rays = m_Rays.Get()) {
        Transform& t = rays->GetTransform();
        const float s = EasingFunctions::CubicOut(0.4f, 1.0f, pop);
        t.SetLocalScale({s, s, 1.0f});
        t.SetLocalEulerAngles({0.0f, 0.0f, age_ * 30.0f});
    }
    if (GameObject* detail = m_Detail.Get()) {
        // The points line rises in under the word once it has landed.
        const float rise = Mathf::Clamp01((age_ - 0.08f) / 0.25f);
        RectTransform::Of(*detail).SetAnchoredPosition(detailBase_ + Vector2{0.0f, EasingFunctions::CubicOut(-28.0f, 0.0f, rise)});
    }
}

}  // namespace game
