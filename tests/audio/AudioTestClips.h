#pragma once
// Small clips for the audio tests: a plain tone of a given length, cheap to make.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace audiotest {

inline engine::AudioClipRef Tone(const std::string& name, float seconds, int rate = 8000, float hz = 440.0f) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(std::lround(seconds * static_cast<float>(rate))));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(12000.0 * std::sin(6.283185307179586 * hz * static_cast<double>(i) / rate));
    return engine::AudioClip::Create(name, rate, std::move(s));
}

}  // namespace audiotest
