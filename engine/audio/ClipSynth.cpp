/*
 * Computes the filter coefficients, random knots and whole-buffer passes behind procedural clips.
 * Sound is built up in floats, where sums may exceed 1 without harm, and ToClip is the step that
 * limits it to 16 bits. Level changes such as Normalize therefore belong before it.
 */
#include "engine/audio/ClipSynth.h"

#include <algorithm>

namespace engine::synth {

namespace detail {

// The extra last entry lets Sine interpolate from entry 4095 to its neighbour without a wrap test.
const std::array<float, kSineTableSize + 1> kSineTable = [] {
    std::array<float, kSineTableSize + 1> t{};
    for (int i = 0; i <= kSineTableSize; ++i)
        t[static_cast<std::size_t>(i)] =
            static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kSineTableSize));
    return t;
}();

}  // namespace detail

// --- Biquad ------------------------------------------------------------------------------

void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
    // Dividing by a0 here spares Process a division per sample. The delay values z1_ and z2_ are
    // left alone, which lets a sweep re-tune without a jump in state.
    b0_ = static_cast<float>(b0 / a0);
    b1_ = static_cast<float>(b1 / a0);
    b2_ = static_cast<float>(b2 / a0);
    a1_ = static_cast<float>(a1 / a0);
    a2_ = static_cast<float>(a2 / a0);
}

static void Omega(float rate, float freq, float q, double& cosw, double& alpha) {
    // Keeps the frequency between 1 Hz and just under half the rate: at 44100, a cutoff of 30000
    // becomes 21609. The floor on q below avoids dividing by zero.
    const double nyquistSafe = std::min<double>(freq, rate * 0.49);
    const double w = 2.0 * 3.14159265358979323846 * std::max(1.0, nyquistSafe) / rate;
    cosw = std::cos(w);
    alpha = std::sin(w) / (2.0 * std::max(0.05f, q));
}

Biquad Biquad::LowPass(float rate, float cutoff, float q) {
    Biquad b;
    b.SetLowPass(rate, cutoff, q);
    return b;
}

void Biquad::SetLowPass(float rate, float cutoff, float q) {
    double c, a;
    Omega(rate, cutoff, q, c, a);
    // The numerator and denominator coefficients both sum to 2(1 - c), so a constant signal passes
    // at gain 1.
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}

Biquad Biquad::HighPass(float rate, float cutoff, float q) {
    Biquad b;
    double c, a;
    Omega(rate, cutoff, q, c, a);
    // The numerator sums to zero, which removes any constant offset.
    b.Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
    return b;
}

Biquad Biquad::BandPass(float rate, float centre, float q) {
    Biquad b;
    b.SetBandPass(rate, centre, q);
    return b;
}

void Biquad::SetBandPass(float rate, float centre, float q) {
    double c, a;
    Omega(rate, centre, q, c, a);
    Set(a, 0, -a, 1 + a, -2 * c, 1 - a);
}

// --- Drift -------------------------------------------------------------------------------

Drift::Drift(Noise& noise, float lo, float hi, float spacing, float length, float period)
    : spacing_(std::max(spacing, 1e-3f)), periodic_(period > 0.0f) {
    const float span = periodic_ ? period : length;
    // A length of 1 s at spacing 0.3 gets 4 + 2 knots, so interpolation has a next knot at the
    // end. A period of 1 s gets 4 knots, and the spacing shrinks to 0.25.
    const int count = std::max(2, static_cast<int>(std::ceil(span / spacing_)) + (periodic_ ? 0 : 2));
    if (periodic_) spacing_ = period / static_cast<float>(count);  // a whole number of knots per period
    knots_.resize(static_cast<std::size_t>(count));
    for (float& k : knots_) k = noise.Uniform(lo, hi);
}

// --- SynthBuffer -------------------------------------------------------------------------

SynthBuffer::SynthBuffer(int sampleRate, float seconds, bool loop)
    : rate_(sampleRate),
      loop_(loop),
      data_(static_cast<std::size_t>(SampleCount(sampleRate, seconds)), 0.0f) {}

void SynthBuffer::Mix(const SynthBuffer& other, float start, float gain) {
    const long first = IndexOf(start);
    // Samples are copied one for one without resampling, so both buffers should share a rate. Add
    // wraps or drops those outside the buffer.
    for (long i = 0; i < other.Size(); ++i) Add(first + i, other.data_[static_cast<std::size_t>(i)] * gain);
}

float SynthBuffer::Peak() const {
    float peak = 0.0f;
    for (float x : data_) peak = std::max(peak, std::fabs(x));
    return peak;
}

void SynthBuffer::Normalize(float peak) {
    const float p = Peak();
    if (p <= 0.0f) return;
    const float g = peak / p;
    for (float& x : data_) x *= g;
}

void SynthBuffer::FadeEdges(float inSeconds, float outSeconds) {
    const long n = Size();
    const long in = std::min(n, IndexOf(inSeconds));
    const long out = std::min(n, IndexOf(outSeconds));
    for (long i = 0; i < in; ++i) {
        // With a fade of 4 samples the weights are 0, 0.146, 0.5 and 0.854.
        const float w = 0.5f - 0.5f * Sine(static_cast<float>(i) / static_cast<float>(in) * 0.5f + 0.25f);
        data_[static_cast<std::size_t>(i)] *= w;
    }
    for (long i = 0; i < out; ++i) {
        const float w = 0.5f - 0.5f * Sine(static_cast<float>(i) / static_cast<float>(out) * 0.5f + 0.25f);
        data_[static_cast<std::size_t>(n - 1 - i)] *= w;
    }
}

AudioClipRef SynthBuffer::ToClip(std::string name) const {
    std::vector<std::int16_t> pcm(data_.size());
    for (std::size_t i = 0; i < data_.size(); ++i) {
        const float v = std::clamp(data_[i], -1.0f, 1.0f) * 32767.0f;
        // The cast truncates toward zero, so half a step is added away from zero first: 0.5 gives
        // 16383.5 and ends as 16384.
        pcm[i] = static_cast<std::int16_t>(v + (v >= 0.0f ? 0.5f : -0.5f));  // rounded to nearest
    }
    return AudioClip::Create(std::move(name), rate_, std::move(pcm));
}

}  // namespace engine::synth
