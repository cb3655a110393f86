#include "game/ui/ShotResultBanner.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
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
constexpr float kGap = 12.0f;       // canvas units between the banner and the goal or the HUD

bool ShowsScore(GameType type) {
    return type == GameType::Tournament || type == GameType::TimeAttack;
}

Vector2 AnchoredOf(const Handle<GameObject>& object) {
    GameObject* o = object.Get();
    return o ? RectTransform::Of(*o).AnchoredPosition() : Vector2{};
}

// The goal as the camera sees it: the screen rectangle around the corners of its box (the
// box's front on the goal line, its floor on the grass); none while a corner lies behind the
// camera.
std::optional<Rect> GoalOnScreen(const Camera& camera, const Transform& gate, const Vector3& box) {
    Vector2 low{}, high{};
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner{(i & 1 ? 0.5f : -0.5f) * box.x, i & 2 ? box.y : 0.0f, i & 4 ? box.z : 0.0f};
        const Vector3 p = camera.WorldToScreenPoint(gate.TransformPoint(corner));
        if (p.z <= 0.0f) return std::nullopt;
        low = i ? Vector2{std::min(low.x, p.x), std::min(low.y, p.y)} : Vector2{p.x, p.y};
        high = i ? Vector2{std::max(high.x, p.x), std::max(high.y, p.y)} : Vector2{p.x, p.y};
    }
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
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
    // The camera moving on after the shot, or a resized window, moves the goal and the HUD
    // under the word: it follows.
    if (shown_ != Result::None) PlaceBesideGoal();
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
    withPoints_ = withPoints;
    side_ = Side::None;
    PlaceBesideGoal();
    Animate(0.0f);
}

void ShotResultBanner::PlaceBesideGoal() {
    // Where the word stands is only ever seen: a run that draws no frames (headless) leaves it
    // where it is, as nothing the match, the bot or a report reads depends on it.
    if (const Engine* engine = Engine::CurrentOrNull(); engine && !engine->drawsFrames) return;
    GameObject* banner = m_Banner.Get();
    GameLogic* logic = GameLogic::instance.Get();
    const GameObject* gate = logic ? logic->gate.Get() : nullptr;
    const Camera* camera = Camera::Main();
    if (!banner || !banner->Parent() || !gate || !camera) return;
    const std::optional<Rect> mouth = GoalOnScreen(*camera, gate->GetTransform(), m_GoalBox);
    if (!mouth) return;

    // All in screen pixels, y up, from where the layout has put things: the banner's parent
    // and the HUD may be laid out anywhere on the canvas for the window's shape.
    RectTransform& layout = RectTransform::Of(*banner);
    layout.SetAnchoredPosition(bannerBase_);
    const UiPlacement parent = PlacementOf(*banner->Parent());
    const UiPlacement self = PlacementOf(*banner);
    const Rect area = parent.ScreenRect();
    // What of the banner shows, around its middle: the word, upright or leaning, and the
    // points line under it.
    Vector2 low{0.0f, 0.0f}, high{0.0f, 0.0f};
    bool any = false;
    const auto cover = [&](Vector2 centre, Vector2 half) {
        const Vector2 a = centre - half, b = centre + half;
        low = any ? Vector2{std::min(low.x, a.x), std::min(low.y, a.y)} : a;
        high = any ? Vector2{std::max(high.x, b.x), std::max(high.y, b.y)} : b;
        any = true;
    };
    if (const UiImage* word = m_Word.Get()) {
        const Vector2 size = RectTransform::Of(word->GetGameObject()).sizeDelta;
        const float tilt = std::fabs((shown_ == Result::Goal ? kGoalTilt : 0.0f) * Mathf::Deg2Rad);
        const float c = std::cos(tilt), n = std::sin(tilt);
        cover(wordBase_, Vector2{size.x * c + size.y * n, size.x * n + size.y * c} * 0.5f);
    }
    if (GameObject* detail = m_Detail.Get(); detail && withPoints_)
        cover(detailBase_, RectTransform::Of(*detail).sizeDelta * 0.5f);
    if (!any) return;
    const float left = self.frame.origin.x + low.x * self.frame.scale.x;
    const float right = self.frame.origin.x + high.x * self.frame.scale.x;
    const float top = high.y * self.frame.scale.y, bottom = low.y * self.frame.scale.y;
    const float gap = kGap * self.frame.scale.y;

    // The HUD's elements in the banner's columns.
    std::vector<Rect>& hud = hud_;
    hud.clear();
    for (const Handle<GameObject>& element : m_KeepClear) {
        const GameObject* o = element.Get();
        if (!o || !o->ActiveInHierarchy()) continue;
        const Rect r = PlacementOf(*o).ScreenRect();
        if (r.x < right && left < r.x + r.width) hud.push_back(r);
    }
    // The first HUD element the banner, its middle at `middle`, comes within a gap of.
    const auto blocking = [&](float middle) -> const Rect* {
        for (const Rect& r : hud)
            if (middle + bottom < r.y + r.height + gap && r.y < middle + top + gap) return &r;
        return nullptr;
    };

    // Just over the bar, where it stays clear of the HUD and the screen's top.
    const float over = mouth->y + mouth->height + gap - bottom;
    const bool roomOver = !blocking(over) && over + top + gap <= area.y + area.height;
    // Under the goal line, and under any of the HUD reaching down that far.
    float under = mouth->y - gap - top;
    for (std::size_t i = 0; i < hud.size(); ++i) {
        const Rect* r = blocking(under);
        if (!r) break;
        under = r->y - gap - top;
    }
    const bool roomUnder = under + bottom >= area.y + gap;
    // Over the bar where there is room (a tall window, the camera far off), else under the
    // line; a side once taken is kept while it has room, so the word does not jump.
    if (side_ == Side::None || (side_ == Side::OverBar && !roomOver) || (side_ == Side::UnderLine && !roomUnder && roomOver))
        side_ = roomOver ? Side::OverBar : Side::UnderLine;
    // On the screen, whatever is left.
    const float middle = side_ == Side::OverBar ? over : std::max(under, area.y + gap - bottom);
    const float scale = parent.frame.scale.y != 0.0f ? parent.frame.scale.y : 1.0f;
    layout.SetAnchoredPosition({bannerBase_.x, bannerBase_.y + (middle - self.frame.origin.y) / scale});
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
