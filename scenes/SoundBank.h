#pragma once
// The game's sounds, made at start from short recipes rather than loaded from files: every
// clip of every sound slot. The same sample rate always gives the same samples.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace scenes {

struct SoundBank {
    static constexpr int kSampleRate = 22050;

    engine::AudioClipRef startWhistle;     // one long blast
    engine::AudioClipRef endWhistle;       // two short blasts and a long one
    engine::AudioClipRef footKick;         // the boot meeting the ball
    engine::AudioClipRef ballStrike;       // the ball's hollow "pock"
    engine::AudioClipRef crowdCheer;       // a stand erupting at a goal
    engine::AudioClipRef goalFanfare;      // brass call with a cymbal
    engine::AudioClipRef crowdGroan;       // a falling "ooh" at a miss
    engine::AudioClipRef stadiumAmbience;  // crowd murmur, loops
    engine::AudioClipRef menuMusic;        // four bars of drums, bass, pads and a tune, loops
    engine::AudioClipRef hornLow;          // a long plastic-horn blare
    engine::AudioClipRef hornHigh;         // a two-tone air horn
    engine::AudioClipRef drums;            // a fan drum's "boom, boom, boom-ba-boom"
    engine::AudioClipRef postClang;        // the metal post ringing
    engine::AudioClipRef barPing;          // the crossbar's higher, shorter ring
    engine::AudioClipRef postBoom;         // the frame's low shudder under the clang
    engine::AudioClipRef groundBounce;     // a thud on grass
    engine::AudioClipRef netSwish;         // the net catching the ball
    engine::AudioClipRef netRipple;        // a heavier net taking it in the roof, its ropes creaking
    engine::AudioClipRef keeperHit;        // the ball on a body or a glove
    engine::AudioClipRef gloveParry;       // a glove's sharp slap with the foam's thud
    engine::AudioClipRef multiplierChime;  // three rising bell notes
    engine::AudioClipRef buttonClick;      // a tick of exactly 0.1 s: every button's click delay
    engine::AudioClipRef coins;            // "ka-ching" with a jingle
    engine::AudioClipRef equipBlip;        // a short rising blip

    struct Entry {
        engine::AudioClipRef clip;
        bool loops;
    };
    std::vector<Entry> All() const;
};

SoundBank BuildSoundBank(int sampleRate = SoundBank::kSampleRate);

}  // namespace scenes
