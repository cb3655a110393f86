#include "game/match/GoalReplay.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "game/actors/BallVariator.h"
#include "game/match/BallController.h"
#include "game/match/GameLogic.h"
#include "game/util/Global.h"
#include "game/util/Names.h"

namespace game {

using namespace engine;

namespace {

// A flight is a few seconds at most; this keeps the longest at 20 to 240 frames a second.
constexpr std::size_t kMaxSamples = 1200;

}  // namespace

void GoalReplay::OnCreate() {
    instance = this;
}

void GoalReplay::OnDestroy() {
    if (playing_) Time::SetTimeScale(timeScale_);
    playing_ = false;
}

bool GoalReplay::Allowed() const {
    const GameLogic* logic = GameLogic::instance.Get();
    return enabled && logic && logic->gameType != GameType::Tutorial && !Global::m_IsDUVTournament && !Global::m_GameOver;
}

void GoalReplay::OnLateUpdate() {
    if (playing_) {
        Play();
        return;
    }
    GameLogic* logic = GameLogic::instance.Get();
    BallController* ball = logic ? logic->m_LatestShotBC.Get() : nullptr;
    if (!ball || !ball->Kicked()) return;
    if (ball != ball_.Get()) {
        // A new kick: a new flight to keep.
        ball_ = ball;
        look_ = ball->GetComponent<BallVariator>();  // once a shot: Record runs every frame
        keeper_ = GameObject::FindWithTag(tags::Goalkeeper);  // once a shot, not every frame
        samples_.clear();
        sinceKick_ = 0.0f;
        goalAt_ = -1.0f;
        sawGoal_ = false;
        done_ = false;
    } else {
        sinceKick_ += Time::DeltaTime();
    }
    Record(*ball);
    // The match's flag rises at the goal and falls when the shot is resolved.
    if (logic->bGoal && !sawGoal_ && goalAt_ < 0.0f) {
        goalAt_ = sinceKick_;
        waited_ = 0.0f;
    }
    sawGoal_ = logic->bGoal;
    if (goalAt_ < 0.0f || done_) return;
    waited_ += Time::DeltaTime();
    if (waited_ >= delay) {
        done_ = true;
        if (Allowed()) Start(*ball);
    }
}

void GoalReplay::Record(BallController& ball) {
    if (samples_.size() >= kMaxSamples) return;
    const BallVariator* variator = look_.Get();
    const MeshFilter* model = variator ? variator->m_MeshFilter.Get() : nullptr;
    const Transform& t = model ? model->GetTransform() : ball.GetTransform();
    if (!samples_.empty() && samples_.back().t >= sinceKick_) samples_.pop_back();
    const GameObject* keeper = keeper_.Get();
    samples_.push_back({sinceKick_, t.Position(), t.Rotation(), keeper ? keeper->GetTransform().Position() : Vector3{}});
}

GoalReplay::Sample GoalReplay::At(float t) const {
    if (samples_.empty()) return {};
    if (t <= samples_.front().t) return samples_.front();
    // The samples' times rise strictly (Record keeps one a moment): the first sample at or after t.
    const auto after = std::lower_bound(samples_.begin() + 1, samples_.end(), t,
                                        [](const Sample& s, float when) { return s.t < when; });
    if (after == samples_.end()) return samples_.back();
    const Sample& a = *(after - 1);
    const Sample& b = *after;
    const float k = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0f;
    return {t, Vector3::Lerp(a.position, b.position, k), Quaternion::Slerp(a.rotation, b.rotation, k),
            Vector3::Lerp(a.keeper, b.keeper, k)};
}

void GoalReplay::Start(BallController& ball) {
    if (samples_.size() < 2) return;
    const BallVariator* variator = ball.GetComponent<BallVariator>();
    MeshFilter* model = variator ? variator->m_MeshFilter.Get() : nullptr;
    MeshRenderer* look = variator ? variator->m_MeshRenderer.Get() : nullptr;
    if (!model || !look) return;
    playT_ = std::max(samples_.front().t, goalAt_ - before);
    endT_ = std::min(samples_.back().t, goalAt_ + after);
    if (endT_ <= playT_) return;

    // The copy the replay moves; the real ball stays where it lies, unseen for now.
    GameObject& ghost = GameObject::Create("ReplayBall");
    ghost.AddComponent<MeshFilter>(model->mesh);
    MeshRenderer& drawn = ghost.AddComponent<MeshRenderer>();
    drawn.sharedMaterials = look->sharedMaterials;
    drawn.castShadows = look->castShadows;
    ghost.GetTransform().SetLocalScale(model->GetTransform().LossyScale());
    if (const BlobShadow* blob = look->GetComponent<BlobShadow>()) {
        BlobShadow& copy = ghost.AddComponent<BlobShadow>();
        copy.radius = blob->radius;
        copy.base = blob->base;
        copy.height = blob->height;
        copy.opacity = blob->opacity;
        copy.groundHeight = blob->groundHeight;
    }
    ghost_ = &ghost;
    if (look->IsEnabled()) {
        look->SetEnabled(false);
        hiddenBall_ = look;
    }

    // Beside the flight, level with its middle, on the side away from where it curled to.
    const Vector3 from = At(playT_).position, to = At(endT_).position;
    const Vector3 along = Vector3{to.x - from.x, 0, to.z - from.z};
    const Vector3 dir = along.SqrMagnitude() > 1e-4f ? along.Normalized() : Vector3::Forward();
    Vector3 right{dir.z, 0, -dir.x};
    if (right.x < 0) right = right * -1.0f;
    side_ = right;
    GameObject& cam = GameObject::Create("ReplayCamera");
    cam.tag = tags::MainCamera;
    Camera& lens = cam.AddComponent<Camera>();
    lens.fieldOfView = 40.0f;
    camera_ = &cam;
    if (Camera* main = Camera::Main(); main && main != &lens) {
        lens.backgroundColor = main->backgroundColor;
        lens.nearClipPlane = main->nearClipPlane;
        lens.farClipPlane = main->farClipPlane;
        main->SetEnabled(false);
        mainCamera_ = main;
    }
    // The keeper's figure: the one model of his that is shown.
    keeperFigure_ = nullptr;
    if (GameObject* keeper = keeper_.Get())
        for (int i = 0; i < keeper->GetTransform().ChildCount(); ++i)
            if (GameObject& model = keeper->GetTransform().GetChild(i)->GetGameObject(); model.ActiveSelf()) {
                keeperFigure_ = &model;
                break;
            }
    if (GameObject* shown = overlay.Get()) shown->SetActive(true);
    hidden_.clear();
    for (const Handle<GameObject>& h : hideWhilePlaying)
        if (GameObject* o = h.Get(); o && o->ActiveSelf()) {
            o->SetActive(false);
            hidden_.push_back(h);
        }

    // From here on the match waits: no physics step, timer or match second runs.
    timeScale_ = Time::TimeScale();
    Time::SetTimeScale(0.0f);
    playing_ = true;
    skip_ = false;
    ++played_;
    Play();
}

void GoalReplay::Skip() {
    if (playing_) skip_ = true;
}

void GoalReplay::Play() {
    // Started on this frame's input already read: the skip is a tap, a key, a pad's button or SKIP
    // after it.
    if (Input::GetMouseButtonDown(0) || Input::AnyKeyDown()) skip_ = true;
    for (int b = 0; b < kPadButtons && !skip_; ++b) skip_ = Input::GetPadButtonDown(static_cast<PadButton>(b));
    playT_ += Time::UnscaledDeltaTime() * speed;
    if (skip_ || playT_ >= endT_) {
        Stop();
        return;
    }
    const Sample s = At(playT_);
    if (GameObject* ghost = ghost_.Get()) ghost->GetTransform().SetPositionAndRotation(s.position, s.rotation);
    if (GameObject* figure = keeperFigure_.Get())
        if (GameObject* keeper = keeper_.Get()) {
            const Transform& k = keeper->GetTransform();
            figure->GetTransform().SetLocalPosition(k.Rotation().Inverse() * (s.keeper - k.Position()));
        }
    if (GameObject* cam = camera_.Get()) {
        // The camera keeps its distance beside the ball, a little behind it and above, and
        // follows it toward the goal.
        const Vector3 eye = s.position + side_ * 7.0f + Vector3{0, 1.4f, 0} - Vector3{0, 0, 2.0f};
        cam->GetTransform().SetPosition(eye);
        cam->GetTransform().LookAt(s.position + Vector3{0, 0.2f, 0.5f});
        // At least 40 degrees across, so a tall window keeps the ball and where it goes.
        if (Camera* lens = cam->GetComponent<Camera>()) {
            const float across = std::tan(20.0f * Mathf::Deg2Rad) / std::max(0.1f, lens->Aspect());
            lens->fieldOfView = std::max(40.0f, 2.0f * std::atan(across) * Mathf::Rad2Deg);
        }
    }
}

void GoalReplay::Stop() {
    playing_ = false;
    Time::SetTimeScale(timeScale_);
    if (MeshRenderer* look = hiddenBall_.Get()) look->SetEnabled(true);
    hiddenBall_ = nullptr;
    if (Camera* main = mainCamera_.Get()) main->SetEnabled(true);
    mainCamera_ = nullptr;
    if (GameObject* figure = keeperFigure_.Get()) figure->GetTransform().SetLocalPosition(Vector3::Zero());
    keeperFigure_ = nullptr;
    if (GameObject* ghost = ghost_.Get()) GameObject::Destroy(ghost);
    if (GameObject* cam = camera_.Get()) GameObject::Destroy(cam);
    ghost_ = nullptr;
    camera_ = nullptr;
    if (GameObject* shown = overlay.Get()) shown->SetActive(false);
    for (const Handle<GameObject>& h : hidden_)
        if (GameObject* o = h.Get()) o->SetActive(true);
    hidden_.clear();
}

}  // namespace game
