#pragma once
// A sound to play: mono 16-bit PCM at a sample rate. Clips are immutable once made and shared
// by every source that plays them; the sound device's copy is made on first play and
// released with the clip (or with the device, whichever goes first).
//
// A deferred clip knows its length at once and makes its samples the first time they are
// read (on the first play on a sound device): a headless run, which plays into no device,
// never synthesises them.
#include <cstdint>
#include <functional>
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
    // A clip of `sampleCount` samples made by `make` when first read. Samples the recipe makes
    // beyond the count are cut and missing ones are silence, with a log line, so the length
    // every timer has used stays true.
    static AudioClipRef CreateDeferred(std::string name, int sampleRate, int sampleCount,
                                       std::function<std::vector<std::int16_t>()> make);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name_; }
    int Frequency() const { return sampleRate_; }
    int SampleCount() const { return sampleCount_; }
    // Length in seconds at pitch 1.
    float Length() const { return static_cast<float>(sampleCount_) / static_cast<float>(sampleRate_); }
    const std::vector<std::int16_t>& Samples() const;
    bool Made() const { return !make_; }

private:
    friend class AudioSystem;
    AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples)
        : name_(std::move(name)), sampleRate_(sampleRate), sampleCount_(static_cast<int>(samples.size())),
          samples_(std::move(samples)) {}

    std::string name_;
    int sampleRate_;
    int sampleCount_;
    // Made on first read; the clip is otherwise immutable.
    mutable std::vector<std::int16_t> samples_;
    mutable std::function<std::vector<std::int16_t>()> make_;
    // The device buffer holding these samples, valid only for the device session it was made in.
    mutable unsigned buffer_ = 0;
    mutable std::uint64_t bufferSession_ = 0;
};

}  // namespace engine
