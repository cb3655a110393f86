#pragma once
// A local date and time (a wall-clock reading, no time zone attached) counted in ticks of
// 100 ns from 1 January of year 1, 00:00:00, in the proleptic Gregorian calendar; and a span
// between two of them. The stored dates of the game are local readings of this kind.
#include <cstdint>
#include <string>

#include "engine/core/WallClock.h"

namespace engine {

struct TimeSpan {
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

    std::int64_t ticks = 0;

    static constexpr TimeSpan FromSeconds(double s) { return {static_cast<std::int64_t>(s * kTicksPerSecond)}; }
    static constexpr TimeSpan FromHours(double h) { return {static_cast<std::int64_t>(h * kTicksPerHour)}; }
    static constexpr TimeSpan FromDays(double d) { return {static_cast<std::int64_t>(d * kTicksPerDay)}; }

    // Components, truncated toward zero like the parts of a written span (-1:30 has hours -1).
    constexpr int Days() const { return static_cast<int>(ticks / kTicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(ticks / kTicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks / kTicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks / kTicksPerSecond % 60); }
    constexpr double TotalDays() const { return static_cast<double>(ticks) / kTicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(ticks) / kTicksPerHour; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }

    constexpr TimeSpan operator-() const { return {-ticks}; }
    constexpr TimeSpan operator+(TimeSpan o) const { return {ticks + o.ticks}; }
    constexpr TimeSpan operator-(TimeSpan o) const { return {ticks - o.ticks}; }
    constexpr auto operator<=>(const TimeSpan&) const = default;
};

class DateTime {
public:
    constexpr DateTime() = default;  // the earliest representable moment
    static constexpr DateTime FromTicks(std::int64_t ticks) { return DateTime(ticks); }
    // Null (MinValue) when the parts are not a date and time.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              bool* valid = nullptr);
    static constexpr DateTime MinValue() { return DateTime(0); }
    // The game's wall clock (WallClock): the machine's, in its time zone, unless it was set.
    static DateTime Now();
    // Now as an instant in UTC (WallClock::NowUtcTicks), for measuring what has elapsed.
    static DateTime UtcNow() { return DateTime(WallClock::NowUtcTicks()); }
    // Seconds the machine's zone is ahead of UTC at this local reading.
    std::int64_t UtcOffsetSeconds() const { return WallClock::UtcOffsetSeconds(ticks_); }
    // Seconds since 1970-01-01 00:00:00 of the same wall clock (not an instant in UTC).
    static DateTime FromUnixSecondsLocal(std::int64_t seconds);
    std::int64_t ToUnixSecondsLocal() const;

    constexpr std::int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / TimeSpan::kTicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / TimeSpan::kTicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / TimeSpan::kTicksPerSecond % 60); }
    // Drops the part below one second (stored texts carry whole seconds).
    DateTime TruncatedToSecond() const { return DateTime(ticks_ - ticks_ % TimeSpan::kTicksPerSecond); }

    // "2026-12-23 01:37:14", for logs and tests.
    std::string ToIsoString() const;

    constexpr TimeSpan operator-(DateTime o) const { return {ticks_ - o.ticks_}; }
    constexpr DateTime operator+(TimeSpan s) const { return DateTime(ticks_ + s.ticks); }
    constexpr DateTime operator-(TimeSpan s) const { return DateTime(ticks_ - s.ticks); }
    constexpr auto operator<=>(const DateTime&) const = default;

private:
    constexpr explicit DateTime(std::int64_t ticks) : ticks_(ticks) {}
    std::int64_t ticks_ = 0;
};

// Sets the wall clock while it lives and then puts back whatever was there before, for a test
// that needs a known date ("a day later" is Advance(TimeSpan::FromDays(1))).
class ScopedWallClock {
public:
    explicit ScopedWallClock(DateTime now) : saved_(WallClock::Current()) { WallClock::Set(now.Ticks()); }
    ~ScopedWallClock() { WallClock::Restore(saved_); }
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;

    void Advance(TimeSpan span) { WallClock::Advance(span.TotalSeconds()); }

private:
    WallClock::Setting saved_;
};

}  // namespace engine
