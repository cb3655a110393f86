#pragma once
// A component that plays one clip at a time: volume, pitch, loop, play from the beginning,
// stop. Without a sound device (headless runs, no device found) it keeps the same state on a
// clock of its own, so game code sees a clip "playing" for its length at its pitch either way.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

// The two volumes a player sets: music (the menu's tune, the stadium's bed) and every other
// sound. A source plays at its own volume times its mix's.
enum class AudioMix { Effects, Music };

class AudioSource : public Component {
public:
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 8.0f;

    AudioSource() = default;
    ~AudioSource() override;

    void OnDisable() override;
    void OnDestroy() override;

    // Changing the clip stops the source; setting the clip it already has changes nothing.
    void SetClip(AudioClipRef clip);
    const AudioClipRef& Clip() const { return clip_; }
    // Clamped to [0, 1]; a non-finite value is refused with a log line.
    void SetVolume(float volume);
    float Volume() const { return volume_; }
    void SetMix(AudioMix mix);
    AudioMix Mix() const { return mix_; }
    // What the device plays it at: its volume times its mix's.
    float EffectiveVolume() const;

    // The volume of a mix for every source of the process, 1 at start; clamped to [0, 1], a
    // non-finite value refused with a log line. Sources that play take it at once.
    static void SetMixVolume(AudioMix mix, float volume);
    static float MixVolume(AudioMix mix);
    // Clamped to [kMinPitch, kMaxPitch]: the device cannot play backwards or stand still.
    void SetPitch(float pitch);
    float Pitch() const { return pitch_; }
    void SetLoop(bool loop);
    bool Loop() const { return loop_; }
    // A spatial source sits at its object and is heard from the listener (the main camera);
    // otherwise it plays at the listener, the same wherever its object is.
    void SetSpatial(bool spatial);
    bool Spatial() const { return spatial_; }

    // Starts the clip from its beginning, also when it is already playing. Without a clip
    // nothing plays.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds into the clip (at pitch 1) of the playing clip; 0 when stopped.
    float PlaybackTime() const;

    const OperationTable& Operations() const override;

private:
    friend class AudioSystem;
    // The silent clock: clip position at `markTime_` (real seconds) while playing.
    double VirtualPosition() const;
    void FoldVirtualClock();
    bool EnsureDeviceSource();
    void PushAllToDevice();
    void DropDeviceSource();  // the device goes away; the silent clock carries on
    void PushVolume();

    AudioClipRef clip_;
    float volume_ = 1.0f;
    AudioMix mix_ = AudioMix::Effects;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool spatial_ = false;

    bool playing_ = false;
    double markTime_ = 0.0;
    double markPosition_ = 0.0;

    unsigned source_ = 0;  // device source, 0 when none
};

}  // namespace engine
