#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace engine {

AudioClipRef AudioClip::Create(std::string name, int sampleRate, std::vector<std::int16_t> samples) {
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
        Log::Error("Audio clip '" + name + "' has a sample rate of " + std::to_string(sampleRate) + " Hz, outside " +
                   std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + "; not made");
        return nullptr;
    }
    return AudioClipRef(new AudioClip(std::move(name), sampleRate, std::move(samples)));
}

AudioClip::~AudioClip() {
    if (buffer_ == 0) return;
    if (AudioSystem* system = AudioSystem::Current()) system->ReleaseBuffer(*this);
}

}  // namespace engine
