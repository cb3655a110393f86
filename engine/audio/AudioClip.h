#pragma once
// A sound to play: mono 16-bit PCM at a sample rate. Clips are immutable once made and shared
// by every source that plays them; the sound device's copy is made on first play and
// released with the clip (or with the device, whichever goes first).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    static constexpr int kMinSampleRate = 4000;
    static constexpr int kMaxSampleRate = 192000;

    // Null, with a log line, for a sample rate outside [kMinSampleRate, kMaxSampleRate].
    static AudioClipRef Create(std::string name, int sampleRate, std::vector<std::int16_t> samples);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name_; }
    int Frequency() const { return sampleRate_; }
    int SampleCount() const { return static_cast<int>(samples_.size()); }
    // Length in seconds at pitch 1.
    float Length() const { return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_); }
    const std::vector<std::int16_t>& Samples() const { return samples_; }

private:
    friend class AudioSystem;
    AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples)
        : name_(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)) {}

    std::string name_;
    int sampleRate_;
    std::vector<std::int16_t> samples_;
    // The device buffer holding these samples, valid only for the device session it was made in.
    mutable unsigned buffer_ = 0;
    mutable std::uint64_t bufferSession_ = 0;
};

}  // namespace engine
