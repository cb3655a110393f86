/*
 * Backs CultureInfo's name lookup and its date reading and writing, and the number symbols, with
 * ICU's locale data. A culture name becomes an ICU locale, the locale yields date patterns, and a
 * formatter built from a pattern writes or reads the text. DateTime values cross into ICU as
 * milliseconds since 1970 and come back through a range check. The first pattern in a culture's
 * list is the one used for writing, while reading tries the list in order until one fits the whole
 * text. Formatters and pattern lists are built anew on each call, so no state is kept between
 * calls.
 */
#include "engine/services/Culture.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/CultureText.h"

namespace engine {

namespace {

// Milliseconds in a day, as a double because FromUDate does its sums in ICU's floating-point
// UDate.
constexpr double kMsPerDay = 86'400'000.0;
constexpr std::int64_t kUnixEpochDays = 719162;  // 0001-01-01 to 1970-01-01

// The empty (invariant) name and a tag ICU rejects both give the root locale, so callers get a
// usable locale without an error to check.
icu::Locale LocaleOf(const std::string& name) {
    if (name.empty()) return icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale loc = icu::Locale::forLanguageTag(name, status);
    return U_SUCCESS(status) ? loc : icu::Locale::getRoot();
}

std::string Utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Every run of 'y' outside quotes becomes "yyyy": the short date keeps its order and
// separators but always writes the whole year.
icu::UnicodeString WithFourDigitYear(const icu::UnicodeString& pattern) {
    icu::UnicodeString out;
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length();) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') {
            // A doubled quote, which stands for a literal apostrophe, flips this twice and so
            // leaves the state as it was. M/d/yy becomes M/d/yyyy, while a y inside quoted text is
            // copied unchanged.
            quoted = !quoted;
            out.append(c);
            ++i;
        } else if (!quoted && c == u'y') {
            while (i < pattern.length() && pattern.charAt(i) == u'y') ++i;
            out.append(u"yyyy");
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}

// One of the two styles must be kNone: with both set no format is created and the pattern comes
// back empty. It is also empty when ICU gives a format that is not a SimpleDateFormat, since only
// that kind can tell its pattern.
icu::UnicodeString PatternOf(const icu::Locale& loc, icu::DateFormat::EStyle dateStyle,
                             icu::DateFormat::EStyle timeStyle) {
    std::unique_ptr<icu::DateFormat> f;
    if (timeStyle == icu::DateFormat::kNone)
        f.reset(icu::DateFormat::createDateInstance(dateStyle, loc));
    else if (dateStyle == icu::DateFormat::kNone)
        f.reset(icu::DateFormat::createTimeInstance(timeStyle, loc));
    icu::UnicodeString pattern;
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(f.get())) simple->toPattern(pattern);
    return pattern;
}

// The patterns a culture reads, the general form first.
std::vector<icu::UnicodeString> Patterns(const std::string& name) {
    std::vector<icu::UnicodeString> out;
    if (name.empty()) {
        // The invariant forms are fixed here and owe nothing to locale data. Order matters in both
        // branches: GeneralDateTimePattern and FormatGeneralDateTime take the front entry.
        out.emplace_back(u"MM/dd/yyyy HH:mm:ss");
        out.emplace_back(u"MM/dd/yyyy HH:mm");
        out.emplace_back(u"MM/dd/yyyy");
    } else {
        const icu::Locale loc = LocaleOf(name);
        const icu::UnicodeString date =
            WithFourDigitYear(PatternOf(loc, icu::DateFormat::kShort, icu::DateFormat::kNone));
        const icu::UnicodeString longTime = PatternOf(loc, icu::DateFormat::kNone, icu::DateFormat::kMedium);
        const icu::UnicodeString shortTime = PatternOf(loc, icu::DateFormat::kNone, icu::DateFormat::kShort);
        out.push_back(date + u" " + longTime);
        out.push_back(date + u" " + shortTime);
        // A 24-hour time after the culture's date, as other writers put it.
        out.push_back(date + u" H:mm:ss");
        out.push_back(date + u" H:mm");
        out.push_back(date);
    }
    // ISO forms close the list for any culture, so the culture's own reading of a text wins over
    // them. The T is quoted because a bare letter in a pattern would be taken as a field.
    out.emplace_back(u"yyyy-MM-dd'T'HH:mm:ss");
    out.emplace_back(u"yyyy-MM-dd HH:mm:ss");
    out.emplace_back(u"yyyy-MM-dd");
    return out;
}

// A formatter that writes wall-clock readings: the zone is GMT so no daylight-saving shift
// applies, and the Gregorian rules run back to year 1.
std::unique_ptr<icu::SimpleDateFormat> Formatter(const icu::UnicodeString& pattern, const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = name.empty() ? icu::Locale("en_US_POSIX") : LocaleOf(name);
    auto f = std::make_unique<icu::SimpleDateFormat>(pattern, loc, status);
    if (U_FAILURE(status)) return nullptr;
    // The calendar is changed on a copy and handed back, because getCalendar gives only a const
    // view; adoptCalendar then takes ownership, hence the release.
    std::unique_ptr<icu::Calendar> cal(f->getCalendar()->clone());
    cal->setTimeZone(*icu::TimeZone::getGMT());
    // Strict fields make a date such as 02/30/2026 fail to parse instead of rolling over into
    // March.
    cal->setLenient(false);
    if (auto* greg = dynamic_cast<icu::GregorianCalendar*>(cal.get())) greg->setGregorianChange(-8.64e15, status);
    f->adoptCalendar(cal.release());
    f->setLenient(false);
    return f;
}

// Ticks are 100 ns counted from 0001-01-01, so 10,000 make a millisecond; taking off the days up
// to 1970 moves the origin. Midnight on 1970-01-01 gives 0, and earlier dates are negative.
UDate ToUDate(DateTime d) {
    const std::int64_t ms = d.Ticks() / 10'000 - kUnixEpochDays * 86'400'000LL;
    return static_cast<UDate>(ms);
}

// The reverse of ToUDate, leaving `out` untouched on failure. A UDate of 0 becomes 719162 days, or
// 62,135,596,800,000 ms, and then ticks.
bool FromUDate(UDate u, DateTime& out) {
    const double ms = std::floor(u) + static_cast<double>(kUnixEpochDays) * kMsPerDay;
    // Written as a negated comparison so that NaN is refused too. The check has to come before the
    // cast, since converting an out-of-range double to an integer is undefined.
    if (!(ms >= 0.0) || ms >= 315'537'897'600'000.0) return false;  // before year 1 or from year 10000
    out = DateTime::FromTicks(static_cast<std::int64_t>(ms) * 10'000);
    return true;
}

}  // namespace

// The invariant culture, and one whose symbols ICU cannot load, keep the defaults of
// NumberSymbols.
NumberSymbols SymbolsOf(const std::string& name) {
    NumberSymbols sym;
    if (name.empty()) return sym;
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols dfs(LocaleOf(name), status);
    if (U_FAILURE(status)) return sym;
    sym.minus = Utf8(dfs.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
    sym.plus = Utf8(dfs.getSymbol(icu::DecimalFormatSymbols::kPlusSignSymbol));
    sym.decimal = Utf8(dfs.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    sym.group = Utf8(dfs.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    sym.infinity = Utf8(dfs.getSymbol(icu::DecimalFormatSymbols::kInfinitySymbol));
    sym.nan = Utf8(dfs.getSymbol(icu::DecimalFormatSymbols::kNaNSymbol));
    return sym;
}

namespace {

bool IsLanguageKnown(const icu::Locale& loc) {
    const std::string language = loc.getLanguage();
    if (language.empty()) return false;
    // The installed locales' ids, read as they are: making a Locale of each of the several
    // hundred costs more than the rest of a headless start.
    const int32_t count = uloc_countAvailable();
    char known[ULOC_LANG_CAPACITY];
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = uloc_getLanguage(uloc_getAvailable(i), known, sizeof known, &status);
        // A code that exactly fills the buffer is reported as a success with a warning but has no
        // terminating zero, so the length is checked before comparing.
        if (U_SUCCESS(status) && n < static_cast<int32_t>(sizeof known) && language == known) return true;
    }
    return false;
}

}  // namespace

// Cuts the modifier and then the encoding, and puts a script modifier back as a subtag:
// sr_RS.UTF-8@latin is cut to sr_RS, becomes sr-RS, and ends as sr-Latn-RS. Other modifiers are
// dropped, and a name that yields no language gives en-US.
std::string CultureInfo::NameFromPosixLocale(std::string_view posix) {
    std::string id(posix);
    std::string modifier;
    if (auto at = id.find('@'); at != std::string::npos) {
        modifier = id.substr(at + 1);
        id.erase(at);
    }
    if (auto dot = id.find('.'); dot != std::string::npos) id.erase(dot);
    if (id.empty() || id == "C" || id == "POSIX") return "en-US";
    icu::Locale loc(id.c_str());
    if (loc.isBogus() || std::string(loc.getLanguage()).empty()) return "en-US";
    std::string script;
    if (modifier == "latin")
        script = "Latn";
    else if (modifier == "cyrillic")
        script = "Cyrl";
    UErrorCode status = U_ZERO_ERROR;
    std::string tag = loc.toLanguageTag<std::string>(status);
    if (U_FAILURE(status) || tag.empty() || tag == "und") return "en-US";
    if (!script.empty()) {
        const auto dash = tag.find('-');
        // The script belongs directly after the language, so it goes in before the first dash, or
        // at the end when the tag is a language alone.
        tag = dash == std::string::npos ? tag + "-" + script : tag.substr(0, dash) + "-" + script + tag.substr(dash);
    }
    return tag;
}

std::string CultureInfo::NameFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        // A variable set to an empty string counts as unset. The first non-empty one decides, even
        // if it is C and so gives en-US.
        if (const char* value = std::getenv(var); value && *value) return NameFromPosixLocale(value);
    }
    return "en-US";
}

std::optional<CultureInfo> CultureInfo::GetCultureInfo(std::string_view name) {
    if (name.empty()) return InvariantCulture();
    UErrorCode status = U_ZERO_ERROR;
    int32_t parsed = 0;
    char id[ULOC_FULLNAME_CAPACITY];
    const std::string tag(name);
    uloc_forLanguageTag(tag.c_str(), id, sizeof id, &parsed, &status);
    // ICU may succeed on just the well-formed start of a tag and report how much it read, so the
    // whole length must have been consumed.
    if (U_FAILURE(status) || parsed != static_cast<int32_t>(tag.size())) return std::nullopt;
    icu::Locale loc(id);
    if (loc.isBogus() || !IsLanguageKnown(loc)) return std::nullopt;
    status = U_ZERO_ERROR;
    std::string canonical = loc.toLanguageTag<std::string>(status);
    if (U_FAILURE(status)) return std::nullopt;
    // The culture carries ICU's canonical spelling, so de-de and de-DE give cultures that compare
    // equal.
    return CultureInfo(canonical);
}

std::string CultureInfo::GeneralDateTimePattern() const {
    return Utf8(Patterns(name_).front());
}

std::string CultureInfo::FormatGeneralDateTime(DateTime value) const {
    auto f = Formatter(Patterns(name_).front(), name_);
    // Without a formatter the date is still written, in ISO form.
    if (!f) return value.ToIsoString();
    icu::UnicodeString out;
    f->format(ToUDate(value.TruncatedToSecond()), out);
    return Utf8(out);
}

// ICU writes a narrow or a no-break space in some patterns (before AM/PM, in French times)
// where a person or another writer puts a plain one: both sides read them as plain spaces.
icu::UnicodeString PlainSpaces(icu::UnicodeString s) {
    s.findAndReplace(icu::UnicodeString(u"\u202F"), icu::UnicodeString(u" "));
    s.findAndReplace(icu::UnicodeString(u"\u00A0"), icu::UnicodeString(u" "));
    return s;
}

// The first pattern that fits decides, and `out` is written only then. Outer white space is
// trimmed and wide spaces are flattened in both text and pattern, so typed text matches ICU's own.
bool CultureInfo::TryParseDateTime(std::string_view text, DateTime& out) const {
    const icu::UnicodeString input = PlainSpaces(icu::UnicodeString::fromUTF8(Trim(text)));
    if (input.isEmpty()) return false;
    for (const icu::UnicodeString& pattern : Patterns(name_)) {
        auto f = Formatter(PlainSpaces(pattern), name_);
        if (!f) continue;
        icu::ParsePosition pos(0);
        const UDate when = f->parse(input, pos);
        // ICU stops quietly at the end of what the pattern covers, so leftover text counts as a
        // mismatch. Otherwise the date-only form would accept a text with a time and lose the
        // time.
        if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) continue;
        if (FromUDate(when, out)) return true;
    }
    return false;
}

}  // namespace engine
