#pragma once
// Every text a player reads, looked up by key in the string tables of data/lang/ (en.json,
// de.json, ...). English is the base: a key a language's table lacks reads in English, and a
// key no table has reads as the key itself (logged once), so a gap shows and loses nothing.
// A table is a JSON object of texts by key; a text that depends on a count is an object of
// its plural forms ("one", "other", and whatever else the language's rules name), chosen by
// the language's plural rules (ICU). Texts may hold {0}, {1}... for values given at use.
// Texts only: dates and numbers keep the culture the profile's stored dates are written in.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class Strings {
public:
    struct Language {
        const char* tag;   // its table's name in data/lang/ and its tag for the plural rules
        const char* name;  // in the language itself
    };
    // The languages offered, English first.
    static const std::vector<Language>& Languages();
    // The offered language nearest a system's language tag: the same tag, else the same
    // language ("de-AT" -> "de", "pt-PT" -> "pt-BR"), else English.
    static std::string BestMatch(std::string_view systemTag);
    // The name of an offered language in itself; the tag for another.
    static std::string NameOf(std::string_view tag);

    // Reads English and then the language's table over it; an unknown language or a table
    // that cannot be read keeps English (logged).
    static void Use(std::string_view tag);
    static const std::string& InUse();
    // Counts the tables read: a text that outlives its scene (the overlay's) reads its key
    // again when this changes.
    static int Generation();

    static const std::string& Get(std::string_view key);
    // The text with {0}, {1}... replaced by the values in order.
    static std::string Format(std::string_view key, std::initializer_list<std::string_view> values);
    // The form for `count` by the plural rules of the language in use, {0} replaced by the
    // count and {1}, {2}... by the further values. A form the table lacks falls back to "other".
    static std::string Count(std::string_view key, std::int64_t count, std::initializer_list<std::string_view> more = {});

    // One entry of a table: a text, or plural forms by category.
    struct Entry {
        std::string text;
        std::map<std::string, std::string, std::less<>> forms;
        bool Plural() const { return !forms.empty(); }
    };
    using Table = std::map<std::string, Entry, std::less<>>;
    // A table file as read; nullopt, with the reason, when it is not a JSON object of texts
    // and plural forms.
    static std::optional<Table> ReadTable(const std::filesystem::path& file, std::string& error);
    static std::filesystem::path TableFile(std::string_view tag);
    static constexpr std::size_t kMaxTableBytes = 1024 * 1024;
};

// The text of a key in the language in use.
inline const std::string& T(std::string_view key) {
    return Strings::Get(key);
}

}  // namespace game
