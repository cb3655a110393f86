#pragma once
// The language a player reads, as the desktop names it, and the plural rules of a language,
// on ICU. Texts only: the culture that writes and reads dates and numbers is Culture's.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The language of messages from the environment as a language tag: the first entry of
// LANGUAGE, else LC_ALL, LC_MESSAGES, LANG (the first one set); "en-US" for none, C or POSIX.
std::string MessageLanguageFromEnvironment();

// The plural category of a count in a language: "zero", "one", "two", "few", "many" or
// "other", as the language's rules have it ("other" for a tag ICU cannot read).
std::string PluralCategory(std::string_view languageTag, std::int64_t count);

}  // namespace engine
