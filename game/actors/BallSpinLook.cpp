#include "game/actors/BallSpinLook.h"

#include <algorithm>
#include <cmath>

#include "game/util/MatchView.h"

namespace game {

using namespace engine;

void BallSpinLook::OnLateUpdate() {
    Transform* model = GetTransform().Parent();
    if (!model) return;
    const BallSpin* rotator = model->GetGameObject().GetComponent<BallSpin>();
    const bool on = rotator && rotator->Spins();
    if (on && !spinning_) {
        // At the kick: topspin about the ball's own right, tipped toward the up axis by the curl.
        const Transform* body = model->Parent();
        const MatchBall* ball = body ? body->GetGameObject().GetComponent<MatchBall>() : nullptr;
        const float curl = ball ? std::clamp(ball->Curl() / 5.0f, -1.0f, 1.0f) : 0.0f;
        axis_ = (Vector3::Right() * 0.8f + Vector3::Up() * curl).Normalized();
    }
    spinning_ = on;
    if (on) {
        const float step = std::min(turnsPerSecond * 360.0f * Time::DeltaTime(), maxDegreesPerFrame);
        spin_ = Quaternion::AngleAxis(step, axis_) * spin_;
    }
    // In the body's frame the picture shows `spin_`, whatever the model's own turn.
    GetTransform().SetLocalRotation(model->LocalRotation().Inverse() * spin_);
}

}  // namespace game
