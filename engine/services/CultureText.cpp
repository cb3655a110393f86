/*
 * Reads whole and fractional numbers from text by a culture's symbols, with the string helpers
 * that reading needs. Both parsers trim the text, take one optional sign and then work through the
 * rest from the front; when they return false, the output keeps its old value. The reading of
 * doubles rewrites the text into a plain form, with a dot and no group separators, and leaves the
 * conversion to std::from_chars, which ignores the process locale.
 */
#include "engine/services/CultureText.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "engine/services/Culture.h"

namespace engine {

namespace {

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The sign, either the culture's or the ASCII one (bidi marks in some cultures' signs make the
// plain one the one people type).
bool EatSign(std::string_view& s, const NumberSymbols& sym, bool& negative) {
    // Reset first, because callers ignore the returned bool: a missing sign just means positive.
    // One sign is taken at most, so "--5" leaves "-5", which then fails as a digit.
    negative = false;
    if (EatPrefix(s, sym.minus) || EatPrefix(s, "-"))
        negative = true;
    else if (!(EatPrefix(s, sym.plus) || EatPrefix(s, "+")))
        return false;
    return true;
}

}  // namespace

const CultureInfo& CultureInfo::InvariantCulture() {
    static const CultureInfo invariant{std::string()};
    return invariant;
}

CultureInfo CultureInfo::CurrentCulture() {
    const std::string name = NameFromEnvironment();
    if (auto culture = GetCultureInfo(name)) return *culture;
    Log::Warning("The device culture " + name + " is unknown; using en-US");
    return CultureInfo("en-US");
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    return s;
}

bool EatPrefix(std::string_view& s, std::string_view prefix) {
    // An empty prefix must not match: the group loop in TryParseDouble would otherwise go round
    // without consuming a character. substr clamps its length, so an `s` shorter than the prefix
    // compares unequal.
    if (prefix.empty() || s.substr(0, prefix.size()) != prefix) return false;
    s.remove_prefix(prefix.size());
    return true;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded; other bytes, such as those of accented letters in UTF-8, must
        // match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool CultureInfo::TryParseInt32(std::string_view text, std::int32_t& out) const {
    const NumberSymbols sym = SymbolsOf(name_);
    std::string_view s = Trim(text);
    bool negative = false;
    EatSign(s, sym, negative);
    if (s.empty()) return false;
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // One past INT32_MAX is let through for "-2147483648"; without the minus, the range check
        // below rejects it.
        if (value > std::int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool CultureInfo::TryParseDouble(std::string_view text, double& out) const {
    const NumberSymbols sym = SymbolsOf(name_);
    std::string_view s = Trim(text);
    bool negative = false;
    EatSign(s, sym, negative);
    if (EqualsIgnoreCase(s, sym.infinity) || EqualsIgnoreCase(s, "Infinity") || s == "\u221E") {
        out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (EqualsIgnoreCase(s, sym.nan) || EqualsIgnoreCase(s, "NaN")) {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    std::string clean;
    int intDigits = 0, fracDigits = 0, leadingZeros = 0;
    while (!s.empty()) {
        if (s.front() >= '0' && s.front() <= '9') {
            // Counts zeros only while every digit so far was zero: "007" gives 2 leading zeros out
            // of 3 digits, "100" gives none.
            if (intDigits == leadingZeros && s.front() == '0') ++leadingZeros;
            clean.push_back(s.front());
            ++intDigits;
            s.remove_prefix(1);
        } else if (intDigits > 0 && EatPrefix(s, sym.group)) {
        } else {
            break;
        }
    }
    if (EatPrefix(s, sym.decimal)) {
        clean.push_back('.');
        while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
            clean.push_back(s.front());
            ++fracDigits;
            s.remove_prefix(1);
        }
    }
    // One digit on either side of the decimal symbol is enough: "5." and ".5" pass, a lone "."
    // does not.
    if (intDigits + fracDigits == 0) return false;
    long exponent = 0;
    if (!s.empty() && (s.front() == 'e' || s.front() == 'E')) {
        s.remove_prefix(1);
        bool expNegative = false;
        EatSign(s, sym, expNegative);
        if (s.empty()) return false;
        clean.push_back('e');
        if (expNegative) clean.push_back('-');
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            clean.push_back(c);
            // The exponent stops growing once it reaches 100000, so a long run of digits cannot
            // overflow it; from_chars still gets them all.
            if (exponent < 100000) exponent = exponent * 10 + (c - '0');
        }
        if (expNegative) exponent = -exponent;
        s = {};
    }
    if (!s.empty()) return false;
    double value = 0;
    const auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // from_chars leaves `value` as it was and does not say which end was passed, so the size is
    // worked out from the digits.
    if (ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero, as a float parse conventionally does.
        const long magnitude = (intDigits - leadingZeros) + exponent;
        // "1e400" has magnitude 1 + 400 and reads as infinity; "1e-400" has 1 - 400 and reads as
        // zero.
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != clean.data() + clean.size()) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

bool CultureInfo::TryParseFloat(std::string_view text, float& out) const {
    double value = 0;
    if (!TryParseDouble(text, value)) return false;
    out = static_cast<float>(value);
    return true;
}

}  // namespace engine
