/*
 * Turns requests for menu ambience, match ambience and impact sounds into calls on SoundProperties
 * slots. Match cues arrive at OnSound, which either plays a slot directly or goes through
 * PlayImpact, where a volume is set before the play. The ambience methods work on volume: starting
 * restores the slot's own range, and stopping sets zero while the source runs on.
 * InventoryController::m_SoundOption is read here for the ambience and again inside PlayThis for
 * each single play.
 */
#include "game/ui/SoundController.h"

#include "game/profile/InventoryController.h"
#include "game/util/Names.h"

namespace game {

using namespace engine;

// The array size is fixed by kSlotCount, so a new slot needs its field, its row here and a higher
// count. A row too many does not compile, but a row too few leaves a last entry with a null name
// and a null member pointer.
const SoundController::SlotField SoundController::kSlots[kSlotCount] = {
    {"m_Goal", &SoundController::m_Goal},
    {"m_GoalCrowd", &SoundController::m_GoalCrowd},
    {"m_GoalMissedCrowd", &SoundController::m_GoalMissedCrowd},
    {"m_KickSound", &SoundController::m_KickSound},
    {"m_BallKick", &SoundController::m_BallKick},
    {"m_PostHit", &SoundController::m_PostHit},
    {"m_StartWhistle", &SoundController::m_StartWhistle},
    {"m_EndtWhistle", &SoundController::m_EndtWhistle},
    {"m_Multiplier", &SoundController::m_Multiplier},
    {"m_BounceSound", &SoundController::m_BounceSound},
    {"m_GoalGate", &SoundController::m_GoalGate},
    {"m_GoalKeeper", &SoundController::m_GoalKeeper},
    {"m_InGame", &SoundController::m_InGame},
    {"m_ObjectSelect", &SoundController::m_ObjectSelect},
    {"m_ButtonClick", &SoundController::m_ButtonClick},
    {"m_BuySound", &SoundController::m_BuySound},
    {"m_MenuLoop", &SoundController::m_MenuLoop},
    {"m_Horns", &SoundController::m_Horns},
    {"m_Drams", &SoundController::m_Drams},
    {"m_Log", &SoundController::m_Log},
};

void SoundController::OnCreate() {
    // The assignment is unconditional, so the last controller created is the one GetSoundSlot and
    // OnSound treat as current.
    instance = this;
    GameObject::DontDestroyOnLoad(GetGameObject());
}

void SoundController::PlayMenuSound() {
    if (!InventoryController::m_SoundOption) {
        // The loop keeps running, silently; the repeats over it end.
        SilenceMenu();
        return;
    }
    SoundProperties* menu = Slot(m_MenuLoop, "m_MenuLoop");
    SoundProperties* horns = Slot(m_Horns, "m_Horns");
    SoundProperties* drums = Slot(m_Drams, "m_Drams");
    if (menu) {
        // PlayThis leaves the volume alone, so the level SilenceMenu set to zero has to be
        // restored here or the loop would restart unheard.
        menu->ChangeVolume(menu->m_Volume);
        menu->PlayThis();
    }
    if (horns) horns->ChangeVolume(horns->m_Volume);
    if (drums) drums->ChangeVolume(drums->m_Volume);
    if (horns) {
        // This picks the clip whose length sets the horns' spacing below, so it must come before
        // the CurrentClipLength call.
        horns->RandomizeClip();
        horns->ChangePitch();
    }
    // Earlier repeats are left running: calling this twice doubles the horns and drums.
    if (drums) {
        const float first = Random::Range(2.0f, 5.0f);
        // The spacing is drawn once and then holds for every repeat. With a 4 second clip and a
        // draw of 2.5 from m_RepeatDelta, the drums play every 6.5 seconds, even if PlayThis later
        // switches to a clip of another length.
        const float rate = drums->CurrentClipLength() + Random::Range(drums->m_RepeatDelta.x, drums->m_RepeatDelta.y);
        drums->InvokeRepeating(ops::PlayThis, first, rate);
    }
    if (horns) {
        const float first = Random::Range(3.0f, 6.0f);
        const float rate = horns->CurrentClipLength() + Random::Range(horns->m_RepeatDelta.x, horns->m_RepeatDelta.y);
        horns->InvokeRepeating(ops::PlayThis, first, rate);
    }
}

void SoundController::StopMenuSound() {
    SilenceMenu();
}

void SoundController::SilenceMenu() {
    // A range of zero to zero gives silence whether or not the slot draws its volume at random.
    if (SoundProperties* menu = Slot(m_MenuLoop, "m_MenuLoop")) menu->ChangeVolume({0.0f, 0.0f});
    if (SoundProperties* horns = Slot(m_Horns, "m_Horns")) {
        horns->ChangeVolume({0.0f, 0.0f});
        // Horns and drums are started by repeats, so these are cancelled too; otherwise the next
        // PlayMenuSound would add a second set to the first.
        horns->CancelInvoke(ops::PlayThis);
    }
    if (SoundProperties* drums = Slot(m_Drams, "m_Drams")) {
        drums->ChangeVolume({0.0f, 0.0f});
        drums->CancelInvoke(ops::PlayThis);
    }
}

void SoundController::PlayGameSound() {
    SoundProperties* game = Slot(m_InGame, "m_InGame");
    if (!game) return;
    if (!InventoryController::m_SoundOption) {
        game->ChangeVolume({0.0f, 0.0f});
        return;
    }
    // Undoes the zero volume left by StopGameSound or by a call made with the sound off.
    game->ChangeVolume(game->m_Volume);
    game->PlayThis();
}

void SoundController::StopGameSound() {
    if (SoundProperties* game = Slot(m_InGame, "m_InGame")) game->ChangeVolume({0.0f, 0.0f});
}

void SoundController::PlayPostHit(Vector2 _Vol) {
    PlayImpact(m_PostHit, "m_PostHit", _Vol);
}
void SoundController::PlayBounceSound(Vector2 _Vol) {
    PlayImpact(m_BounceSound, "m_BounceSound", _Vol);
}
void SoundController::PlayGoalKeeper(Vector2 _Vol) {
    PlayImpact(m_GoalKeeper, "m_GoalKeeper", _Vol);
}
void SoundController::PlayLogSound(Vector2 _Vol) {
    PlayImpact(m_Log, "m_Log", _Vol);
}

// Only the current controller plays the match's cues, as every other sound goes through
// `instance`: a controller made beside it (a test's) stays silent.
void SoundController::OnSound(const MatchSoundCue& cue) {
    if (instance.Get() != this) return;
    auto play = [](const Handle<SoundProperties>& slot) {
        // Reads the handle directly rather than through Slot, so an empty slot is passed over
        // without a log line.
        if (SoundProperties* s = slot.Get()) s->PlayThis();
    };
    // Scales both ends of the slot's own range: 0.2 to 0.8 at strength 0.5 becomes 0.1 to 0.4.
    // ChangeVolume never writes m_Volume, so one weak hit does not make the next one quieter.
    auto scaled = [](Vector2 range, float k) { return Vector2{range.x * k, range.y * k}; };
    switch (cue.cue) {
        case MatchCue::GameLoop: PlayGameSound(); break;
        case MatchCue::StartWhistle: play(m_StartWhistle); break;
        case MatchCue::EndWhistle: play(m_EndtWhistle); break;
        case MatchCue::GoalShout: play(m_Goal); break;
        case MatchCue::Multiplier: play(m_Multiplier); break;
        case MatchCue::GoalCrowd: play(m_GoalCrowd); break;
        case MatchCue::MissedCrowd: play(m_GoalMissedCrowd); break;
        case MatchCue::Kick:
            play(m_KickSound);
            play(m_BallKick);
            break;
        case MatchCue::GoalNet: play(m_GoalGate); break;
        case MatchCue::Bounce: PlayBounceSound(cue.volume); break;
        case MatchCue::Post:
            // The slot is fetched first because its m_Volume is needed for the scaling. Post and
            // log are tested apart, so either can sound without the other.
            if (SoundProperties* post = m_PostHit.Get()) PlayPostHit(scaled(post->m_Volume, cue.strength));
            if (SoundProperties* log = m_Log.Get()) PlayLogSound(scaled(log->m_Volume, cue.strength));
            break;
        case MatchCue::Figure:
            if (SoundProperties* keeper = m_GoalKeeper.Get()) PlayGoalKeeper(scaled(keeper->m_Volume, cue.strength));
            break;
    }
}

// Only the end whistle has a count; another cue, an empty slot or a controller that is not the
// current one gives 0.
int SoundController::ClipCount(MatchCue cue) const {
    if (instance.Get() != this || cue != MatchCue::EndWhistle) return 0;
    const SoundProperties* whistle = m_EndtWhistle.Get();
    return whistle ? static_cast<int>(whistle->m_AudioClip.size()) : 0;
}

void SoundController::PlayImpact(const Handle<SoundProperties>& slot, const char* name, Vector2 vol) {
    SoundProperties* s = Slot(slot, name);
    if (!s) return;
    // The volume goes first so that the clip starts at the level of this hit. It stays on the
    // source until the next ChangeVolume.
    s->ChangeVolume(vol);
    s->PlayThis();
}

SoundProperties* SoundController::Slot(const Handle<SoundProperties>& slot, const char* name) const {
    SoundProperties* s = slot.Get();
    // Logged on each call, not once, so an empty impact slot writes a line for every hit. Callers
    // must still test for null.
    if (!s) Log::Error(std::string("SoundController: the slot ") + name + " is not set up");
    return s;
}

const OperationTable& SoundController::Operations() const {
    // Built on the first call and shared by all controllers. The play methods that take a volume
    // are not in it.
    static const OperationTable table = OperationTable::For<SoundController>()
                                            .Add("PlayMenuSound", &SoundController::PlayMenuSound)
                                            .Add("StopMenuSound", &SoundController::StopMenuSound)
                                            .Add("PlayGameSound", &SoundController::PlayGameSound)
                                            .Add("StopGameSound", &SoundController::StopGameSound);
    return table;
}

}  // namespace game
