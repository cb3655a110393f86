/*
 * Each unpaused frame both poses read the watched ball's kicked state and set their model's local
 * position and mesh from it. WallJump starts a timer when that state turns true, while KeeperPose
 * eases a lean for as long as it stays true. A pause freezes both midway.
 */
#include "game/actors/FigurePoses.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "game/util/Global.h"
#include "game/util/MatchView.h"

namespace game {

using namespace engine;

namespace {

void SetMesh(GameObject& o, const MeshRef& mesh) {
    if (!mesh) return;
    if (MeshFilter* filter = o.GetComponent<MeshFilter>(); filter && filter->mesh != mesh) filter->mesh = mesh;
}

}  // namespace

MatchBall* WatchedBall() {
    const MatchView* match = MatchView::current.Get();
    return match ? match->WatchedBall() : nullptr;
}

void WallJump::OnUpdate() {
    if (Global::m_IsPaused) return;
    const MatchBall* ball = WatchedBall();
    const bool kicked = ball && ball->Kicked();
    // Only the change to kicked starts a hop, so a ball that stays kicked gives just one.
    if (kicked && !sawKick_) airborne_ = 0.0f;
    sawKick_ = kicked;
    float lift = 0.0f;
    if (airborne_ >= 0.0f) {
        airborne_ += Time::DeltaTime();
        // With the defaults, 0.37 s after the kick t is 0.5 and the parabola peaks at 0.32 m.
        const float t = (airborne_ - delay) / duration;
        if (t >= 1.0f) airborne_ = -1.0f;
        else if (t > 0.0f) lift = height * 4.0f * t * (1.0f - t);
    }
    GetTransform().SetLocalPosition({0, lift, 0});
    SetMesh(GetGameObject(), lift > 0.0f ? armsUp : standing);
}

void KeeperPose::OnUpdate() {
    if (Global::m_IsPaused) return;
    const float dt = Time::DeltaTime();
    clock_ += dt;
    const MatchBall* ball = WatchedBall();
    const bool kicked = ball && ball->Kicked();
    float target = 0.0f;
    if (kicked) {
        // Toward where the ball is, seen from the keeper's own place on the line.
        const Transform* keeper = GetTransform().Parent();
        const float dx = ball->GetTransform().Position().x - (keeper ? keeper->Position().x : 0.0f);
        // A ball 1.25 m to the +x side gives -14 degrees, half of maxLean; from 2.5 m on the lean
        // is full.
        target = std::clamp(-dx / 2.5f, -1.0f, 1.0f) * maxLean;
    }
    reaching_ = kicked;
    // Eased toward the target, quicker on the way out than back.
    const float rate = kicked ? 6.0f : 3.0f;
    // The cap at 1 keeps a long frame from overshooting the target.
    lean_ += (target - lean_) * std::min(1.0f, rate * dt);
    const float bounce = kicked ? 0.0f : 0.025f * (0.5f + 0.5f * std::sin(clock_ * 7.0f));
    GetTransform().SetLocalPosition({0, bounce, 0});
    GetTransform().SetLocalEulerAngles({0, 0, lean_});
    SetMesh(GetGameObject(), reaching_ ? reach : ready);
}

}  // namespace game
