#include "scenes/SoundBank.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/ClipSynth.h"

namespace scenes {

using namespace engine::synth;
using engine::AudioClipRef;

namespace {

// Fades at the ends of every one-shot: long enough to hide the cut, short enough to keep
// the attack.
constexpr float kFadeIn = 0.002f;
constexpr float kFadeOut = 0.02f;
constexpr float kPeak = 0.89f;  // about -1 dBFS

float Midi(int note) {
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

AudioClipRef Finish(SynthBuffer& b, const char* name, float peak = kPeak) {
    if (!b.Loops()) b.FadeEdges(kFadeIn, kFadeOut);
    b.Normalize(peak);
    return b.ToClip(name);
}

// --- building blocks shared by several sounds ---------------------------------------------

// A referee's pea whistle: a bright tone near 3 kHz, warbled by the pea rattling in its
// chamber, over a little breath noise.
void WhistleBlast(SynthBuffer& b, Noise& n, float start, float length, float pitch) {
    const float rate = b.RateF();
    const float trill = n.Uniform(26.0f, 34.0f);
    Phase tone, overtone;
    Biquad breath = Biquad::BandPass(rate, pitch, 5.0f);
    b.Render(start, length, [&](float t) {
        const float env = Envelope(t, 0.015f, length - 0.075f, 0.06f);
        const float rattle = 0.5f + 0.5f * Sine(t * trill);
        const float f = pitch * (0.96f + 0.04f * (1.0f - ExpDecay(t, 0.04f))) + 110.0f * (rattle - 0.5f);
        const float s = Sine(tone.Step(f, rate)) + 0.15f * Sine(overtone.Step(2.0f * f, rate));
        return env * ((0.65f + 0.35f * rattle) * s * 0.8f + 0.35f * breath.Process(n.White()));
    });
}

// A falling-pitch sine thump, the body of every kick, bounce and drum. The decays step by a
// constant factor per sample: the same curve as exp(), without calling it for every sample.
void Thump(SynthBuffer& b, float start, float length, float lowHz, float sweepHz, float sweepTau, float decayTau,
           float gain) {
    const float rate = b.RateF();
    const float sweepStep = std::exp(-1.0f / (rate * sweepTau));
    const float decayStep = std::exp(-1.0f / (rate * decayTau));
    float sweep = sweepHz, amp = gain;
    Phase p;
    b.Render(start, length, [&](float) {
        const float s = amp * Sine(p.Step(lowHz + sweep, rate));
        sweep *= sweepStep;
        amp *= decayStep;
        return s;
    });
}

// A filtered noise burst with an exponential decay.
template <class Filter>
void Burst(SynthBuffer& b, Noise& n, float start, float length, Filter filter, float decayTau, float gain) {
    const float decayStep = std::exp(-1.0f / (b.RateF() * decayTau));
    float amp = gain;
    b.Render(start, length, [&](float) {
        const float s = amp * filter.Process(n.White());
        amp *= decayStep;
        return s;
    });
}

// A struck resonance: a sine with an exponential decay.
void Mode(SynthBuffer& b, float start, float length, float hz, float decayTau, float gain) {
    const float rate = b.RateF();
    const float decayStep = std::exp(-1.0f / (rate * decayTau));
    float amp = gain;
    Phase p;
    b.Render(start, length, [&](float) {
        const float s = amp * Sine(p.Step(hz, rate));
        amp *= decayStep;
        return s;
    });
}

// Many voices of a crowd: buzzy tones gliding by `glide` (a fraction of their pitch) over
// their length, then shaped by two vowel formants. On a looping buffer the voices may
// start anywhere and wrap.
struct Crowd {
    int voices;
    float lowHz, highHz;
    float firstStart, lastStart;
    float minLength, maxLength;
    float glide;               // +0.1 rises by a tenth over the voice, -0.25 falls by a quarter
    float formant1, formant2;  // the vowel: "ah" about 800 / 1250 Hz, "oh" about 450 / 800 Hz
};

void AddCrowd(SynthBuffer& b, Noise& n, const Crowd& c, float gain) {
    const float rate = b.RateF();
    SynthBuffer v(b.Rate(), b.Seconds(), b.Loops());
    for (int i = 0; i < c.voices; ++i) {
        const float f0 = n.Uniform(c.lowHz, c.highHz);
        const float start = n.Uniform(c.firstStart, c.lastStart);
        const float length = n.Uniform(c.minLength, c.maxLength);
        const float vibRate = n.Uniform(4.5f, 6.5f);
        const float vibPhase = n.Uniform(0.0f, 1.0f);
        const float level = n.Uniform(0.5f, 1.0f);
        const float attack = std::min(0.12f, length * 0.2f);
        const float release = std::min(0.4f, length * 0.35f);
        const float hold = length - attack - release;
        // Pitch and loudness move slowly: they are worked out every kControl samples, the
        // loudness ramped in between so it cannot step audibly.
        constexpr int kControl = 16;
        const float controlSpan = static_cast<float>(kControl) / rate;
        int untilControl = 0;
        float f = f0, env = 0.0f, envStep = 0.0f;
        Phase p;
        v.Render(start, length, [&](float t) {
            if (untilControl-- == 0) {
                untilControl = kControl - 1;
                f = f0 * (1.0f + c.glide * t / length) * (1.0f + 0.015f * Sine(t * vibRate + vibPhase));
                env = level * Envelope(t, attack, hold, release);
                envStep = (level * Envelope(t + controlSpan, attack, hold, release) - env) / kControl;
            }
            const float s = env * Saw(p, f, rate);
            env += envStep;
            return s;
        });
    }
    Biquad f1 = Biquad::BandPass(rate, c.formant1, 2.5f);
    Biquad f2 = Biquad::BandPass(rate, c.formant2, 3.5f);
    v.Process([&](float x) { return f1.Process(x) + 0.6f * f2.Process(x); });
    b.Mix(v, 0.0f, gain);
}

// A brass-like note: two detuned saws, darkened.
void BrassNote(SynthBuffer& b, float start, float length, float hz, float gain) {
    const float rate = b.RateF();
    Phase p1, p2;
    Biquad lp = Biquad::LowPass(rate, std::min(3200.0f, hz * 6.0f), 0.9f);
    b.Render(start, length + 0.12f, [&](float t) {
        const float vib = 1.0f + 0.004f * Sine(t * 5.5f) * std::min(1.0f, t * 3.0f);
        const float s = Saw(p1, hz * 1.003f * vib, rate) + Saw(p2, hz * 0.997f * vib, rate);
        return gain * Envelope(t, 0.025f, length - 0.025f, 0.12f) * lp.Process(0.5f * s);
    });
}

// --- the sounds --------------------------------------------------------------------------

AudioClipRef MakeStartWhistle(int rate) {
    SynthBuffer b(rate, 0.95f);
    Noise n(0x51A27001u);
    WhistleBlast(b, n, 0.01f, 0.9f, 2950.0f);
    return Finish(b, "StartWhistle");
}

AudioClipRef MakeEndWhistle(int rate) {
    SynthBuffer b(rate, 1.45f);
    Noise n(0xE4D00002u);
    WhistleBlast(b, n, 0.01f, 0.22f, 2950.0f);
    WhistleBlast(b, n, 0.35f, 0.22f, 2950.0f);
    WhistleBlast(b, n, 0.69f, 0.74f, 2950.0f);
    return Finish(b, "EndWhistle");
}

AudioClipRef MakeFootKick(int rate) {
    SynthBuffer b(rate, 0.25f);
    Noise n(0xF0070003u);
    Thump(b, 0.0f, 0.25f, 55.0f, 125.0f, 0.02f, 0.045f, 0.9f);
    Burst(b, n, 0.0f, 0.06f, Biquad::LowPass(b.RateF(), 2500.0f), 0.006f, 0.7f);
    return Finish(b, "FootKick");
}

AudioClipRef MakeBallStrike(int rate) {
    SynthBuffer b(rate, 0.35f);
    Noise n(0xBA110004u);
    // The inflated shell rings at a few modes; the air inside gives the low body.
    Mode(b, 0.0f, 0.3f, 480.0f, 0.03f, 1.0f);
    Mode(b, 0.0f, 0.2f, 1130.0f, 0.018f, 0.5f);
    Mode(b, 0.0f, 0.12f, 1870.0f, 0.01f, 0.25f);
    Thump(b, 0.0f, 0.3f, 140.0f, 60.0f, 0.01f, 0.04f, 0.45f);
    Burst(b, n, 0.0f, 0.3f, Biquad::BandPass(b.RateF(), 900.0f, 1.0f), 0.05f, 0.35f);
    return Finish(b, "BallStrike");
}

AudioClipRef MakeCrowdCheer(int rate) {
    SynthBuffer b(rate, 3.2f);
    Noise n(0xC4EE0005u);
    const float r = b.RateF();
    Biquad band = Biquad::BandPass(r, 1000.0f, 0.6f);
    Biquad lp = Biquad::LowPass(r, 3500.0f);
    Drift surge(n, 0.75f, 1.0f, 0.12f, 3.2f);
    b.Render(0.0f, 3.2f, [&](float t) {
        const float rise = std::min(1.0f, t / 0.35f);
        const float env = rise * rise * (t < 1.6f ? 1.0f : ExpDecay(t - 1.6f, 0.55f));
        return env * surge.At(t) * lp.Process(band.Process(n.White()));
    });
    AddCrowd(b, n, {10, 170.0f, 380.0f, 0.0f, 0.3f, 1.2f, 2.6f, 0.1f, 800.0f, 1250.0f}, 0.35f);
    return Finish(b, "CrowdCheer");
}

AudioClipRef MakeGoalFanfare(int rate) {
    SynthBuffer b(rate, 1.6f);
    Noise n(0xFA4F0006u);
    const float step = 0.13f;
    BrassNote(b, 0.0f * step, 0.11f, Midi(67), 0.5f);                                  // G4
    BrassNote(b, 1.0f * step, 0.11f, Midi(72), 0.5f);                                  // C5
    BrassNote(b, 2.0f * step, 0.11f, Midi(76), 0.5f);                                  // E5
    for (int note : {72, 76, 79}) BrassNote(b, 3.0f * step, 0.95f, Midi(note), 0.4f);  // C major, held
    Burst(b, n, 3.0f * step, 1.6f - 3.0f * step, Biquad::HighPass(b.RateF(), 4500.0f), 0.45f, 0.3f);
    return Finish(b, "GoalFanfare");
}

AudioClipRef MakeCrowdGroan(int rate) {
    SynthBuffer b(rate, 2.4f);
    Noise n(0x64040007u);
    const float r = b.RateF();
    Biquad band = Biquad::BandPass(r, 600.0f, 0.7f);
    Biquad lp = Biquad::LowPass(r, 2000.0f);
    b.Render(0.0f, 2.4f, [&](float t) {
        const float rise = std::min(1.0f, t / 0.25f);
        const float env = rise * (t < 0.75f ? 1.0f : ExpDecay(t - 0.75f, 0.5f));
        return 0.7f * env * lp.Process(band.Process(n.White()));
    });
    AddCrowd(b, n, {9, 130.0f, 260.0f, 0.0f, 0.15f, 1.3f, 2.2f, -0.25f, 450.0f, 800.0f}, 0.5f);
    return Finish(b, "CrowdGroan");
}

AudioClipRef MakeStadiumAmbience(int rate) {
    constexpr float kLength = 8.0f;
    SynthBuffer b(rate, kLength, true);
    Noise n(0xA3B10008u);
    const float r = b.RateF();
    // Murmur and rumble from the same noise, filtered as a loop so the end meets the start.
    b.Render(0.0f, kLength, [&](float) { return n.White(); });
    Biquad band = Biquad::BandPass(r, 700.0f, 0.5f);
    Biquad top = Biquad::LowPass(r, 2500.0f);
    Biquad rumble = Biquad::LowPass(r, 200.0f);
    b.Process([&](float x) { return top.Process(band.Process(x)) + 0.6f * rumble.Process(x); });
    Drift swell(n, 0.65f, 1.0f, 0.45f, kLength, kLength);
    for (long i = 0; i < b.Size(); ++i) b.Data()[static_cast<std::size_t>(i)] *= swell.At(static_cast<float>(i) / r);
    AddCrowd(b, n, {16, 150.0f, 350.0f, 0.0f, kLength, 0.4f, 1.2f, 0.05f, 700.0f, 1150.0f}, 0.18f);
    return Finish(b, "StadiumAmbience", 0.8f);
}

AudioClipRef MakeMenuMusic(int rate) {
    constexpr float kBeat = 0.5f;  // 120 beats a minute, four bars of four
    constexpr int kBeats = 16;
    SynthBuffer b(rate, kBeat * kBeats, true);
    Noise n(0x3E4A0009u);
    const float r = b.RateF();

    // Drums: four on the floor, a snare on two and four, offbeat hats.
    for (int beat = 0; beat < kBeats; ++beat) {
        const float t = static_cast<float>(beat) * kBeat;
        Thump(b, t, 0.35f, 45.0f, 90.0f, 0.03f, 0.12f, 0.9f);
        if (beat % 2 == 1) {
            Burst(b, n, t, 0.25f, Biquad::BandPass(r, 1800.0f, 0.8f), 0.07f, 0.55f);
            Mode(b, t, 0.2f, 190.0f, 0.05f, 0.3f);
        }
        Burst(b, n, t + kBeat * 0.5f, 0.08f, Biquad::HighPass(r, 7000.0f), 0.02f, 0.25f);
    }

    // C, A minor, F, G: roots for the bass, triads for the pads.
    const int roots[4] = {48, 45, 41, 43};
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        const float barStart = static_cast<float>(bar * 4) * kBeat;
        for (int eighth = 0; eighth < 8; ++eighth) {
            const float hz = Midi(roots[bar] + (eighth % 4 == 2 ? 12 : 0));
            Phase p;
            Biquad lp = Biquad::LowPass(r, 600.0f, 1.0f);
            b.Render(barStart + static_cast<float>(eighth) * kBeat * 0.5f, 0.24f,
                     [&](float t) { return 0.35f * Envelope(t, 0.005f, 0.14f, 0.09f) * lp.Process(Saw(p, hz, r)); });
        }
        // The three pad voices sit a few cents apart, which thickens them like a chorus.
        const float detune[3] = {1.004f, 0.997f, 1.0f};
        for (int v = 0; v < 3; ++v) {
            Phase p;
            const float hz = Midi(chords[bar][v]) * detune[v];
            Biquad lp = Biquad::LowPass(r, 1500.0f);
            b.Render(barStart, 4.0f * kBeat + 0.3f, [&](float t) {
                return 0.12f * Envelope(t, 0.15f, 4.0f * kBeat - 0.15f, 0.3f) * lp.Process(Saw(p, hz, r));
            });
        }
    }

    // The tune: a stadium chant over the four chords (start beat, note, beats).
    struct Note {
        float beat;
        int note;
        float beats;
    };
    const Note tune[] = {
        {0, 76, 0.5f},     {0.5f, 79, 0.5f}, {1, 79, 1},     {2, 76, 0.5f},     {2.5f, 74, 0.5f}, {3, 72, 1},
        {4, 72, 0.5f},     {4.5f, 76, 0.5f}, {5, 81, 1},     {6, 79, 1},        {7, 76, 1},       {8, 77, 0.5f},
        {8.5f, 81, 0.5f},  {9, 84, 1},       {10, 81, 0.5f}, {10.5f, 79, 0.5f}, {11, 77, 1},      {12, 74, 0.5f},
        {12.5f, 79, 0.5f}, {13, 83, 1},      {14, 81, 0.5f}, {14.5f, 79, 0.5f}, {15, 74, 1},
    };
    for (const Note& note : tune) {
        const float hz = Midi(note.note);
        const float length = note.beats * kBeat * 0.85f;
        Phase p;
        Biquad lp = Biquad::LowPass(r, 3000.0f);
        b.Render(note.beat * kBeat, length + 0.06f, [&](float t) {
            const float vib = 1.0f + 0.005f * Sine(t * 6.0f);
            return 0.13f * Envelope(t, 0.01f, length - 0.01f, 0.06f) * lp.Process(Square(p, hz * vib, r));
        });
    }
    return Finish(b, "MenuMusic", 0.85f);
}

// A plastic stadium horn: one buzzing note that scoops up into pitch and wobbles.
AudioClipRef MakeHornLow(int rate) {
    SynthBuffer b(rate, 1.25f);
    const float r = b.RateF();
    Phase p1, p2;
    Biquad lp = Biquad::LowPass(r, 2800.0f, 1.4f);
    Biquad nasal = Biquad::BandPass(r, 1000.0f, 2.0f);
    b.Render(0.0f, 1.25f, [&](float t) {
        const float f = 233.0f * (1.0f - 0.04f * ExpDecay(t, 0.06f)) * (1.0f + 0.006f * Sine(t * 5.5f));
        const float s = 0.5f * (Saw(p1, f, r) + Saw(p2, f * 1.005f, r));
        const float x = lp.Process(s);
        return Envelope(t, 0.06f, 0.9f, 0.25f) * (x + 0.8f * nasal.Process(x));
    });
    return Finish(b, "HornLow");
}

// An air horn: a short and a long blast, two notes a third apart sounding together.
AudioClipRef MakeHornHigh(int rate) {
    SynthBuffer b(rate, 1.3f);
    const float r = b.RateF();
    for (const auto& note : {std::pair{0.0f, 0.22f}, std::pair{0.32f, 0.8f}}) {
        // Named copies: clang before 16 (the page's compiler is 14) cannot capture a structured binding.
        const float start = note.first, length = note.second;
        Phase p1, p2;
        Biquad lp = Biquad::LowPass(r, 3500.0f, 1.2f);
        b.Render(start, length + 0.1f, [&](float t) {
            const float s = Square(p1, 349.2f, r) + 0.8f * Square(p2, 440.0f, r);
            return 0.5f * Envelope(t, 0.02f, length - 0.02f, 0.1f) * lp.Process(s);
        });
    }
    return Finish(b, "HornHigh");
}

AudioClipRef MakeDrums(int rate) {
    SynthBuffer b(rate, 2.3f);
    Noise n(0xD4A30010u);
    const float r = b.RateF();
    const float hits[] = {0.0f, 0.45f, 0.9f, 1.125f, 1.35f};
    const float accents[] = {1.0f, 0.85f, 0.9f, 0.7f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        const float t = hits[i];
        const float length = 2.3f - t;
        Thump(b, t, length, 50.0f, 70.0f, 0.04f, 0.22f, accents[i]);
        Burst(b, n, t, 0.15f, Biquad::LowPass(r, 400.0f), 0.03f, 0.5f * accents[i]);
        Burst(b, n, t, 0.05f, Biquad::BandPass(r, 2500.0f, 1.0f), 0.006f, 0.15f * accents[i]);  // the beater
    }
    return Finish(b, "Drums");
}

AudioClipRef MakePostClang(int rate) {
    SynthBuffer b(rate, 1.2f);
    Noise n(0xC1A40011u);
    // A metal tube's bending modes are far from harmonic; each is a close pair that beats.
    const float ratios[] = {1.0f, 2.76f, 5.40f, 8.93f};
    const float gains[] = {1.0f, 0.55f, 0.35f, 0.2f};
    const float taus[] = {0.45f, 0.25f, 0.14f, 0.08f};
    for (int i = 0; i < 4; ++i) {
        const float hz = 620.0f * ratios[i];
        Mode(b, 0.0f, 1.2f, hz * 0.997f, taus[i], gains[i] * 0.5f);
        Mode(b, 0.0f, 1.2f, hz * 1.003f, taus[i], gains[i] * 0.5f);
    }
    Burst(b, n, 0.0f, 0.03f, Biquad::HighPass(b.RateF(), 2000.0f), 0.004f, 0.8f);
    return Finish(b, "PostClang");
}

AudioClipRef MakeBarPing(int rate) {
    SynthBuffer b(rate, 0.9f);
    Noise n(0xBA7E0021u);
    // Thinner than a post where the ball meets the bar: the same tube's modes, higher and dying
    // sooner.
    const float ratios[] = {1.0f, 2.76f, 5.40f};
    const float gains[] = {1.0f, 0.5f, 0.25f};
    const float taus[] = {0.3f, 0.16f, 0.07f};
    for (int i = 0; i < 3; ++i) {
        const float hz = 870.0f * ratios[i];
        Mode(b, 0.0f, 0.9f, hz * 0.996f, taus[i], gains[i] * 0.5f);
        Mode(b, 0.0f, 0.9f, hz * 1.004f, taus[i], gains[i] * 0.5f);
    }
    Burst(b, n, 0.0f, 0.02f, Biquad::HighPass(b.RateF(), 3000.0f), 0.003f, 0.9f);
    return Finish(b, "BarPing");
}

AudioClipRef MakePostBoom(int rate) {
    SynthBuffer b(rate, 1.0f);
    Noise n(0xB0040012u);
    Mode(b, 0.0f, 1.0f, 98.0f, 0.3f, 0.6f);
    Mode(b, 0.0f, 1.0f, 101.0f, 0.3f, 0.5f);
    Mode(b, 0.0f, 0.6f, 196.0f, 0.15f, 0.25f);
    Burst(b, n, 0.0f, 0.15f, Biquad::LowPass(b.RateF(), 300.0f), 0.03f, 0.8f);
    return Finish(b, "PostBoom");
}

AudioClipRef MakeGroundBounce(int rate) {
    SynthBuffer b(rate, 0.3f);
    Noise n(0x64B00013u);
    Thump(b, 0.0f, 0.3f, 70.0f, 60.0f, 0.015f, 0.05f, 1.0f);
    Burst(b, n, 0.0f, 0.1f, Biquad::LowPass(b.RateF(), 900.0f), 0.012f, 0.6f);
    Burst(b, n, 0.0f, 0.2f, Biquad::BandPass(b.RateF(), 3000.0f, 1.0f), 0.04f, 0.1f);  // grass
    return Finish(b, "GroundBounce");
}

AudioClipRef MakeNetSwish(int rate) {
    SynthBuffer b(rate, 0.7f);
    Noise n(0x4E750014u);
    const float r = b.RateF();
    Biquad sweep = Biquad::BandPass(r, 3500.0f, 1.2f);
    Drift rattle(n, 0.4f, 1.0f, 0.015f, 0.7f);
    long i = 0;
    b.Render(0.0f, 0.7f, [&](float t) {
        // The swish falls from a hiss to a rustle as the mesh takes the ball.
        if (i++ % 32 == 0) sweep.SetBandPass(r, 1000.0f + 2500.0f * ExpDecay(t, 0.12f), 1.2f);
        const float env = std::min(1.0f, t / 0.02f) * ExpDecay(t, 0.18f);
        return env * rattle.At(t) * sweep.Process(n.White());
    });
    Mode(b, 0.0f, 0.4f, 110.0f, 0.06f, 0.3f);
    return Finish(b, "NetSwish");
}

AudioClipRef MakeNetRipple(int rate) {
    SynthBuffer b(rate, 0.95f);
    Noise n(0x4E760022u);
    const float r = b.RateF();
    Biquad sweep = Biquad::BandPass(r, 2600.0f, 0.9f);
    Drift rattle(n, 0.3f, 1.0f, 0.02f, 0.8f);
    long i = 0;
    b.Render(0.0f, 0.95f, [&](float t) {
        // Slower than the swish: the mesh stretches, then swings back once.
        if (i++ % 32 == 0) sweep.SetBandPass(r, 700.0f + 1900.0f * ExpDecay(t, 0.2f), 0.9f);
        const float env = std::min(1.0f, t / 0.03f) * ExpDecay(t, 0.28f) * (1.0f + 0.35f * ExpDecay(std::fabs(t - 0.45f), 0.05f));
        return env * rattle.At(t) * sweep.Process(n.White());
    });
    Mode(b, 0.0f, 0.6f, 150.0f, 0.12f, 0.25f);  // the ropes
    Mode(b, 0.0f, 0.6f, 157.0f, 0.12f, 0.2f);
    return Finish(b, "NetRipple");
}

AudioClipRef MakeGloveParry(int rate) {
    SynthBuffer b(rate, 0.25f);
    Noise n(0x610E0023u);
    Burst(b, n, 0.0f, 0.06f, Biquad::BandPass(b.RateF(), 2300.0f, 1.4f), 0.007f, 1.0f);  // the slap
    Thump(b, 0.0f, 0.25f, 120.0f, 90.0f, 0.01f, 0.035f, 0.7f);                            // the foam
    Burst(b, n, 0.005f, 0.1f, Biquad::BandPass(b.RateF(), 800.0f, 1.5f), 0.02f, 0.4f);
    return Finish(b, "GloveParry");
}

AudioClipRef MakeKeeperHit(int rate) {
    SynthBuffer b(rate, 0.3f);
    Noise n(0x6EE70015u);
    Burst(b, n, 0.0f, 0.1f, Biquad::BandPass(b.RateF(), 1400.0f, 0.9f), 0.012f, 1.0f);  // the slap
    Thump(b, 0.0f, 0.3f, 80.0f, 70.0f, 0.02f, 0.06f, 0.8f);
    Burst(b, n, 0.0f, 0.15f, Biquad::BandPass(b.RateF(), 600.0f, 2.0f), 0.03f, 0.5f);  // the glove
    return Finish(b, "KeeperHit");
}

AudioClipRef MakeMultiplierChime(int rate) {
    SynthBuffer b(rate, 0.8f);
    const float r = b.RateF();
    const int notes[] = {84, 88, 91};  // C6, E6, G6
    for (int i = 0; i < 3; ++i) {
        const float hz = Midi(notes[i]);
        const float start = 0.07f * static_cast<float>(i);
        Phase carrier, modulator;
        // A bell: phase modulation whose brightness dies faster than the tone.
        b.Render(start, 0.8f - start, [&](float t) {
            const float index = 0.2f * ExpDecay(t, 0.08f);
            const float m = Sine(modulator.Step(hz * 3.5f, r));
            return 0.5f * ExpDecay(t, 0.25f) * Sine(carrier.Step(hz, r) + index * m);
        });
    }
    return Finish(b, "MultiplierChime");
}

AudioClipRef MakeButtonClick(int rate) {
    SynthBuffer b(rate, 0.1f);
    Noise n(0xC11C0016u);
    Mode(b, 0.0f, 0.1f, 2000.0f, 0.004f, 1.0f);
    Mode(b, 0.0f, 0.1f, 900.0f, 0.012f, 0.5f);
    Burst(b, n, 0.0f, 0.02f, Biquad::HighPass(b.RateF(), 3000.0f), 0.0015f, 0.4f);
    return Finish(b, "ButtonClick", 0.7f);
}

AudioClipRef MakeCoins(int rate) {
    SynthBuffer b(rate, 0.7f);
    Noise n(0xC0150017u);
    const float r = b.RateF();
    {
        Phase p;
        Biquad lp = Biquad::LowPass(r, 5000.0f);
        b.Render(0.0f, 0.09f, [&](float t) {
            return 0.35f * Envelope(t, 0.003f, 0.07f, 0.015f) * lp.Process(Square(p, Midi(83), r));
        });
    }
    {
        Phase p;
        Biquad lp = Biquad::LowPass(r, 5000.0f);
        b.Render(0.08f, 0.62f, [&](float t) {
            return 0.35f * std::min(1.0f, t / 0.003f) * ExpDecay(t, 0.18f) * lp.Process(Square(p, Midi(88), r));
        });
    }
    // The jingle: many tiny rings of coins knocking together.
    for (int i = 0; i < 30; ++i) {
        const float start = n.Uniform(0.05f, 0.5f);
        const float hz = n.Uniform(3000.0f, 6000.0f);
        const float gain = n.Uniform(0.05f, 0.15f);
        Phase p;
        // A millisecond of attack keeps each ring from splashing a click over every band.
        b.Render(start, 0.12f, [&](float t) {
            return gain * std::min(1.0f, t / 0.0015f) * ExpDecay(t, 0.02f) * Sine(p.Step(hz, r));
        });
    }
    return Finish(b, "Coins");
}

AudioClipRef MakeEquipBlip(int rate) {
    SynthBuffer b(rate, 0.16f);
    const float r = b.RateF();
    Phase p, p2;
    b.Render(0.0f, 0.16f, [&](float t) {
        const float f = 520.0f + 580.0f * std::min(1.0f, t / 0.08f);
        const float s = Sine(p.Step(f, r)) + 0.25f * Sine(p2.Step(2.0f * f, r));
        return Envelope(t, 0.004f, 0.06f, 0.08f) * s;
    });
    return Finish(b, "EquipBlip", 0.75f);
}

// A clip synthesised the first time it is played: its length is known at once, so sounds keep
// time, but a run that plays into no device never makes its samples. The length stated here
// is the recipe's own buffer length.
AudioClipRef Later(const char* name, int rate, float seconds, AudioClipRef (*make)(int)) {
    return engine::AudioClip::CreateDeferred(name, rate, static_cast<int>(SynthBuffer::SampleCount(rate, seconds)),
                                             [make, rate] {
                                                 const AudioClipRef clip = make(rate);
                                                 return clip ? clip->Samples() : std::vector<std::int16_t>{};
                                             });
}

}  // namespace

std::vector<SoundBank::Entry> SoundBank::All() const {
    return {{startWhistle, false}, {endWhistle, false},      {footKick, false},     {ballStrike, false},
            {crowdCheer, false},   {goalFanfare, false},     {crowdGroan, false},   {stadiumAmbience, true},
            {menuMusic, true},     {hornLow, false},         {hornHigh, false},     {drums, false},
            {postClang, false},    {postBoom, false},        {groundBounce, false}, {netSwish, false},
            {keeperHit, false},    {multiplierChime, false}, {buttonClick, false},  {coins, false},
            {equipBlip, false},    {barPing, false},         {netRipple, false},    {gloveParry, false}};
}

SoundBank BuildSoundBank(int sampleRate) {
    SoundBank bank;
    bank.startWhistle = Later("StartWhistle", sampleRate, 0.95f, &MakeStartWhistle);
    bank.endWhistle = Later("EndWhistle", sampleRate, 1.45f, &MakeEndWhistle);
    bank.footKick = Later("FootKick", sampleRate, 0.25f, &MakeFootKick);
    bank.ballStrike = Later("BallStrike", sampleRate, 0.35f, &MakeBallStrike);
    bank.crowdCheer = Later("CrowdCheer", sampleRate, 3.2f, &MakeCrowdCheer);
    bank.goalFanfare = Later("GoalFanfare", sampleRate, 1.6f, &MakeGoalFanfare);
    bank.crowdGroan = Later("CrowdGroan", sampleRate, 2.4f, &MakeCrowdGroan);
    bank.stadiumAmbience = Later("StadiumAmbience", sampleRate, 8.0f, &MakeStadiumAmbience);
    bank.menuMusic = Later("MenuMusic", sampleRate, 8.0f, &MakeMenuMusic);
    bank.hornLow = Later("HornLow", sampleRate, 1.25f, &MakeHornLow);
    bank.hornHigh = Later("HornHigh", sampleRate, 1.3f, &MakeHornHigh);
    bank.drums = Later("Drums", sampleRate, 2.3f, &MakeDrums);
    bank.postClang = Later("PostClang", sampleRate, 1.2f, &MakePostClang);
    bank.barPing = Later("BarPing", sampleRate, 0.9f, &MakeBarPing);
    bank.postBoom = Later("PostBoom", sampleRate, 1.0f, &MakePostBoom);
    bank.groundBounce = Later("GroundBounce", sampleRate, 0.3f, &MakeGroundBounce);
    bank.netSwish = Later("NetSwish", sampleRate, 0.7f, &MakeNetSwish);
    bank.netRipple = Later("NetRipple", sampleRate, 0.95f, &MakeNetRipple);
    bank.keeperHit = Later("KeeperHit", sampleRate, 0.3f, &MakeKeeperHit);
    bank.gloveParry = Later("GloveParry", sampleRate, 0.25f, &MakeGloveParry);
    bank.multiplierChime = Later("MultiplierChime", sampleRate, 0.8f, &MakeMultiplierChime);
    bank.buttonClick = Later("ButtonClick", sampleRate, 0.1f, &MakeButtonClick);
    bank.coins = Later("Coins", sampleRate, 0.7f, &MakeCoins);
    bank.equipBlip = Later("EquipBlip", sampleRate, 0.16f, &MakeEquipBlip);
    return bank;
}

}  // namespace scenes
