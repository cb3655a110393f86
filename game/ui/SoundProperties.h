#pragma once
// One sound slot: an audio source on the same object, the clips it may play, and the ranges
// its volume, pitch and repeat spacing are drawn from. Every play honours the player's sound
// switch at that moment.
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"

namespace game {

class SoundProperties : public engine::Component {
public:
    engine::Handle<engine::AudioSource> m_AudioSource;
    std::vector<engine::AudioClipRef> m_AudioClip;
    bool m_ShouldRandomSound = false;
    engine::Vector2 m_Volume{0.0f, 1.0f};
    engine::Vector2 m_Pitch{0.0f, 1.0f};
    bool m_UseRandomPitch = false;
    bool m_Loop = false;
    engine::Vector2 m_RepeatDelta{2.0f, 3.0f};

    void OnCreate() override;

    void PlayThis();
    // Never picks the last clip of a list of two or more (index 0 to count - 2).
    void RandomizeClip();
    void ChangeVolume(engine::Vector2 _Vol);
    void ChangePitch();

    // Seconds of the clip on the source now; 0 without one.
    float CurrentClipLength() const;

    const engine::OperationTable& Operations() const override;
};

}  // namespace game
