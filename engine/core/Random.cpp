/*
 * Draws numbers from a four-word xorshift state. The shared generator and each RandomStream run
 * the same helpers on their own state, so equal seeds give equal sequences. Every draw advances
 * the state, so the order and number of calls decide what comes next.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {

Random::State& Gen() {
    // Filled on first use, so draws made before any InitState also repeat from run to run.
    static Random::State state = [] {
        Random::State s{};
        std::uint32_t seed = 0x5EED1234u;
        for (auto& w : s.s) {
            seed = 1812433253u * (seed ^ (seed >> 30)) + 1u;
            w = seed;
        }
        return s;
    }();
    return state;
}

}  // namespace

namespace {

void Seed(Random::State& g, std::int32_t seed) {
    std::uint32_t v = static_cast<std::uint32_t>(seed);
    g.s[0] = v;
    for (int i = 1; i < 4; ++i) g.s[i] = 1812433253u * (g.s[i - 1] ^ (g.s[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    if ((g.s[0] | g.s[1] | g.s[2] | g.s[3]) == 0) g.s[3] = 1;  // xorshift must not start at all zeros
}

std::uint32_t Next(Random::State& g) {
    // Taken before the words shift down, because the next line overwrites s[0].
    std::uint32_t t = g.s[0] ^ (g.s[0] << 11);
    g.s[0] = g.s[1];
    g.s[1] = g.s[2];
    g.s[2] = g.s[3];
    g.s[3] = g.s[3] ^ (g.s[3] >> 19) ^ t ^ (t >> 8);
    return g.s[3];
}

int Range(Random::State& g, int minInclusive, int maxExclusive) {
    // Returns without drawing, so an empty range leaves the sequence where it was.
    if (minInclusive == maxExclusive) return minInclusive;
    if (minInclusive < maxExclusive) {
        // Widened to 64 bits because the distance between two ints can overflow an int. For
        // Range(-2, 3) the span is 5, and a draw of 13 gives -2 + 3 = 1.
        std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(minInclusive + static_cast<std::int64_t>(Next(g) % span));
    }
    // Counts down from the first bound: Range(5, 2) has span 3 and gives 5, 4 or 3.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(minInclusive) - maxExclusive);
    return static_cast<int>(minInclusive - static_cast<std::int64_t>(Next(g) % span));
}

float Value(Random::State& g) {
    // 23 random bits over 2^23 - 1 steps, so both 0 and 1 can come out.
    return static_cast<float>(Next(g) & 0x7FFFFFu) / 8388607.0f;
}

}  // namespace

void Random::InitState(std::int32_t seed) { Seed(Gen(), seed); }
std::uint32_t Random::NextUInt() { return Next(Gen()); }
// The engine:: prefix is needed, since inside the class a plain Range finds the members instead of
// the helper.
int Random::Range(int minInclusive, int maxExclusive) { return engine::Range(Gen(), minInclusive, maxExclusive); }
float Random::Value() { return engine::Value(Gen()); }

float Random::Range(float minInclusive, float maxInclusive) {
    float t = Value();
    return (1.0f - t) * minInclusive + t * maxInclusive;  // exact at both ends
}

void RandomStream::Seed(std::int32_t seed) { engine::Seed(state_, seed); }
std::uint32_t RandomStream::NextUInt() { return Next(state_); }
int RandomStream::Range(int minInclusive, int maxExclusive) { return engine::Range(state_, minInclusive, maxExclusive); }
float RandomStream::Value() { return engine::Value(state_); }

Random::State Random::GetState() { return Gen(); }
void Random::SetState(const State& state) { Gen() = state; }

}  // namespace engine
