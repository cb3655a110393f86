/*
 * Converts between calendar parts, seconds counted from 1970 and a single tick count from year 1.
 * The chrono calendar counts its days from 1970, so each crossing adds or subtracts
 * kUnixEpochDays. No time zone enters these conversions.
 */
#include "engine/services/DateTime.h"

#include <chrono>
#include <cstdio>

namespace engine {

namespace {

using namespace std::chrono;

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t kUnixEpochDays = 719162;

year_month_day CivilOf(std::int64_t ticks) {
    const std::int64_t days = ticks / TimeSpan::kTicksPerDay - kUnixEpochDays;
    return year_month_day{sys_days{std::chrono::days{days}}};
}

}  // namespace

DateTime DateTime::FromParts(int y, int m, int d, int hour, int minute, int second, bool* valid) {
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // Year and month are checked as plain ints because the chrono types store them in narrower
    // fields, where month 257 could pass as 1. ymd.ok() adds the length of the month, so 30
    // February is refused.
    const bool ok = y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && ymd.ok() && hour >= 0 && hour < 24 &&
                    minute >= 0 && minute < 60 && second >= 0 && second < 60;
    // 0001-01-01 00:00:00 also yields MinValue(), so only this flag tells a failure from that
    // date.
    if (valid) *valid = ok;
    if (!ok) return MinValue();
    const std::int64_t days = sys_days{ymd}.time_since_epoch().count() + kUnixEpochDays;
    return DateTime(days * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
                    minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond);
}

DateTime DateTime::FromUnixSecondsLocal(std::int64_t seconds) {
    return DateTime((seconds + kUnixEpochDays * 86400) * TimeSpan::kTicksPerSecond);
}

std::int64_t DateTime::ToUnixSecondsLocal() const {
    // Ticks count up from year 1, so this division rounds down before 1970 too: 1969-12-31
    // 23:59:59.5 gives -1.
    std::int64_t s = ticks_ / TimeSpan::kTicksPerSecond;
    return s - kUnixEpochDays * 86400;
}

DateTime DateTime::Now() {
    static_assert(WallClock::kTicksPerSecond == TimeSpan::kTicksPerSecond);
    return DateTime(WallClock::NowTicks());
}

int DateTime::Year() const {
    return static_cast<int>(CivilOf(ticks_).year());
}
int DateTime::Month() const {
    return static_cast<int>(static_cast<unsigned>(CivilOf(ticks_).month()));
}
int DateTime::Day() const {
    return static_cast<int>(static_cast<unsigned>(CivilOf(ticks_).day()));
}

std::string DateTime::ToIsoString() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(),
                  Second());
    return text;
}

}  // namespace engine
