#pragma once
// The stands' mood: the crowd idles, shifting about now and then; stands up and waves at a goal;
// puts its hands on its heads at a shot just wide (the misses the achievements count). It
// watches the match controller's goal and miss flags, so the match needs no hook for it, and
// shows the mood by picking a frame of the stands' crowd picture (their shared material's
// texture offset): the stands cost no more to draw whatever they do. It draws nothing from the
// shared random generator.
#include "engine/core/Core.h"
#include "engine/render/Material.h"

namespace game {

class CrowdReaction : public engine::Component {
public:
    enum class Mood { Idle, Cheer, Groan };
    // The frames of the crowd picture, bottom up: two idle, two of the wave, the groan.
    static constexpr int kIdleA = 0, kIdleB = 1, kCheerA = 2, kCheerB = 3, kGroan = 4, kFrameCount = 5;

    engine::MaterialRef crowd;  // the stands' material
    float cheerSeconds = 3.5f;
    float groanSeconds = 2.0f;
    float waveSeconds = 0.22f;  // each half of a wave

    void OnUpdate() override;

    void Cheer();
    void Groan();
    Mood CurrentMood() const { return mood_; }
    int CurrentFrame() const { return frame_; }

private:
    void Show(int frame);
    Mood mood_ = Mood::Idle;
    float left_ = 0.0f;   // seconds of the mood still to come
    float clock_ = 0.0f;  // seconds in the mood
    int frame_ = -1;
    bool sawGoal_ = false;
    bool sawMiss_ = false;
};

}  // namespace game
