// The language and plural rules in a web page: the browser's first language is the player's,
// and the plural rules of the game's languages for whole counts are written out here (ICU's
// data, which the desktop reads, is not in the page). Any other language counts as English.
#include <string>
#include <string_view>

#include "engine/services/Culture.h"
#include "engine/services/Language.h"

namespace engine {

std::string MessageLanguageFromEnvironment() {
    return CultureInfo::NameFromEnvironment();
}

std::string PluralCategory(std::string_view languageTag, std::int64_t count) {
    const std::string_view language = languageTag.substr(0, languageTag.find('-'));
    const std::int64_t n = count < 0 ? -count : count;
    // A million and its whole multiples take "many" in the Romance languages.
    const bool millions = n != 0 && n % 1000000 == 0;
    if (language == "pt" || language == "fr") {
        if (n == 0 || n == 1) return "one";
        return millions ? "many" : "other";
    }
    if (language == "es" || language == "it") {
        if (n == 1) return "one";
        return millions ? "many" : "other";
    }
    return n == 1 ? "one" : "other";
}

}  // namespace engine
