#pragma once
// Reading and writing .wav files for the audio tests: the device's wave-file output is read
// back as mono floats, and clips can be written out to be listened to.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace audiotest {

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> mono;  // channels averaged, in [-1, 1]
};

// Reads 16-bit PCM or 32-bit float files, plain or extensible. False with `error` set otherwise.
bool ReadWav(const std::string& path, WavData& out, std::string& error);
bool WriteWav(const std::string& path, const engine::AudioClip& clip);

// Root mean square of samples [first, last).
float Rms(const std::vector<float>& s, std::size_t first, std::size_t last);
float PeakAbs(const std::vector<float>& s, std::size_t first, std::size_t last);

}  // namespace audiotest
