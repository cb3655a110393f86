#include "game/ui/CrowdReaction.h"

#include <cmath>

#include "game/match/GameLogic.h"

namespace game {

using namespace engine;

void CrowdReaction::OnUpdate() {
    if (GameLogic* logic = GameLogic::instance.Get()) {
        // The flags rise once per shot and fall when the next one begins.
        if (logic->bGoal && !sawGoal_) Cheer();
        if (logic->bMissed && !sawMiss_) Groan();
        sawGoal_ = logic->bGoal;
        sawMiss_ = logic->bMissed;
    }
    const float dt = Time::DeltaTime();
    clock_ += dt;
    if (mood_ != Mood::Idle) {
        left_ -= dt;
        if (left_ <= 0.0f) {
            mood_ = Mood::Idle;
            clock_ = 0.0f;
        }
    }
    switch (mood_) {
        case Mood::Cheer: Show(static_cast<int>(clock_ / waveSeconds) % 2 ? kCheerB : kCheerA); break;
        case Mood::Groan: Show(kGroan); break;
        case Mood::Idle:
            // Mostly still; every second and a bit, a shuffle for a moment.
            Show(std::fmod(clock_, 1.3f) > 1.0f ? kIdleB : kIdleA);
            break;
    }
}

void CrowdReaction::Cheer() {
    mood_ = Mood::Cheer;
    left_ = cheerSeconds;
    clock_ = 0.0f;
}

void CrowdReaction::Groan() {
    // A groan never cuts a celebration short.
    if (mood_ == Mood::Cheer) return;
    mood_ = Mood::Groan;
    left_ = groanSeconds;
    clock_ = 0.0f;
}

void CrowdReaction::Show(int frame) {
    if (frame == frame_ || !crowd) return;
    frame_ = frame;
    crowd->SetMainTextureScale({1.0f, 1.0f / kFrameCount});
    crowd->SetMainTextureOffset({0.0f, static_cast<float>(frame) / kFrameCount});
}

}  // namespace game
