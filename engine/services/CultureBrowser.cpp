// Cultures in a web page, from the browser's own Intl data: smaller than any ICU build the page
// could carry. A culture's general date form is made from how Intl writes a known moment (the
// order of day, month and year, the separators, 12- or 24-hour time and the AM/PM words); the
// game then writes and reads that form itself, so what it stored reads back the same.
#include "engine/services/Culture.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/CultureText.h"

namespace engine {

namespace {

// Writes `json` (a small object) for `tag` into a buffer the caller frees; null when the
// browser does not know the tag.
EM_JS(char*, IntlDescribe, (const char* tag), {
    try {
        var name = UTF8ToString(tag);
        var canonical = Intl.getCanonicalLocales(name)[0];
        if (!canonical || Intl.DateTimeFormat.supportedLocalesOf([canonical]).length === 0) return 0;
        // 3 January 2026, 04:05:06 and 16:05:06, as wall-clock readings (UTC on both sides).
        var am = new Date(Date.UTC(2026, 0, 3, 4, 5, 6)), pm = new Date(Date.UTC(2026, 0, 3, 16, 5, 6));
        var dateParts = new Intl.DateTimeFormat(canonical, {year: "numeric", month: "numeric", day: "numeric", timeZone: "UTC"})
            .formatToParts(am);
        var timeFormat = new Intl.DateTimeFormat(canonical, {hour: "numeric", minute: "2-digit", second: "2-digit", timeZone: "UTC"});
        var hourCycle = timeFormat.resolvedOptions().hourCycle || "h23";
        var period = function(d) {
            var p = timeFormat.formatToParts(d).find(function(x) { return x.type === "dayPeriod"; });
            return p ? p.value : "";
        };
        var numberParts = new Intl.NumberFormat(canonical).formatToParts(-12345.5);
        var symbol = function(type, fallback) {
            var p = numberParts.find(function(x) { return x.type === type; });
            return p ? p.value : fallback;
        };
        var out = JSON.stringify({
            name: canonical,
            date: dateParts.map(function(p) { return [p.type, p.value]; }),
            time: timeFormat.formatToParts(am).map(function(p) { return [p.type, p.value]; }),
            h12: hourCycle === "h12" || hourCycle === "h11",
            am: period(am), pm: period(pm),
            minus: symbol("minusSign", "-"), decimal: symbol("decimal", "."), group: symbol("group", ","),
            infinity: new Intl.NumberFormat(canonical).format(Infinity), nan: new Intl.NumberFormat(canonical).format(NaN)
        });
        var size = lengthBytesUTF8(out) + 1;
        var buffer = _malloc(size);
        stringToUTF8(out, buffer, size);
        return buffer;
    } catch (err) {
        return 0;
    }
});

EM_JS(char*, BrowserLanguage, (), {
    var nav = typeof navigator !== "undefined" ? navigator : {};
    var name = (nav.languages && nav.languages[0]) || nav.language || "en-US";
    var size = lengthBytesUTF8(name) + 1;
    var buffer = _malloc(size);
    stringToUTF8(name, buffer, size);
    return buffer;
});

// One piece of a date form: a field (y, M, d, H, h, m, s, a) of a width, or literal text.
struct Piece {
    char field = 0;
    int width = 0;
    std::string text;
};

struct CultureData {
    std::string name;
    std::vector<std::vector<Piece>> patterns;  // the general form first, then the other readable ones
    std::string am = "AM", pm = "PM";
    NumberSymbols numbers;
};

// Browsers write a narrow or a no-break space in some forms (before AM/PM, in French times)
// where a person types a plain one: both sides read them as plain spaces.
std::string PlainSpaces(std::string s) {
    for (const std::string_view wide : {"\u202F", "\u00A0"})
        for (std::size_t at; (at = s.find(wide)) != std::string::npos;) s.replace(at, wide.size(), " ");
    return s;
}

// A pattern in ICU's letters (yyyy, MM, d, HH, h, mm, ss, a and 'quoted' text).
std::vector<Piece> Parse(std::string_view pattern) {
    std::vector<Piece> out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            const std::size_t end = pattern.find('\'', i + 1);
            out.push_back({0, 0, std::string(pattern.substr(i + 1, end - i - 1))});
            i = end == std::string_view::npos ? pattern.size() : end + 1;
        } else if (std::string_view("yMdHhmsa").find(c) != std::string_view::npos) {
            std::size_t j = i;
            while (j < pattern.size() && pattern[j] == c) ++j;
            out.push_back({c, static_cast<int>(j - i), {}});
            i = j;
        } else {
            if (out.empty() || out.back().field) out.push_back({});
            out.back().text.push_back(c);
            ++i;
        }
    }
    return out;
}

std::string Pattern(const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& p : pieces) {
        if (p.field) out.append(static_cast<std::size_t>(p.width), p.field);
        else if (p.text.find_first_of("yMdHhmsa'") != std::string::npos) out += "'" + p.text + "'";
        else out += p.text;
    }
    return out;
}

// The pieces Intl gave for the known moment, as fields: a value with a leading zero is two wide.
std::vector<Piece> FromIntl(const nlohmann::json& parts) {
    std::vector<Piece> out;
    for (const auto& part : parts) {
        const std::string type = part.at(0).get<std::string>();
        const std::string value = PlainSpaces(part.at(1).get<std::string>());
        const int width = value.size() >= 2 && value[0] == '0' ? 2 : 1;
        if (type == "year") out.push_back({'y', 4, {}});
        else if (type == "month") out.push_back({'M', width, {}});
        else if (type == "day") out.push_back({'d', width, {}});
        else if (type == "hour") out.push_back({'H', width, {}});  // made 'h' below for a 12-hour clock
        else if (type == "minute") out.push_back({'m', 2, {}});
        else if (type == "second") out.push_back({'s', 2, {}});
        else if (type == "dayPeriod") out.push_back({'a', 1, {}});
        else out.push_back({0, 0, value});
    }
    return out;
}

std::vector<Piece> Join(std::vector<Piece> a, std::string_view between, const std::vector<Piece>& b) {
    a.push_back({0, 0, std::string(between)});
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The time without its seconds (and the separator before them).
std::vector<Piece> WithoutSeconds(const std::vector<Piece>& time) {
    std::vector<Piece> out;
    for (std::size_t i = 0; i < time.size(); ++i) {
        if (time[i].field == 's') {
            if (!out.empty() && !out.back().field) out.pop_back();
            continue;
        }
        out.push_back(time[i]);
    }
    return out;
}

std::unique_ptr<CultureData> Describe(const std::string& tag) {
    char* raw = IntlDescribe(tag.c_str());
    if (!raw) return nullptr;
    const nlohmann::json j = nlohmann::json::parse(raw, nullptr, false);
    std::free(raw);
    if (j.is_discarded()) return nullptr;
    auto data = std::make_unique<CultureData>();
    try {
        data->name = j.at("name").get<std::string>();
        const std::vector<Piece> date = FromIntl(j.at("date"));
        std::vector<Piece> time = FromIntl(j.at("time"));
        if (j.at("h12").get<bool>())
            for (Piece& p : time)
                if (p.field == 'H') p.field = 'h';
        if (const std::string am = PlainSpaces(j.at("am").get<std::string>()); !am.empty()) data->am = am;
        if (const std::string pm = PlainSpaces(j.at("pm").get<std::string>()); !pm.empty()) data->pm = pm;
        data->patterns = {Join(date, " ", time), Join(date, " ", WithoutSeconds(time)), Join(date, " ", Parse("H:mm:ss")),
                          Join(date, " ", Parse("H:mm")), date};
        data->numbers.minus = j.at("minus").get<std::string>();
        data->numbers.decimal = j.at("decimal").get<std::string>();
        data->numbers.group = PlainSpaces(j.at("group").get<std::string>());
        data->numbers.infinity = j.at("infinity").get<std::string>();
        data->numbers.nan = j.at("nan").get<std::string>();
    } catch (const nlohmann::json::exception& e) {
        Log::Warning("Culture: the browser's description of " + tag + " is not understood (" + e.what() + ")");
        return nullptr;
    }
    return data;
}

// Cultures are looked up often (each stored date read) and the browser's answer never changes.
const CultureData* Lookup(const std::string& tag) {
    static std::map<std::string, std::unique_ptr<CultureData>> known;
    auto it = known.find(tag);
    if (it == known.end()) it = known.emplace(tag, Describe(tag)).first;
    return it->second.get();
}

const CultureData& Invariant() {
    static const CultureData invariant = [] {
        CultureData d;
        d.patterns = {Parse("MM/dd/yyyy HH:mm:ss"), Parse("MM/dd/yyyy HH:mm"), Parse("MM/dd/yyyy")};
        return d;
    }();
    return invariant;
}

const CultureData& DataOf(const std::string& name) {
    if (name.empty()) return Invariant();
    const CultureData* data = Lookup(name);
    return data ? *data : Invariant();
}

const std::vector<std::vector<Piece>>& IsoPatterns() {
    static const std::vector<std::vector<Piece>> iso = {Parse("yyyy-MM-dd'T'HH:mm:ss"), Parse("yyyy-MM-dd HH:mm:ss"),
                                                        Parse("yyyy-MM-dd")};
    return iso;
}

std::string Number(int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

std::string Format(const std::vector<Piece>& pieces, const CultureData& data, DateTime value) {
    std::string out;
    for (const Piece& p : pieces) {
        switch (p.field) {
            case 'y': out += Number(value.Year(), p.width); break;
            case 'M': out += Number(value.Month(), p.width); break;
            case 'd': out += Number(value.Day(), p.width); break;
            case 'H': out += Number(value.Hour(), p.width); break;
            case 'h': out += Number(value.Hour() % 12 == 0 ? 12 : value.Hour() % 12, p.width); break;
            case 'm': out += Number(value.Minute(), p.width); break;
            case 's': out += Number(value.Second(), p.width); break;
            case 'a': out += value.Hour() < 12 ? data.am : data.pm; break;
            default: out += p.text; break;
        }
    }
    return out;
}

// Reads `text` whole in the form of `pieces`: a two-wide field takes exactly two digits, a
// one-wide one one or two, a year one to four.
bool Read(const std::vector<Piece>& pieces, const CultureData& data, std::string_view text, DateTime& out) {
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
    int period = -1;  // 0 AM, 1 PM
    bool twelveHour = false;
    for (const Piece& p : pieces) {
        if (!p.field) {
            if (!EatPrefix(text, p.text)) return false;
            continue;
        }
        if (p.field == 'a') {
            // The culture's word, or the English one people type anywhere.
            auto eat = [&](const std::string& word, std::string_view ascii) {
                if (EatPrefix(text, word)) return true;
                if (!EqualsIgnoreCase(text.substr(0, 2), ascii)) return false;
                text.remove_prefix(2);
                return true;
            };
            if (eat(data.am, "AM")) period = 0;
            else if (eat(data.pm, "PM")) period = 1;
            else return false;
            continue;
        }
        const int most = p.field == 'y' ? 4 : 2, least = p.width >= 2 && p.field != 'y' ? 2 : 1;
        int value = 0, digits = 0;
        while (digits < most && !text.empty() && text.front() >= '0' && text.front() <= '9') {
            value = value * 10 + (text.front() - '0');
            text.remove_prefix(1);
            ++digits;
        }
        if (digits < least) return false;
        switch (p.field) {
            case 'y': year = value; break;
            case 'M': month = value; break;
            case 'd': day = value; break;
            case 'H': hour = value; break;
            case 'h': hour = value; twelveHour = true; break;
            case 'm': minute = value; break;
            case 's': second = value; break;
            default: break;
        }
    }
    if (!text.empty() || year < 1 || month < 0 || day < 0) return false;
    if (twelveHour) {
        if (hour < 1 || hour > 12 || period < 0) return false;
        hour = hour % 12 + (period == 1 ? 12 : 0);
    }
    bool valid = false;
    const DateTime when = DateTime::FromParts(year, month, day, hour, minute, second, &valid);
    if (!valid) return false;
    out = when;
    return true;
}

}  // namespace

NumberSymbols SymbolsOf(const std::string& name) { return DataOf(name).numbers; }

std::string CultureInfo::NameFromPosixLocale(std::string_view posix) {
    std::string id(posix);
    if (auto at = id.find('@'); at != std::string::npos) id.erase(at);
    if (auto dot = id.find('.'); dot != std::string::npos) id.erase(dot);
    if (id.empty() || id == "C" || id == "POSIX") return "en-US";
    for (char& c : id)
        if (c == '_') c = '-';
    const CultureData* data = Lookup(id);
    return data ? data->name : "en-US";
}

std::string CultureInfo::NameFromEnvironment() {
    // A page has no environment of its own: the browser's first language is the player's.
    char* raw = BrowserLanguage();
    std::string name = raw ? raw : "en-US";
    std::free(raw);
    return name;
}

std::optional<CultureInfo> CultureInfo::GetCultureInfo(std::string_view name) {
    if (name.empty()) return InvariantCulture();
    const CultureData* data = Lookup(std::string(name));
    if (!data) return std::nullopt;
    return CultureInfo(data->name);
}

std::string CultureInfo::GeneralDateTimePattern() const { return Pattern(DataOf(name_).patterns.front()); }

std::string CultureInfo::FormatGeneralDateTime(DateTime value) const {
    const CultureData& data = DataOf(name_);
    return Format(data.patterns.front(), data, value.TruncatedToSecond());
}

bool CultureInfo::TryParseDateTime(std::string_view text, DateTime& out) const {
    const std::string input = PlainSpaces(std::string(Trim(text)));
    if (input.empty()) return false;
    const CultureData& data = DataOf(name_);
    for (const auto* list : {&data.patterns, &IsoPatterns()})
        for (const auto& pattern : *list)
            if (Read(pattern, data, input, out)) return true;
    return false;
}

}  // namespace engine
