#pragma once
// Building blocks for procedural clips: a float sample buffer that can wrap (for loops),
// oscillators, filters, envelopes and a deterministic noise source. Everything here is
// seeded explicitly and never touches the shared game generator, so making sounds cannot
// shift the random sequence a tournament seed fixes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::synth {

inline constexpr float kTwoPi = 6.28318530717958647692f;

namespace detail {
inline constexpr int kSineTableSize = 4096;
// One period of a sine and its first sample again, filled before main() runs.
extern const std::array<float, kSineTableSize + 1> kSineTable;

// The polyBLEP correction around a wrap of a phase in [0, 1) that steps by dt.
inline float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}
}  // namespace detail

// sin(2π·cycles) from a table: much cheaper than std::sin per sample, and smooth enough for
// sound (the table's error is below 16-bit resolution).
inline float Sine(float cycles) {
    // floor() without SSE4.1 is a library call; the cast and a correction are much cheaper.
    int whole = static_cast<int>(cycles);
    if (cycles < static_cast<float>(whole)) --whole;
    const float x = (cycles - static_cast<float>(whole)) * static_cast<float>(detail::kSineTableSize);
    int i = static_cast<int>(x);
    if (i >= detail::kSineTableSize) i = detail::kSineTableSize - 1;
    const float frac = x - static_cast<float>(i);
    const float a = detail::kSineTable[static_cast<std::size_t>(i)];
    return a + (detail::kSineTable[static_cast<std::size_t>(i) + 1] - a) * frac;
}

// xorshift32: a small deterministic generator for noise and per-sound variation.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t NextUInt() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // White noise in [-1, 1].
    float White() { return static_cast<float>(NextUInt() >> 8) * (2.0f / 16777215.0f) - 1.0f; }
    float Uniform(float lo, float hi) { return lo + (hi - lo) * (White() * 0.5f + 0.5f); }

private:
    std::uint32_t state_;
};

// A phase accumulator in cycles; the oscillators read it.
struct Phase {
    float value = 0.0f;
    // Returns the phase before the step, then advances by freq / rate.
    // Frequencies stay below the sample rate, so one subtraction keeps the phase in [0, 1).
    float Step(float freq, float rate) {
        const float p = value;
        value += freq * (1.0f / rate);
        if (value >= 1.0f) value -= 1.0f;
        return p;
    }
};

// Band-limited sawtooth and square (polyBLEP), so high notes do not alias into hiss.
inline float Saw(Phase& phase, float freq, float rate) {
    const float dt = std::min(freq * (1.0f / rate), 0.5f);
    const float t = phase.Step(freq, rate);
    return 2.0f * t - 1.0f - detail::PolyBlep(t, dt);
}

inline float Square(Phase& phase, float freq, float rate) {
    const float dt = std::min(freq * (1.0f / rate), 0.5f);
    const float t = phase.Step(freq, rate);
    float t2 = t + 0.5f;
    if (t2 >= 1.0f) t2 -= 1.0f;
    return (t < 0.5f ? 1.0f : -1.0f) + detail::PolyBlep(t, dt) - detail::PolyBlep(t2, dt);
}

// A second-order filter (the usual biquad forms); Process one sample at a time.
class Biquad {
public:
    static Biquad LowPass(float rate, float cutoff, float q = 0.7071f);
    static Biquad HighPass(float rate, float cutoff, float q = 0.7071f);
    // Peak gain 1 at the centre.
    static Biquad BandPass(float rate, float centre, float q);
    // Re-tunes in place (for sweeps), keeping the state.
    void SetBandPass(float rate, float centre, float q);
    void SetLowPass(float rate, float cutoff, float q = 0.7071f);
    float Process(float x) {
        const float y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    void Set(double b0, double b1, double b2, double a0, double a1, double a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float z1_ = 0, z2_ = 0;
};

// Smoothly varying random values: knots every `spacing` seconds, joined by cosine steps.
// With `period` > 0 the knots repeat after that many seconds, for loops without a seam.
class Drift {
public:
    Drift(Noise& noise, float lo, float hi, float spacing, float length, float period = 0.0f);
    float At(float seconds) const {
        const float x = std::max(0.0f, seconds) / spacing_;
        const long k = static_cast<long>(x);
        const float f = x - static_cast<float>(k);
        const long n = static_cast<long>(knots_.size());
        const auto at = [&](long i) {
            return knots_[static_cast<std::size_t>(periodic_ ? i % n : std::min(i, n - 1))];
        };
        const float w = 0.5f - 0.5f * Sine(f * 0.5f + 0.25f);  // cosine step from 0 to 1
        const float a = at(k);
        return a + (at(k + 1) - a) * w;
    }

private:
    std::vector<float> knots_;
    float spacing_;
    bool periodic_;
};

// Attack / exponential-decay shapes, t in seconds from the note's start.
inline float ExpDecay(float t, float tau) {
    return t < 0.0f ? 0.0f : std::exp(-t / tau);
}
// Linear attack, flat hold, then a raised-cosine release over `release` seconds.
inline float Envelope(float t, float attack, float hold, float release) {
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    t -= attack;
    if (t < hold) return 1.0f;
    t -= hold;
    if (t >= release) return 0.0f;
    return 0.5f + 0.5f * Sine(t / release * 0.5f + 0.25f);
}

// A mono float buffer. A looping buffer wraps writes past its end to its start, so a note or
// a filter tail crossing the loop point continues at the beginning: the loop has no seam.
class SynthBuffer {
public:
    SynthBuffer(int sampleRate, float seconds, bool loop = false);
    // How many samples a buffer of that length holds (at least one).
    static long SampleCount(int sampleRate, float seconds) {
        return std::max(1L, std::lround(seconds * static_cast<float>(sampleRate)));
    }

    int Rate() const { return rate_; }
    float RateF() const { return static_cast<float>(rate_); }
    long Size() const { return static_cast<long>(data_.size()); }
    bool Loops() const { return loop_; }
    float Seconds() const { return static_cast<float>(data_.size()) / static_cast<float>(rate_); }
    long IndexOf(float seconds) const { return std::lround(seconds * static_cast<float>(rate_)); }
    std::vector<float>& Data() { return data_; }
    const std::vector<float>& Data() const { return data_; }

    void Add(long index, float value) {
        const long n = Size();
        if (loop_) {
            index %= n;
            if (index < 0) index += n;
        } else if (index < 0 || index >= n) {
            return;
        }
        data_[static_cast<std::size_t>(index)] += value;
    }

    // Adds fn(t) for t in [0, seconds) from `start` seconds on, t relative to the start.
    // fn is called for every sample in order (it may keep state), except past the end of a
    // one-shot.
    template <class Fn>
    void Render(float start, float seconds, Fn&& fn) {
        const long n = Size();
        long remaining = IndexOf(seconds);
        const float dt = 1.0f / RateF();
        long index = IndexOf(start);
        long i = 0;
        if (loop_) {
            index %= n;
            if (index < 0) index += n;
        } else if (index < 0) {
            for (; i < remaining && index < 0; ++i, ++index) (void)fn(static_cast<float>(i) * dt);
            remaining -= i;
        }
        // fn runs into a local block first: stores into the buffer could alias whatever fn
        // reads by reference, which would make the compiler reload it for every sample.
        constexpr long kBlock = 64;
        float block[kBlock];
        while (remaining > 0) {
            if (!loop_ && index >= n) return;
            const long m = std::min({kBlock, remaining, n - index});
            for (long j = 0; j < m; ++j) block[j] = fn(static_cast<float>(i + j) * dt);
            float* out = data_.data() + index;
            for (long j = 0; j < m; ++j) out[j] += block[j];
            i += m;
            remaining -= m;
            index += m;
            if (loop_ && index == n) index = 0;
        }
    }

    // Runs a per-sample process (a filter chain) over the buffer in place. On a loop it runs
    // a first pass to settle the filters' state, so the end flows into the beginning.
    template <class Fn>
    void Process(Fn&& fn) {
        if (loop_)
            for (float x : data_) (void)fn(x);
        for (float& x : data_) x = fn(x);
    }

    // Mixes another buffer in from `start` seconds (wrapping on a loop), scaled by gain.
    void Mix(const SynthBuffer& other, float start, float gain);
    float Peak() const;
    // Scales so the largest sample is `peak`; a silent buffer stays silent.
    void Normalize(float peak);
    // Short raised-cosine fades at both ends of a one-shot, so it starts and stops without a click.
    void FadeEdges(float inSeconds, float outSeconds);
    // 16-bit clip, rounded and clamped.
    AudioClipRef ToClip(std::string name) const;

private:
    int rate_;
    bool loop_;
    std::vector<float> data_;
};

}  // namespace engine::synth
