#pragma once
// The wall clock the game reads its dates from (DateTime::Now, the stamps in file names): the
// machine's local date and time, unless a test or a replay has set it. A reading counts ticks
// of 100 ns from 0001-01-01 00:00:00 local time, as DateTime does. Any thread may read it.
#include <cstdint>
#include <optional>

namespace engine {

class WallClock {
public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;

    static std::int64_t NowTicks();

    // Stops the clock at a reading; from then on it moves only by Advance.
    static void Set(std::int64_t ticks);
    // Moves the clock on (back, for a negative count), set or not.
    static void Advance(double seconds);
    // The machine's clock again, unshifted.
    static void Reset();
    static bool IsSet();

    // All of the clock's state, to put back later (a scoped override).
    struct Setting {
        std::optional<std::int64_t> fixed;
        std::int64_t offset = 0;
    };
    static Setting Current();
    static void Restore(const Setting& setting);

    // The machine's own reading, whatever the clock is set to.
    static std::int64_t MachineTicks();

    // The same moment as an instant: ticks from 0001-01-01 00:00:00 UTC. Readings of the local
    // clock jump at a daylight-saving change or a trip across zones; instants never do, so
    // elapsed times are measured between these. A set clock is taken as local in the machine's
    // zone (TZ) at that reading.
    static std::int64_t NowUtcTicks();
    // Seconds the machine's zone is ahead of UTC at a local reading (3600 in Berlin in winter).
    // A reading that the zone skips or repeats takes the zone's own choice of the two.
    static std::int64_t UtcOffsetSeconds(std::int64_t localTicks);
};

}  // namespace engine
