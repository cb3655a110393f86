/*
 * Builds clips in two ways, from samples in hand or from a recipe, and hands both out as shared
 * pointers to const. A stored recipe runs inside Samples(), which the audio system calls when it
 * fills a device buffer. The destructor gives that buffer back through the current audio system.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <utility>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace engine {

AudioClipRef AudioClip::Create(std::string name, int sampleRate, std::vector<std::int16_t> samples) {
    FAIL_IF_V(sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate, nullptr, Error,
              "Audio clip '" + name + "' has a sample rate of " + std::to_string(sampleRate) + " Hz, outside " +
                  std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + "; not made");
    return AudioClipRef(new AudioClip(std::move(name), sampleRate, std::move(samples)));
}

AudioClipRef AudioClip::CreateDeferred(std::string name, int sampleRate, int sampleCount,
                                       std::function<std::vector<std::int16_t>()> make) {
    FAIL_IF_V(sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate, nullptr, Error,
              "Audio clip '" + name + "' has a sample rate of " + std::to_string(sampleRate) + " Hz, outside " +
                  std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + "; not made");
    auto* clip = new AudioClip(std::move(name), sampleRate, {});
    // The constructor counted the empty vector, so the promised length is set here; a negative
    // count becomes 0.
    clip->sampleCount_ = std::max(0, sampleCount);
    clip->make_ = std::move(make);
    return AudioClipRef(clip);
}

const std::vector<std::int16_t>& AudioClip::Samples() const {
    if (!make_) return samples_;
    // The recipe is moved out before it runs, so later reads return the stored samples.
    const auto make = std::exchange(make_, nullptr);
    samples_ = make();
    // With a count of 100, a recipe that makes 90 gets ten zeros appended; one that makes 120
    // loses its last 20.
    if (static_cast<int>(samples_.size()) != sampleCount_) {
        Log::Error("Audio clip '" + name_ + "': its recipe made " + std::to_string(samples_.size()) + " samples, not " +
                   std::to_string(sampleCount_) + "; cut or filled with silence to that length");
        samples_.resize(static_cast<std::size_t>(sampleCount_), 0);
    }
    return samples_;
}

AudioClip::~AudioClip() {
    // Closing the device zeroes this id, so a clip that outlives the device has nothing to
    // release.
    if (buffer_ == 0) return;
    if (AudioSystem* system = AudioSystem::Current()) system->ReleaseBuffer(*this);
}

}  // namespace engine
