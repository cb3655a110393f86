#pragma once
// The shared, seedable random generator (xorshift128). Integer ranges exclude the upper bound;
// float ranges and Value() include both ends.
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::int32_t seed);
    // [minInclusive, maxExclusive); min when the range is empty. With min > max the roles
    // swap: a value in (max, min].
    static int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends included.
    static float Range(float minInclusive, float maxInclusive);
    // [0, 1], both ends included.
    static float Value();
    static std::uint32_t NextUInt();

    struct State {
        std::uint32_t s[4];
    };
    static State GetState();
    static void SetState(const State& state);
};

// A generator of its own, with the shared one's draws and ranges, for a sequence that must
// depend on its seed alone and not on how many draws the rest of the game made before it.
class RandomStream {
public:
    explicit RandomStream(std::int32_t seed = 0) { Seed(seed); }
    void Seed(std::int32_t seed);
    int Range(int minInclusive, int maxExclusive);
    float Value();
    std::uint32_t NextUInt();

private:
    Random::State state_{};
};

}  // namespace engine
