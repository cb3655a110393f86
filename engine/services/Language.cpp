#include "engine/services/Language.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "engine/core/Log.h"
#include "engine/services/Culture.h"

namespace engine {

std::string MessageLanguageFromEnvironment() {
    // GNU's LANGUAGE is a list of preferences, the first one wins; it is ignored under the C
    // locale, as gettext does.
    const char* all = std::getenv("LC_ALL");
    const char* messages = std::getenv("LC_MESSAGES");
    const char* lang = std::getenv("LANG");
    const char* locale = all && *all ? all : messages && *messages ? messages : lang && *lang ? lang : nullptr;
    const std::string name = locale ? CultureInfo::NameFromPosixLocale(locale) : "en-US";
    const bool plainC = !locale || std::string_view(locale) == "C" || std::string_view(locale) == "POSIX";
    if (const char* list = std::getenv("LANGUAGE"); list && *list && !plainC) {
        std::string_view first(list);
        first = first.substr(0, first.find(':'));
        if (!first.empty()) return CultureInfo::NameFromPosixLocale(first);
    }
    return name;
}

std::string PluralCategory(std::string_view languageTag, std::int64_t count) {
    // The rules of a language, made once: ICU builds them from its data on every call otherwise.
    static std::map<std::string, std::unique_ptr<icu::PluralRules>, std::less<>> rules;
    auto it = rules.find(languageTag);
    if (it == rules.end()) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icu::Locale::forLanguageTag(std::string(languageTag), status);
        std::unique_ptr<icu::PluralRules> made;
        if (U_SUCCESS(status)) made.reset(icu::PluralRules::forLocale(locale, status));
        if (U_FAILURE(status)) {
            Log::Warning("Plural rules: no rules for " + Log::Quote(languageTag) + "; every count reads as 'other'");
            made.reset();
        }
        it = rules.emplace(std::string(languageTag), std::move(made)).first;
    }
    if (!it->second) return "other";
    std::string out;
    it->second->select(static_cast<double>(count)).toUTF8String(out);
    return out;
}

}  // namespace engine
