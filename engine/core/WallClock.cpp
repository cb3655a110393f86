/*
 * Keeps one process-wide setting, an optional fixed reading plus an offset in ticks, and builds
 * the readings from it. A local reading adds the offset to the fixed reading or, with none, to the
 * machine's local time. A UTC reading adds it to the system clock, or takes the shifted fixed
 * reading and removes the zone's offset. Setting and resetting replace the whole setting, while
 * advancing adds to the offset alone. The mutex guards each access, and readers work on a copy.
 */
#include "engine/core/WallClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t kUnixEpochDays = 719162;

struct State {
    std::mutex mutex;
    WallClock::Setting setting;
};

// A local static is built on first use, so the clock works even when another file's static
// initializer reads it.
State& Shared() {
    static State state;
    return state;
}

}  // namespace

std::int64_t WallClock::MachineTicks() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The local fields, counted as if they were a UTC reading: a wall-clock reading has no zone.
    const year_month_day ymd{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                             day{static_cast<unsigned>(tm.tm_mday)}};
    const std::int64_t days = sys_days{ymd}.time_since_epoch().count() + kUnixEpochDays;
    const int second = tm.tm_sec == 60 ? 59 : tm.tm_sec;  // a leap second reads as the one before
    // The fraction comes from the system clock's count, since localtime_r drops it. Before 1970
    // the remainder can be negative and becomes 0.
    std::int64_t sub = duration_cast<microseconds>(now.time_since_epoch()).count() % 1'000'000;
    if (sub < 0) sub = 0;
    return ((days * 24 + tm.tm_hour) * 60 + tm.tm_min) * 60 * kTicksPerSecond + second * kTicksPerSecond + sub * 10;
}

std::int64_t WallClock::NowUtcTicks() {
    const Setting s = Current();
    if (s.fixed) {
        const std::int64_t local = *s.fixed + s.offset;
        // A zone one hour ahead takes 3600 * 10,000,000 = 36,000,000,000 ticks off the local
        // reading.
        return local - UtcOffsetSeconds(local) * kTicksPerSecond;
    }
    using namespace std::chrono;
    const std::int64_t micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpochDays * 86400 * kTicksPerSecond + micros * 10 + s.offset;
}

std::int64_t WallClock::UtcOffsetSeconds(std::int64_t localTicks) {
    using namespace std::chrono;
    const std::int64_t localSeconds = localTicks / kTicksPerSecond - kUnixEpochDays * 86400;
    const sys_seconds asUtc{seconds{localSeconds}};
    // floor, not truncation: one second before 1970 must give the day before at 23:59:59, not a
    // negative time of day.
    const sys_days day = floor<days>(asUtc);
    const year_month_day ymd{day};
    const hh_mm_ss hms{asUtc - day};
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    tm.tm_hour = static_cast<int>(hms.hours().count());
    tm.tm_min = static_cast<int>(hms.minutes().count());
    tm.tm_sec = static_cast<int>(hms.seconds().count());
    // -1 lets mktime decide whether daylight saving applies; 0 would take a summer reading as
    // standard time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return 0;
    std::tm back{};
    if (!localtime_r(&t, &back)) return 0;
    return back.tm_gmtoff;
}

std::int64_t WallClock::NowTicks() {
    Setting s = Current();
    return (s.fixed ? *s.fixed : MachineTicks()) + s.offset;
}

void WallClock::Set(std::int64_t ticks) { Restore({ticks, 0}); }

void WallClock::Advance(double seconds) {
    // Ten thousand years either way is past any date the clock can read.
    if (!std::isfinite(seconds) || std::abs(seconds) > 3.2e11) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", seconds);
        Log::Warning(std::string("WallClock: cannot move by ") + text + " seconds; it stays as it was");
        return;
    }
    auto& state = Shared();
    std::lock_guard lock(state.mutex);
    // Rounds to the nearest tick, so 0.5 adds 5,000,000. The limit above keeps the product within
    // 3.2e18, which fits in 64 bits.
    state.setting.offset += static_cast<std::int64_t>(std::llround(seconds * kTicksPerSecond));
}

void WallClock::Reset() { Restore({}); }

bool WallClock::IsSet() { return Current().fixed.has_value(); }

WallClock::Setting WallClock::Current() {
    auto& state = Shared();
    std::lock_guard lock(state.mutex);
    return state.setting;
}

void WallClock::Restore(const Setting& setting) {
    auto& state = Shared();
    std::lock_guard lock(state.mutex);
    state.setting = setting;
}

}  // namespace engine
