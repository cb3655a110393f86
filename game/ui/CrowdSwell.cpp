/*
 * Eases an excitement value toward a target set by the latest kicked ball and scales the ambience
 * volume by it. The target is 1 at a goal, the square of the ball's progress while it flies
 * untouched, and otherwise 0.
 */
#include "game/ui/CrowdSwell.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "game/match/BallController.h"
#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/ui/SoundController.h"
#include "game/ui/SoundProperties.h"

namespace game {

using namespace engine;

void CrowdSwell::OnUpdate() {
    float target = 0.0f;
    if (GameLogic* logic = GameLogic::instance.Get()) {
        BallController* ball = logic->m_LatestShotBC.Get();
        if (ball && ball->Kicked()) {
            // The start is held at -1 or lower, so the division below never meets zero. Kicked
            // from -20 and now at -5, the ball has progress 0.75 and target 0.5625.
            const float z = ball->GetTransform().Position().z;
            if (ball != ball_) {
                ball_ = ball;
                startZ_ = std::min(z, -1.0f);
            }
            // The goal line is z = 0; the ball comes from the negative side.
            const float progress = Mathf::Clamp01(1.0f - z / startZ_);
            if (logic->bGoal || ball->bGoal)
                target = 1.0f;
            else if (!ball->bMissed && !logic->bMissed && ball->m_FirstContact.empty())  // still clean through the air
                target = progress * progress;
        }
    }
    const float dt = Time::DeltaTime();
    // Quick to rise with the ball, slow to settle after it.
    const float rate = target > excitement_ ? 5.0f : 0.8f;
    // The cap of 1 keeps a long frame from overshooting the target.
    excitement_ += (target - excitement_) * std::min(1.0f, rate * dt);

    SoundController* sound = SoundController::instance.Get();
    SoundProperties* ambience = sound ? sound->m_InGame.Get() : nullptr;
    // Excitement has already moved on by here, even with the sound off.
    if (!ambience || !ambience->m_AudioSource || !InventoryController::m_SoundOption) return;
    const float base = ambience->m_Volume.y;
    ambience->m_AudioSource->SetVolume(std::min(1.0f, base * (1.0f + swell * excitement_)));
}

}  // namespace game
