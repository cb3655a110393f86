#include "scenes/SoundSetup.h"

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "game/ui/SoundController.h"
#include "scenes/SoundBank.h"

namespace scenes {

using namespace engine;
using game::SoundController;
using game::SoundProperties;

namespace {

struct SlotSetup {
    std::vector<AudioClipRef> clips;
    bool random = false;
    Vector2 volume{1.0f, 1.0f};
    Vector2 pitch{1.0f, 1.0f};
    bool randomPitch = false;
    bool loop = false;
    Vector2 repeat{2.0f, 3.0f};
};

// Slot settings, in the controller's declaration order. Impact slots draw their volume at
// random so repeated hits at one speed still differ; the menu horns vary clip and pitch.
std::vector<SlotSetup> Slots(const SoundBank& s) {
    return {
        /* m_Goal          */ {{s.goalFanfare}, false, {0.8f, 0.8f}},
        /* m_GoalCrowd     */ {{s.crowdCheer}, false, {0.9f, 0.9f}},
        /* m_GoalMissedCrowd */ {{s.crowdGroan}, false, {0.8f, 0.8f}},
        /* m_KickSound     */ {{s.footKick}, false, {1.0f, 1.0f}},
        /* m_BallKick      */ {{s.ballStrike}, false, {0.9f, 0.9f}},
        // A random pick never takes the last clip, so a slot of variants ends with a repeat of
        // its first.
        /* m_PostHit       */ {{s.postClang, s.barPing, s.postClang}, true, {0.6f, 1.0f}},
        /* m_StartWhistle  */ {{s.startWhistle}, false, {0.8f, 0.8f}},
        /* m_EndtWhistle   */ {{s.endWhistle}, false, {0.8f, 0.8f}},
        /* m_Multiplier    */ {{s.multiplierChime}, false, {0.7f, 0.7f}},
        /* m_BounceSound   */ {{s.groundBounce}, true, {0.2f, 0.8f}},
        /* m_GoalGate      */ {{s.netSwish, s.netRipple, s.netSwish}, true, {0.9f, 0.9f}},
        /* m_GoalKeeper    */ {{s.keeperHit, s.gloveParry, s.keeperHit}, true, {0.6f, 1.0f}},
        /* m_InGame        */ {{s.stadiumAmbience}, false, {0.35f, 0.35f}, {1.0f, 1.0f}, false, true},
        /* m_ObjectSelect  */ {{s.equipBlip}, false, {0.7f, 0.7f}},
        /* m_ButtonClick   */ {{s.buttonClick}, false, {0.8f, 0.8f}},
        /* m_BuySound      */ {{s.coins}, false, {0.8f, 0.8f}},
        /* m_MenuLoop      */ {{s.menuMusic}, false, {0.45f, 0.45f}, {1.0f, 1.0f}, false, true},
        // A random pick never takes the last clip, so the list ends with a repeat of the first.
        /* m_Horns         */
        {{s.hornLow, s.hornHigh, s.hornLow}, true, {0.35f, 0.6f}, {0.94f, 1.06f}, true, false, {4.0f, 8.0f}},
        /* m_Drams         */ {{s.drums}, false, {0.5f, 0.5f}, {1.0f, 1.0f}, false, false, {3.0f, 6.0f}},
        /* m_Log           */ {{s.postBoom}, true, {0.4f, 0.8f}},
    };
}

void BuildController(GameObject& root, const SoundBank& bank) {
    SoundController& controller = root.AddComponent<SoundController>();
    const std::vector<SlotSetup> slots = Slots(bank);
    for (int i = 0; i < SoundController::kSlotCount; ++i) {
        const SoundController::SlotField& field = SoundController::kSlots[i];
        const SlotSetup& setup = slots[static_cast<std::size_t>(i)];
        GameObject& child = GameObject::Create(std::string(field.name + 2), &root.GetTransform());  // without "m_"
        AudioSource& source = child.AddComponent<AudioSource>();
        source.SetVolume(setup.volume.y);
        // The menu's tune and the stadium's bed follow the music volume, the rest the effects'.
        if (field.field == &SoundController::m_MenuLoop || field.field == &SoundController::m_InGame)
            source.SetMix(AudioMix::Music);
        SoundProperties& slot = child.AddComponent<SoundProperties>();
        slot.m_AudioClip = setup.clips;
        slot.m_ShouldRandomSound = setup.random;
        slot.m_Volume = setup.volume;
        slot.m_Pitch = setup.pitch;
        slot.m_UseRandomPitch = setup.randomPitch;
        slot.m_Loop = setup.loop;
        slot.m_RepeatDelta = setup.repeat;
        controller.*field.field = &slot;
    }
}

}  // namespace

const TemplateRef& SoundControllerTemplate() {
    static const TemplateRef recipe = [] {
        auto bank = std::make_shared<const SoundBank>(BuildSoundBank());
        return MakeTemplate("SoundController", [bank](GameObject& root) { BuildController(root, *bank); });
    }();
    return recipe;
}

GameObject* CreateSoundController() {
    if (SoundController* existing = SoundController::instance.Get()) return &existing->GetGameObject();
    return Instantiate(SoundControllerTemplate());
}

}  // namespace scenes
