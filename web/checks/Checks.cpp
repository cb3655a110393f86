// Checks of what only the page's build has: its cultures over the browser's Intl, and the
// number conversions its older C++ library lacks. Runs under node (whose Intl has the same ICU
// data as a browser's): node build-web/checks/curlshot_web_checks.js
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "engine/services/Culture.h"
#include "engine/services/DateTime.h"

namespace {

// Five groups of checks run one after another and report through Expect, which tallies into the
// two counters here and prints only the failures. A failed check doesn't end the run, so one pass
// lists every failure it reaches. The groups share no other state declared here, and main turns
// the tally into the exit code.
int g_failed = 0, g_passed = 0;

void Expect(bool ok, const std::string& what) {
    if (ok) {
        ++g_passed;
    } else {
        ++g_failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

// Gives an empty optional for a name that is no culture. Only DatesRoundTrip tests for that before
// going on; the tables of DatesRead and Numbers dereference the result at once, so their rows must
// name cultures that exist.
std::optional<engine::CultureInfo> Culture(const char* name) { return engine::CultureInfo::GetCultureInfo(name); }

// What each culture writes is read back to the same second, single-digit fields and 12-hour
// clocks included.
void DatesRoundTrip() {
    // Chosen for the edges of a 12-hour clock: 13:37 needs its PM mark, 0:00 is written as 12 AM
    // and 12:30 as 12 PM. The second moment has a single digit in every field but the year.
    const engine::DateTime moments[] = {engine::DateTime::FromParts(2026, 12, 23, 13, 37, 14),
                                        engine::DateTime::FromParts(2026, 1, 3, 4, 5, 6),
                                        engine::DateTime::FromParts(2027, 7, 9, 0, 0, 0),
                                        engine::DateTime::FromParts(2027, 7, 9, 12, 30, 59)};
    for (const char* name : {"", "en-US", "en-GB", "de-DE", "fr-FR", "ja-JP", "ko-KR", "ar-EG", "hi-IN", "nl-NL", "pt-BR"}) {
        const auto culture = Culture(name);
        Expect(culture.has_value(), std::string("the culture '") + name + "' is known");
        // The failure is already counted; skipping keeps the empty optional from being
        // dereferenced and lets the remaining cultures run.
        if (!culture) continue;
        for (const engine::DateTime& when : moments) {
            const std::string text = culture->FormatGeneralDateTime(when);
            engine::DateTime back;
            Expect(culture->TryParseDateTime(text, back) && back == when,
                   std::string(name) + ": '" + text + "' reads back as " + when.ToIsoString() + " (got " + back.ToIsoString() + ")");
        }
    }
}

// The forms a person or another writer uses, and what is no date.
void DatesRead() {
    struct Case {
        const char* culture;
        const char* text;
        bool ok;
        // Read only when ok is true; refused rows fill them with zeros.
        int y, mo, d, h, mi, s;
    };
    // A missing part reads as zero: no seconds gives :00, no time gives midnight. The refused rows
    // include a day its month lacks (31 February), an hour of 13 with PM, and text left over after
    // a full date.
    const Case cases[] = {
        {"en-US", "12/23/2026 1:37:14 PM", true, 2026, 12, 23, 13, 37, 14},
        {"en-US", "12/23/2026 1:37 PM", true, 2026, 12, 23, 13, 37, 0},
        {"en-US", "12/23/2026 13:37:14", true, 2026, 12, 23, 13, 37, 14},
        {"en-US", "12/23/2026", true, 2026, 12, 23, 0, 0, 0},
        {"en-US", "2026-12-23 01:37:14", true, 2026, 12, 23, 1, 37, 14},
        {"en-US", "  12/23/2026 1:37:14 pm  ", true, 2026, 12, 23, 13, 37, 14},
        {"de-DE", "23.12.2026 13:37:14", true, 2026, 12, 23, 13, 37, 14},
        {"", "12/23/2026 13:37:14", true, 2026, 12, 23, 13, 37, 14},
        {"de-DE", "31.02.2026 10:00:00", false, 0, 0, 0, 0, 0, 0},
        {"en-US", "13/45/2026", false, 0, 0, 0, 0, 0, 0},
        {"en-US", "12/23/2026 13:37:14 PM", false, 0, 0, 0, 0, 0, 0},
        {"en-US", "", false, 0, 0, 0, 0, 0, 0},
        {"en-US", "yesterday", false, 0, 0, 0, 0, 0, 0},
        {"de-DE", "23.12.2026 13:37:14 extra", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        engine::DateTime got;
        const bool ok = Culture(c.culture)->TryParseDateTime(c.text, got);
        const std::string what = std::string(c.culture) + ": '" + c.text + "'";
        Expect(ok == c.ok, what + (c.ok ? " reads" : " is refused"));
        // Compared only when the text was read and should have been, so a wrongly refused row
        // counts as one failure, not two.
        if (ok && c.ok) Expect(got == engine::DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s), what + " reads as given");
    }
    // The exact text is pinned here because a round trip would also pass if writer and reader
    // agreed on some other form.
    Expect(Culture("en-US")->FormatGeneralDateTime(engine::DateTime::FromParts(2026, 12, 23, 13, 37, 14)) ==
               "12/23/2026 1:37:14 PM",
           "en-US writes 12/23/2026 1:37:14 PM");
    Expect(Culture("de-DE")->FormatGeneralDateTime(engine::DateTime::FromParts(2026, 12, 23, 13, 37, 14)) == "23.12.2026 13:37:14",
           "de-DE writes 23.12.2026 13:37:14");
}

void Names() {
    Expect(!Culture("xx-YY"), "an unknown language is no culture");
    Expect(!Culture("not a tag"), "a malformed tag is no culture");
    // The first half guards the dereference in the second.
    Expect(Culture("de-de") && Culture("de-de")->Name() == "de-DE", "tags are canonical");
    Expect(engine::CultureInfo::NameFromPosixLocale("de_DE.UTF-8") == "de-DE", "de_DE.UTF-8 is de-DE");
    Expect(engine::CultureInfo::NameFromPosixLocale("C") == "en-US", "C is en-US");
}

void Numbers() {
    struct Case {
        const char* culture;
        const char* text;
        bool ok;
        double value;
    };
    // Separators follow the culture: the point groups digits in de-DE but marks decimals in en-US.
    // Group sizes aren't enforced, so "1,2,3" reads as 123.
    const Case cases[] = {
        {"de-DE", "1.234,5", true, 1234.5}, {"fr-FR", "1 234,5", true, 1234.5}, {"en-US", "-1,234.5", true, -1234.5},
        {"en-US", "1e3", true, 1000.0},     {"en-US", "1,2,3", true, 123.0},    {"en-US", "abc", false, 0},
        {"de-DE", "1,5", true, 1.5},        {"", "2.5", true, 2.5},              {"en-US", "", false, 0},
    };
    for (const Case& c : cases) {
        double got = 0;
        const bool ok = Culture(c.culture)->TryParseDouble(c.text, got);
        // Comparing doubles with == is sound here, since each expected value, such as 1234.5, is
        // exact in binary.
        Expect(ok == c.ok && (!ok || got == c.value), std::string(c.culture) + ": '" + c.text + "' as a number");
    }
    std::int32_t n = 0;
    Expect(Culture("en-US")->TryParseInt32(" -42 ", n) && n == -42, "' -42 ' is -42");
    // One above the largest 32-bit value, 2147483647: it must be refused, not wrapped.
    Expect(!Culture("en-US")->TryParseInt32("2147483648", n), "2147483648 is no 32-bit integer");
}

// The conversions the page's own C++ library lacks (web/compat/charconv).
void CharConv() {
    // Generic so that the argument's type picks the overload: 0.1f needs only "0.1" as a float,
    // but would need many more digits once widened to double. to_chars writes no terminating null,
    // hence the string is cut at r.ptr.
    auto write = [](auto value) {
        char text[64];
        const auto r = std::to_chars(text, text + sizeof text, value);
        return r.ec == std::errc{} ? std::string(text, r.ptr) : std::string("error");
    };
    Expect(write(0.1f) == "0.1", "0.1f writes as 0.1");
    Expect(write(1.0 / 3.0) == "0.3333333333333333", "1/3 writes its shortest exact form");
    Expect(write(1e20) == "1e+20", "1e20 writes as 1e+20");
    // 16777217 is 2^24 + 1, which a float can't hold; the literal is already 16777216 before it is
    // written.
    for (float f : {3.14159f, 1e-7f, 123456.78f, -0.5f, 16777217.0f}) {
        const std::string text = write(f);
        float back = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        Expect(r.ec == std::errc{} && back == f, "float " + text + " reads back");
    }
    double d = 0;
    const std::string plus = "+1", letters = "abc", partial = "2.5x";
    // from_chars takes a leading minus but no plus, unlike strtod.
    Expect(std::from_chars(plus.data(), plus.data() + plus.size(), d).ec == std::errc::invalid_argument, "'+1' is refused");
    Expect(std::from_chars(letters.data(), letters.data() + letters.size(), d).ec == std::errc::invalid_argument, "'abc' is refused");
    // Trailing text is no error: ptr marks the first unread character, here offset 3, after "2.5".
    const auto r = std::from_chars(partial.data(), partial.data() + partial.size(), d);
    Expect(r.ec == std::errc{} && d == 2.5 && r.ptr == partial.data() + 3, "'2.5x' reads 2.5 and stops at x");
    char small[2];
    // Even the shortest form, "12345", needs five characters and the buffer has two.
    Expect(std::to_chars(small, small + sizeof small, 12345.0).ec == std::errc::value_too_large, "too small a buffer is said so");
}

}  // namespace

int main() {
    DatesRoundTrip();
    DatesRead();
    Names();
    Numbers();
    CharConv();
    std::printf("web checks: %d passed, %d failed\n", g_passed, g_failed);
    // A nonzero exit code lets a calling script or test runner see the failure without reading the
    // output.
    return g_failed == 0 ? 0 : 1;
}
