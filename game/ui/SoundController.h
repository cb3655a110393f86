#pragma once
// The single owner of all sound: twenty named slots, kept for the whole process. Other code
// plays a slot (`m_X->PlayThis()`) or calls one of the operations below; nothing else
// touches audio sources. With the sound switch off nothing starts, and the two ambience
// beds (menu and stadium) fall silent by volume, never by stopping.
#include "engine/core/Core.h"
#include "game/match/MatchEvents.h"
#include "game/ui/SoundProperties.h"

namespace game {

class SoundController : public engine::Component, public MatchListener {
public:
    static inline engine::Handle<SoundController> instance;

    // The slots, in declaration order.
    engine::Handle<SoundProperties> m_Goal;
    engine::Handle<SoundProperties> m_GoalCrowd;
    engine::Handle<SoundProperties> m_GoalMissedCrowd;
    engine::Handle<SoundProperties> m_KickSound;
    engine::Handle<SoundProperties> m_BallKick;
    engine::Handle<SoundProperties> m_PostHit;
    engine::Handle<SoundProperties> m_StartWhistle;
    engine::Handle<SoundProperties> m_EndtWhistle;
    engine::Handle<SoundProperties> m_Multiplier;
    engine::Handle<SoundProperties> m_BounceSound;
    engine::Handle<SoundProperties> m_GoalGate;
    engine::Handle<SoundProperties> m_GoalKeeper;
    engine::Handle<SoundProperties> m_InGame;
    engine::Handle<SoundProperties> m_ObjectSelect;
    engine::Handle<SoundProperties> m_ButtonClick;
    engine::Handle<SoundProperties> m_BuySound;
    engine::Handle<SoundProperties> m_MenuLoop;
    engine::Handle<SoundProperties> m_Horns;
    engine::Handle<SoundProperties> m_Drams;
    engine::Handle<SoundProperties> m_Log;

    static constexpr int kSlotCount = 20;
    // The slot fields with their names, in declaration order (for the scene setup and logs).
    struct SlotField {
        const char* name;
        engine::Handle<SoundProperties> SoundController::*field;
    };
    static const SlotField kSlots[kSlotCount];

    SoundController() : MatchListener(Rank::Sound) {}
    void OnCreate() override;
    void OnEnable() override { MatchEvents::Join(*this); }
    void OnDisable() override { MatchEvents::Leave(*this); }
    // The match's sound cues, each as the slot it names.
    void OnSound(const MatchSoundCue& cue) override;
    int ClipCount(MatchCue cue) const override;

    void PlayMenuSound();
    void StopMenuSound();
    void PlayGameSound();
    void StopGameSound();
    void PlayPostHit(engine::Vector2 _Vol);
    void PlayBounceSound(engine::Vector2 _Vol);
    void PlayGoalKeeper(engine::Vector2 _Vol);
    void PlayLogSound(engine::Vector2 _Vol);

    const engine::OperationTable& Operations() const override;

private:
    // The slot, or null with a log line when the scene setup left it empty.
    SoundProperties* Slot(const engine::Handle<SoundProperties>& slot, const char* name) const;
    void SilenceMenu();
    void PlayImpact(const engine::Handle<SoundProperties>& slot, const char* name, engine::Vector2 vol);
};

// A slot of the one sound controller, silent when there is none (a stadium started without the
// menu and without its own controller).
using SoundSlot = engine::Handle<SoundProperties> SoundController::*;

inline SoundProperties* GetSoundSlot(SoundSlot slot) {
    SoundController* sound = SoundController::instance.Get();
    return sound ? (sound->*slot).Get() : nullptr;
}

inline void PlaySoundSlot(SoundSlot slot) {
    if (SoundProperties* s = GetSoundSlot(slot)) s->PlayThis();
}

}  // namespace game
