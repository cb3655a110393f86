/*
 * Answers text lookups from one shared state that holds the merged table, the language in use and
 * a load counter. Loading puts the English table down first and lays the chosen language's entries
 * over it, so a lookup searches a single map and needs no fallback of its own. Get, Format and
 * Count all go through Find, which loads English if nothing has been loaded yet. Loading again
 * replaces the table, so pointers and references into it end there.
 */
#include "game/util/Strings.h"

#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/GameData.h"
#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/services/Language.h"

namespace game {

using engine::Log;

namespace {

struct State {
    // Set even when reading fails, so a missing file is not read again at each lookup.
    bool loaded = false;
    int generation = 0;
    std::string language = "en";
    Strings::Table table;
    std::set<std::string, std::less<>> missing;  // keys already logged
};

// Built on the first call, so a lookup made while other statics are being initialised still finds
// it ready.
State& Current() {
    static State state;
    return state;
}

void EnsureLoaded() {
    if (!Current().loaded) Strings::Use("en");
}

// The search resumes after the inserted value, so a value that contains the marker cannot loop
// forever. With "{0}{0}" and "12", the first pass gives "12{0}", the search goes on from 2, and
// the result is "1212".
std::string Replace(std::string text, std::string_view marker, std::string_view value) {
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
    return text;
}

const Strings::Entry* Find(std::string_view key) {
    EnsureLoaded();
    State& s = Current();
    if (auto it = s.table.find(key); it != s.table.end()) return &it->second;
    // The insert succeeds only the first time a key is missed, which keeps a text drawn every
    // frame from flooding the log.
    if (s.missing.insert(std::string(key)).second) Log::Warning("Texts: no table has the key " + Log::Quote(key));
    return nullptr;
}

}  // namespace

const std::vector<Strings::Language>& Strings::Languages() {
    // BestMatch returns the first entry that fits, so order matters if two entries share a
    // language. Use accepts only tags listed here.
    static const std::vector<Language> languages = {
        {"en", "English"}, {"de", "Deutsch"}, {"es", "Español"}, {"pt-BR", "Português (Brasil)"}, {"fr", "Français"},
    };
    return languages;
}

std::string Strings::BestMatch(std::string_view systemTag) {
    for (const Language& l : Languages())
        if (systemTag == l.tag) return l.tag;
    // Without a '-' the whole tag is kept, so a plain "pt" still meets "pt-BR", which is cut to
    // "pt" below.
    const std::string_view language = systemTag.substr(0, systemTag.find('-'));
    for (const Language& l : Languages()) {
        const std::string_view offered(l.tag);
        if (offered.substr(0, offered.find('-')) == language) return l.tag;
    }
    return "en";
}

std::string Strings::NameOf(std::string_view tag) {
    for (const Language& l : Languages())
        if (tag == l.tag) return l.name;
    return std::string(tag);
}

std::filesystem::path Strings::TableFile(std::string_view tag) {
    return engine::GameData::File("lang/" + std::string(tag) + ".json");
}

std::optional<Strings::Table> Strings::ReadTable(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (file.empty()) {
        error = "no game data folder";
        return std::nullopt;
    }
    if (!engine::ReadTextFile(file, kMaxTableBytes, text, error)) return std::nullopt;
    // With exceptions off, malformed JSON gives a discarded value, which the object check below
    // turns away too.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object()) {
        error = Log::Quote(file.string()) + " is not a JSON object";
        return std::nullopt;
    }
    Table table;
    for (const auto& [key, value] : root.items()) {
        Entry entry;
        if (value.is_string()) {
            entry.text = value.get<std::string>();
        } else if (value.is_object() && value.contains("other")) {
            for (const auto& [category, form] : value.items()) {
                // One bad form rejects the whole table, so Use never merges half a file.
                if (!form.is_string()) {
                    error = Log::Quote(file.string()) + ": the form " + category + " of " + key + " is not a text";
                    return std::nullopt;
                }
                entry.forms[category] = form.get<std::string>();
            }
        } else {
            error = Log::Quote(file.string()) + ": " + key + " is neither a text nor plural forms with \"other\"";
            return std::nullopt;
        }
        table.emplace(key, std::move(entry));
    }
    return table;
}

void Strings::Use(std::string_view tag) {
    State& s = Current();
    s.loaded = true;
    // Counted even if reading fails below, because the old table is gone either way.
    ++s.generation;
    s.missing.clear();
    std::string error;
    if (auto english = ReadTable(TableFile("en"), error)) {
        s.table = std::move(*english);
    } else {
        Log::Error("Texts: the English table cannot be read (" + error + "); texts show their keys");
        s.table.clear();
    }
    // Set before the early returns, so the plural rules match the English table whenever the other
    // language is not laid over it.
    s.language = "en";
    if (tag == "en") return;
    bool offered = false;
    for (const Language& l : Languages()) offered = offered || tag == l.tag;
    if (!offered) {
        Log::Warning("Texts: " + Log::Quote(tag) + " is not one of the game's languages; using English");
        return;
    }
    auto table = ReadTable(TableFile(tag), error);
    if (!table) {
        Log::Error("Texts: the " + NameOf(tag) + " table cannot be read (" + error + "); using English");
        return;
    }
    // Whole entries are replaced: a plain text laid over English plural forms leaves none of those
    // forms behind.
    for (auto& [key, entry] : *table) s.table[key] = std::move(entry);
    s.language = std::string(tag);
    Log::Info("Texts: " + NameOf(tag));
}

int Strings::Generation() {
    EnsureLoaded();
    return Current().generation;
}

const std::string& Strings::InUse() {
    EnsureLoaded();
    return Current().language;
}

// A reference to a found text lasts until the next Use; one to a missing key's own name stays
// valid, as that set is never cleared.
const std::string& Strings::Get(std::string_view key) {
    const Entry* entry = Find(key);
    if (!entry) {
        // Shown as the key: stable storage for it, since callers keep a reference.
        static std::set<std::string, std::less<>> shown;
        return *shown.emplace(key).first;
    }
    // The lookup cannot fail: ReadTable accepts plural forms only if "other" is among them.
    if (entry->Plural()) return entry->forms.at("other");
    return entry->text;
}

std::string Strings::Format(std::string_view key, std::initializer_list<std::string_view> values) {
    std::string text = Get(key);
    int n = 0;
    for (std::string_view v : values) text = Replace(std::move(text), "{" + std::to_string(n++) + "}", v);
    return text;
}

std::string Strings::Count(std::string_view key, std::int64_t count, std::initializer_list<std::string_view> more) {
    const Entry* entry = Find(key);
    if (!entry) return std::string(key);
    std::string form = entry->text;
    if (entry->Plural()) {
        auto it = entry->forms.find(engine::PluralCategory(Current().language, count));
        form = it != entry->forms.end() ? it->second : entry->forms.at("other");
    }
    form = Replace(std::move(form), "{0}", std::to_string(count));
    // Further values start at {1} because {0} is the count: "{1}: {0} goals" with 3 and "Ann"
    // gives "Ann: 3 goals".
    int n = 1;
    for (std::string_view v : more) form = Replace(std::move(form), "{" + std::to_string(n++) + "}", v);
    return form;
}

}  // namespace game
