/*
 * Keeps the state of one playing clip and mirrors it to an OpenAL source while it has one. Setters
 * store a value and send it on only if source_ is non-zero; Play creates the device source on
 * demand and pushes what was set before. Alongside runs a silent clock, a marked position plus the
 * real time since, scaled by pitch. IsPlaying and PlaybackTime ask the device when there is a
 * source and otherwise use that clock.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "al.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"

namespace engine {

AudioSource::~AudioSource() {
    // After OnDestroy has released the source, source_ is 0 and this does nothing.
    if (source_ != 0)
        if (AudioSystem* system = AudioSystem::Current()) system->DestroySource(*this);
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    if (source_ != 0)
        if (AudioSystem* system = AudioSystem::Current()) system->DestroySource(*this);
}

void AudioSource::SetClip(AudioClipRef clip) {
    if (clip == clip_) return;
    // OpenAL refuses a new buffer on a playing source, so the stop comes first.
    Stop();
    clip_ = std::move(clip);
    if (source_ != 0) {
        AudioSystem* system = AudioSystem::Current();
        // A deferred clip may make its samples here, since BufferFor reads them; buffer 0 detaches
        // the old clip.
        const unsigned buffer = clip_ && system ? system->BufferFor(*clip_) : 0u;
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
        if (system) system->CheckError("setting a source's clip");
    }
}

void AudioSource::SetVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::Error("Audio source '" + GetGameObject().name + "' refused volume " + std::to_string(volume));
        return;
    }
    volume_ = Mathf::Clamp01(volume);
    PushVolume();
}

namespace {

float& MixSlot(AudioMix mix) {
    static float volumes[2] = {1.0f, 1.0f};
    return volumes[mix == AudioMix::Music ? 1 : 0];
}

}  // namespace

void AudioSource::SetMix(AudioMix mix) {
    mix_ = mix;
    PushVolume();
}

float AudioSource::EffectiveVolume() const {
    // A volume of 0.5 in a mix at 0.4 gives a gain of 0.2.
    return volume_ * MixVolume(mix_);
}

void AudioSource::SetMixVolume(AudioMix mix, float volume) {
    if (!std::isfinite(volume)) {
        Log::Error("Audio: refused mix volume " + std::to_string(volume));
        return;
    }
    // Stored before the push, because each source reads the mix volume back while pushing.
    MixSlot(mix) = Mathf::Clamp01(volume);
    if (AudioSystem* system = AudioSystem::Current()) system->PushVolumes();
}

float AudioSource::MixVolume(AudioMix mix) {
    return MixSlot(mix);
}

void AudioSource::PushVolume() {
    if (source_ != 0) alSourcef(source_, AL_GAIN, EffectiveVolume());
}

void AudioSource::SetPitch(float pitch) {
    if (!std::isfinite(pitch)) {
        Log::Error("Audio source '" + GetGameObject().name + "' refused pitch " + std::to_string(pitch));
        return;
    }
    // Banks the time played at the old pitch first. After 2 s at pitch 1, a change to pitch 2 puts
    // the clock at 4 s one second later; unfolded, it would say 6.
    FoldVirtualClock();
    pitch_ = Mathf::Clamp(pitch, kMinPitch, kMaxPitch);
    if (source_ != 0) alSourcef(source_, AL_PITCH, pitch_);
}

void AudioSource::SetLoop(bool loop) {
    if (loop_ && !loop && playing_) {
        // Unrolled position, so a loop that is let go finishes the pass it is in.
        FoldVirtualClock();
        // A 3 s loop that has run 7.5 s is 1.5 s into its pass, so 1.5 s remain. Left at 7.5, the
        // silent clock would count it as finished at once.
        if (clip_ && clip_->Length() > 0.0f)
            markPosition_ = std::fmod(markPosition_, static_cast<double>(clip_->Length()));
    }
    loop_ = loop;
    if (source_ != 0) alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetSpatial(bool spatial) {
    spatial_ = spatial;
    if (source_ != 0)
        if (AudioSystem* system = AudioSystem::Current()) system->PlaceSource(*this);
}

void AudioSource::Play() {
    if (!clip_) {
        Stop();
        return;
    }
    playing_ = true;
    // The clock is marked even when a device plays the clip, so it can carry on if the device
    // source is dropped.
    markTime_ = Time::RealtimeExact();
    markPosition_ = 0.0;
    if (EnsureDeviceSource()) {
        alSourceStop(source_);
        alSourceRewind(source_);
        alSourcePlay(source_);
        if (AudioSystem* system = AudioSystem::Current()) system->CheckError("starting a source");
    }
}

void AudioSource::Stop() {
    playing_ = false;
    markPosition_ = 0.0;
    if (source_ != 0) alSourceStop(source_);
}

bool AudioSource::IsPlaying() const {
    // playing_ stays true when a clip runs out by itself; the device state or the clock below
    // tells that it has ended.
    if (!playing_ || !clip_) return false;
    if (source_ != 0 && clip_->SampleCount() > 0) {
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    const double length = clip_->Length();
    if (length <= 0.0) return false;
    return loop_ || VirtualPosition() < length;
}

float AudioSource::PlaybackTime() const {
    if (!IsPlaying()) return 0.0f;
    if (source_ != 0 && clip_->SampleCount() > 0) {
        ALfloat seconds = 0.0f;
        alGetSourcef(source_, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    const double length = clip_->Length();
    const double pos = VirtualPosition();
    return static_cast<float>(loop_ ? std::fmod(pos, length) : pos);
}

double AudioSource::VirtualPosition() const {
    if (!playing_) return 0.0;
    // At pitch 0.5, four real seconds move the position by two.
    return markPosition_ + (Time::RealtimeExact() - markTime_) * static_cast<double>(pitch_);
}

void AudioSource::FoldVirtualClock() {
    if (!playing_) return;
    // The position is taken before the time mark moves; the other way round, the time since the
    // last mark would be lost.
    markPosition_ = VirtualPosition();
    markTime_ = Time::RealtimeExact();
}

bool AudioSource::EnsureDeviceSource() {
    if (source_ != 0) return true;
    AudioSystem* system = AudioSystem::Current();
    if (!system || !system->HasDevice()) return false;
    source_ = system->CreateSource(*this);
    // On failure the source stays on the silent clock, and the next Play tries again.
    if (source_ == 0) return false;
    // A new device source has OpenAL's defaults, as earlier setters found no source to send to.
    PushAllToDevice();
    return true;
}

void AudioSource::PushAllToDevice() {
    AudioSystem* system = AudioSystem::Current();
    if (source_ == 0 || !system) return;
    const unsigned buffer = clip_ ? system->BufferFor(*clip_) : 0u;
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source_, AL_GAIN, EffectiveVolume());
    alSourcef(source_, AL_PITCH, pitch_);
    alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    system->PlaceSource(*this);
    system->CheckError("setting up a source");
}

void AudioSource::DropDeviceSource() {
    // Only forgets the id, which the audio system deletes itself; playing_ and the marks stay.
    source_ = 0;
}

const OperationTable& AudioSource::Operations() const {
    static const OperationTable table =
        OperationTable::For<AudioSource>().Add("Play", &AudioSource::Play).Add("Stop", &AudioSource::Stop);
    return table;
}

}  // namespace engine
