/*
 * Drives one audio source: chooses its clip, sets its volume and pitch, and starts it. OnCreate
 * finds the source and prepares it, and the other methods do nothing without one, so callers need
 * not check.
 */
#include "game/ui/SoundProperties.h"

#include "game/profile/InventoryController.h"
#include "game/util/Names.h"

namespace game {

using namespace engine;

void SoundProperties::OnCreate() {
    m_AudioSource = GetComponent<AudioSource>();
    FAIL_IF(!m_AudioSource, Error,
            "SoundProperties on '" + GetGameObject().name + "' has no audio source; the slot stays silent");
    m_AudioSource->SetLoop(m_Loop);
    // Clip and pitch are set here but the volume is not; the source keeps its own until someone
    // calls ChangeVolume.
    RandomizeClip();
    ChangePitch();
}

void SoundProperties::PlayThis() {
    // The switch is tested only at the start of a play, so turning it off does not cut a clip
    // already sounding.
    if (!InventoryController::m_SoundOption || !m_AudioSource) return;
    if (m_ShouldRandomSound) RandomizeClip();
    m_AudioSource->Play();
}

void SoundProperties::RandomizeClip() {
    if (!m_AudioSource) return;
    if (m_AudioClip.empty()) {
        // Nothing to play: the source keeps no clip, so the slot stays silent.
        m_AudioSource->SetClip(nullptr);
        return;
    }
    // The empty list must be handled before this, as a size of 0 would make the upper bound -1.
    const int i = Random::Range(0, static_cast<int>(m_AudioClip.size()) - 1);
    m_AudioSource->SetClip(m_AudioClip[static_cast<std::size_t>(i)]);
}

void SoundProperties::ChangeVolume(Vector2 _Vol) {
    if (!m_AudioSource) return;
    // One flag governs both the random clip and the random volume. Without it the top of the range
    // is used: 0.2 to 0.8 gives 0.8.
    m_AudioSource->SetVolume(m_ShouldRandomSound ? Random::Range(_Vol.x, _Vol.y) : _Vol.y);
}

void SoundProperties::ChangePitch() {
    if (!m_AudioSource) return;
    m_AudioSource->SetPitch(m_UseRandomPitch ? Random::Range(m_Pitch.x, m_Pitch.y) : m_Pitch.y);
}

float SoundProperties::CurrentClipLength() const {
    // With 0 here, the repeats SoundController sets up are spaced by m_RepeatDelta alone.
    if (!m_AudioSource || !m_AudioSource->Clip()) return 0.0f;
    return m_AudioSource->Clip()->Length();
}

const OperationTable& SoundProperties::Operations() const {
    static const OperationTable table = OperationTable::For<SoundProperties>()
                                            .Add(ops::PlayThis, &SoundProperties::PlayThis)
                                            .Add("RandomizeClip", &SoundProperties::RandomizeClip)
                                            .Add("ChangePitch", &SoundProperties::ChangePitch);
    return table;
}

}  // namespace game
