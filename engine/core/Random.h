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

}  // namespace engine
