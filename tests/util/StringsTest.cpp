// The string tables: every language has every English key and no other, with the plural forms
// its rules can ask for; counts take the language's plural rules (ICU); a gap reads in English
// or as its key, never as nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/GameData.h"
#include "engine/core/Log.h"
#include "engine/services/Language.h"
#include "game/util/Strings.h"

namespace {

namespace fs = std::filesystem;
using game::Strings;

// Counts that reach every category the five languages have: French and Spanish take "many"
// for a million.
const std::int64_t kCounts[] = {0, 1, 2, 3, 5, 11, 21, 100, 101, 1000000};

// Reads English as the reference and holds each language against it in both directions: first
// every English key with its kind and forms, then any key that English lacks.
TEST(StringTables, EveryLanguageHasExactlyTheEnglishKeysAndThePluralFormsItsRulesNeed) {
    std::string error;
    const auto english = Strings::ReadTable(Strings::TableFile("en"), error);
    ASSERT_TRUE(english) << error;
    // With no English keys the loop over them would check nothing.
    ASSERT_FALSE(english->empty());
    for (const Strings::Language& language : Strings::Languages()) {
        // Adds the language's tag to every failure below, since the messages themselves carry only
        // the key.
        SCOPED_TRACE(language.tag);
        const auto table = Strings::ReadTable(Strings::TableFile(language.tag), error);
        ASSERT_TRUE(table) << error;
        for (const auto& [key, entry] : *english) {
            auto it = table->find(key);
            if (it == table->end()) {
                // Reports and goes on, so one run lists every gap; the checks below need a valid
                // iterator.
                ADD_FAILURE() << "missing " << key;
                continue;
            }
            // A key must be plural in both tables or in neither.
            EXPECT_EQ(it->second.Plural(), entry.Plural()) << key;
            // A plural entry is let through here because its wording sits in forms, which are
            // checked below.
            EXPECT_TRUE(it->second.Plural() || !it->second.text.empty()) << "empty " << key;
            if (!it->second.Plural()) continue;
            std::set<std::string> needed;
            // The rules themselves say which forms are needed: for French, 0 and 1 give "one",
            // 1000000 gives "many" and the rest "other". A category that no sample count reaches
            // would go unchecked, so a new language may need more counts.
            for (std::int64_t n : kCounts) needed.insert(engine::PluralCategory(language.tag, n));
            for (const std::string& category : needed) EXPECT_TRUE(it->second.forms.count(category)) << key << ": " << category;
            // "one" may spell its count out ("Curled one past the wall!"); the others show it.
            for (const auto& [category, form] : it->second.forms) {
                if (category == "one") continue;
                EXPECT_NE(form.find("{0}"), std::string::npos) << key << "." << category << " does not show the count";
            }
        }
        for (const auto& [key, entry] : *table) EXPECT_TRUE(english->count(key)) << "extra " << key;
    }
}

TEST(StringTables, PluralRulesFollowEachLanguage) {
    struct Case {
        const char* language;
        // Same order as counts below; the two arrays are matched by index.
        const char* forCount[5];  // 0, 1, 2, 5, 21
    };
    const Case cases[] = {
        {"en", {"other", "one", "other", "other", "other"}},
        {"de", {"other", "one", "other", "other", "other"}},
        {"es", {"other", "one", "other", "other", "other"}},
        // Portuguese and French take the singular for nothing at all too.
        {"pt-BR", {"one", "one", "other", "other", "other"}},
        {"fr", {"one", "one", "other", "other", "other"}},
    };
    const std::int64_t counts[5] = {0, 1, 2, 5, 21};
    for (const Case& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(engine::PluralCategory(c.language, counts[i]), c.forCount[i]) << c.language << " " << counts[i];
    // Checked apart because the five columns above hold no count that reaches this category.
    EXPECT_EQ(engine::PluralCategory("fr", 1000000), "many");
}

TEST(StringTables, TheSystemsLanguageFindsTheNearestOffered) {
    // A region that is not offered falls to its language, as de-AT does to de. Portuguese is
    // offered only as pt-BR, so pt-PT takes that, and Italian, which is not offered, ends at
    // English.
    const std::pair<const char*, const char*> cases[] = {
        {"en-US", "en"}, {"de-DE", "de"}, {"de-AT", "de"}, {"es-MX", "es"}, {"pt-BR", "pt-BR"},
        {"pt-PT", "pt-BR"}, {"fr-CA", "fr"}, {"it-IT", "en"}, {"", "en"}, {"und", "en"},
    };
    for (const auto& [system, offered] : cases) EXPECT_EQ(Strings::BestMatch(system), offered) << system;
}

// The environment names the language as the desktop does: LANGUAGE first, unless the locale is C.
TEST(StringTables, TheMessageLanguageComesFromTheEnvironment) {
    // The four variables in the order of names below; nullptr means unset.
    struct Case {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    };
    // Each of the first rows adds a stronger variable: LC_MESSAGES beats LANG, and LC_ALL beats
    // both. From the list "pt_BR:en" the first entry wins, but with LC_ALL at C the list is
    // ignored and the answer is en-US.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de-DE"},
        {nullptr, nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr-FR"},
        {nullptr, "es_ES.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "es-ES"},
        {"pt_BR:en", nullptr, nullptr, "de_DE.UTF-8", "pt-BR"},
        {"pt_BR:en", "C", nullptr, nullptr, "en-US"},
        {nullptr, nullptr, nullptr, nullptr, "en-US"},
    };
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[4];
    // Tells a variable that was unset from one set to an empty value, so each can be put back as
    // it was.
    bool had[4];
    for (int i = 0; i < 4; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        // Copied now, because a later setenv may invalidate the pointer getenv returned.
        if (v) saved[i] = v;
    }
    for (const Case& c : cases) {
        const char* values[] = {c.language, c.all, c.messages, c.lang};
        // Unsets as well as sets, so neither the machine's own environment nor the previous case
        // leaks into this one.
        for (int i = 0; i < 4; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        EXPECT_EQ(engine::MessageLanguageFromEnvironment(), c.expected);
    }
    // Always reached after a mismatch, since EXPECT_EQ does not leave the test as ASSERT_EQ would.
    for (int i = 0; i < 4; ++i) had[i] ? setenv(names[i], saved[i].c_str(), 1) : unsetenv(names[i]);
}

// A small pair of tables of its own, so the rules are seen apart from the game's texts.
class StringsLookup : public ::testing::Test {
protected:
    StringsLookup() {
        // The process id keeps test processes running side by side out of each other's folder.
        folder = fs::temp_directory_path() / ("curlshot-strings-" + std::to_string(::getpid()));
        fs::create_directories(folder / "lang");
        // The reference table, with plain texts and plural entries. "left" has the same wording in
        // both forms.
        Write("en", R"({"hello": "Hello", "only.english": "English only", "score": "Score {0} of {1}",
                        "balls": {"one": "{0} ball", "other": "{0} balls"},
                        "left": {"one": "{0} of {1} left", "other": "{0} of {1} left"}})");
        // Leaves out "only.english", "score" and "left" on purpose, to give the fallback something
        // to do.
        Write("fr", R"({"hello": "Bonjour", "balls": {"one": "{0} ballon", "many": "{0} de ballons", "other": "{0} ballons"}})");
        // Valid JSON, but a number is neither a text nor a set of plural forms, so the table is
        // refused.
        Write("de", R"({"hello": 5})");
        setenv(engine::GameData::kOverrideVariable, folder.c_str(), 1);
        // Comes after the variable is set, so that the game's data is looked for in the new
        // folder.
        engine::GameData::Reset();
    }
    ~StringsLookup() override {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        fs::remove_all(folder, ec);
    }
    void Write(const std::string& tag, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it. It creates no folders; "lang" must exist already.
        std::ofstream(folder / "lang" / (tag + ".json")) << text;
    }
    fs::path folder;
    engine::LogCapture log;
};

TEST_F(StringsLookup, ALanguageFallsBackToEnglishKeyByKeyAndAnUnknownKeyShowsItself) {
    Strings::Use("fr");
    EXPECT_EQ(Strings::InUse(), "fr");
    EXPECT_EQ(Strings::Get("hello"), "Bonjour");
    EXPECT_EQ(Strings::Get("only.english"), "English only");
    EXPECT_EQ(Strings::Format("score", {"3", "5"}), "Score 3 of 5");
    EXPECT_EQ(Strings::Get("no.such.key"), "no.such.key");
    // Asked a second time on purpose: the count below must still be one.
    EXPECT_EQ(Strings::Get("no.such.key"), "no.such.key");
    int told = 0;
    // Each comparison adds 1 for a line that names the key and 0 otherwise.
    for (const auto& line : log.Lines()) told += line.text.find("no.such.key") != std::string::npos;
    EXPECT_EQ(told, 1) << "a missing key is logged once";
}

TEST_F(StringsLookup, CountsTakeThePluralFormOfTheLanguageInUse) {
    Strings::Use("en");
    EXPECT_EQ(Strings::Count("balls", 0), "0 balls");
    EXPECT_EQ(Strings::Count("balls", 1), "1 ball");
    EXPECT_EQ(Strings::Count("balls", 21), "21 balls");
    Strings::Use("fr");
    EXPECT_EQ(Strings::Count("balls", 0), "0 ballon");
    EXPECT_EQ(Strings::Count("balls", 1), "1 ballon");
    EXPECT_EQ(Strings::Count("balls", 5), "5 ballons");
    EXPECT_EQ(Strings::Count("balls", 1000000), "1000000 de ballons");
    // French has no "left", so the English entry serves. The count fills {0} and the extra
    // arguments start at {1}.
    EXPECT_EQ(Strings::Count("left", 2, {"5"}), "2 of 5 left");
}

TEST_F(StringsLookup, ABrokenOrUnknownTableKeepsEnglish) {
    Strings::Use("de");
    EXPECT_EQ(Strings::InUse(), "en");
    EXPECT_EQ(Strings::Get("hello"), "Hello");
    // A listed language with a bad table is an error under its own name; an unlisted tag, as
    // below, is only a warning.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the Deutsch table cannot be read"));
    Strings::Use("xx");
    EXPECT_EQ(Strings::InUse(), "en");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'xx' is not one of the game's languages"));
}

}  // namespace
