#pragma once
// Cultures: how a language and region write and read dates and numbers, on ICU. A culture is
// named by a language tag (de-DE); the invariant culture has the empty name and fixed,
// region-free formats. The device's culture comes from the environment (LC_ALL, LC_TIME,
// LANG, the first one set); the C and POSIX locales count as en-US.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/DateTime.h"

namespace engine {

// Date parsing style flags. Only the default is used: a text is read as local time.
enum class DateTimeStyles : int { None = 0 };
// Number parsing style flags, kept for the game's settings; parsing uses each type's default.
enum class NumberStyles : int { None = 0 };

class CultureInfo {
public:
    static const CultureInfo& InvariantCulture();
    // The device's culture as the environment names it now.
    static CultureInfo CurrentCulture();
    // The language tag for a POSIX locale name ("de_DE.UTF-8" -> "de-DE", "C" -> "en-US").
    static std::string NameFromPosixLocale(std::string_view posix);
    static std::string NameFromEnvironment();
    // A culture by its language tag; none for a tag that is not well formed or whose language
    // the culture data does not know.
    static std::optional<CultureInfo> GetCultureInfo(std::string_view name);

    const std::string& Name() const { return name_; }
    bool IsInvariant() const { return name_.empty(); }

    // The general date and time form: the short date with a four-digit year, a space, the long
    // time (to the second). en-US: 12/23/2026 1:37:14 AM; de-DE: 23.12.2026 01:37:14.
    std::string GeneralDateTimePattern() const;
    std::string FormatGeneralDateTime(DateTime value) const;
    // Reads a date written in this culture's general form, its short date and short time, its
    // short date and a 24-hour time, its short date alone, or ISO 8601 (yyyy-MM-dd[ HH:mm:ss]).
    // Whole seconds; false if none matches.
    bool TryParseDateTime(std::string_view text, DateTime& out) const;

    // Integer style: white space around, an optional leading sign, decimal digits.
    bool TryParseInt32(std::string_view text, std::int32_t& out) const;
    // Float style plus thousands: additionally a decimal separator, an exponent and thousands
    // separators in the integer part; this culture's infinity and not-a-number words too.
    bool TryParseDouble(std::string_view text, double& out) const;
    bool TryParseFloat(std::string_view text, float& out) const;

    bool operator==(const CultureInfo& o) const { return name_ == o.name_; }

private:
    explicit CultureInfo(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

}  // namespace engine
