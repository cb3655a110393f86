// Build settings come from the file and the environment, secrets from the environment only,
// and no secret reaches the log; analytics events are JSON lines once the handle is set.
#include <sys/stat.h>

#include <map>
#include <nlohmann/json.hpp>

#include "ProfileFixture.h"
#include "engine/core/GameData.h"
#include "engine/services/Analytics.h"
#include "engine/services/DateTime.h"
#include "game/util/BuildSettings.h"

namespace profiletest {
namespace {

using game::BuildSettings;

// Shaped as a lower-case GUID, so nothing about its form should draw a complaint. The tests search
// the log and Describe() for this key and the next to show that neither leaks.
constexpr const char* kGameKey = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kDevKey = "AbCdEfGhIjKlMnOpQrStUv";

// Stands in for the process environment, so variables set on the machine cannot sway a test. The
// lambda holds its own copy of the map because it outlives the argument. A name missing from the
// map gives nullopt, which is distinct from a variable set to an empty string.
BuildSettings::Environment Env(std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(BuildSettingsTest, TheRepositoryFileLoadsCleanly) {
    engine::LogCapture log;
    // With no variable set, whatever value turns up below comes from the file or a default.
    const BuildSettings s = BuildSettings::Load(engine::GameData::File("settings.json"), Env({}));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(s.storeLink.empty());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(s.versionLink.rfind("https://", 0), 0u);
    EXPECT_FALSE(s.adRewardedId.empty());
    EXPECT_EQ(s.attributionAppId.size(), 10u);
    EXPECT_TRUE(s.duvGameKey.Empty());
    // The two getters take no settings object, so they can return these links only if this call
    // carried them over.
    game::Global::ApplySettings(s);
    EXPECT_EQ(game::Global::GetUpdateLink(), s.storeLink);
    EXPECT_EQ(game::Global::GetVersionLink(), s.versionLink);
}

TEST(BuildSettingsTest, TheEnvironmentWinsAndSecretsComeOnlyFromIt) {
    engine::LogCapture log;
    // The first literal ends just after the opening quote of gameKey and the second begins with
    // its closing quote, so the key lands between them as an ordinary JSON string.
    const std::string file = std::string(R"({"storeLink":"https://a.invalid/x","duv":{"gameKey":")") + kGameKey +
                             R"(","serverUrl":"https://duv.invalid/api/v1/Participations/"}})";
    const BuildSettings s = BuildSettings::FromText(
        file, Env({{"CURLSHOT_STORE_LINK", "https://b.invalid/y"}, {"CURLSHOT_ATTRIBUTION_DEV_KEY", kDevKey}}),
        "test.json");
    EXPECT_EQ(s.storeLink, "https://b.invalid/y");
    EXPECT_EQ(s.duvServerUrl, "https://duv.invalid/api/v1/Participations/");
    EXPECT_TRUE(s.duvGameKey.Empty()) << "a secret in the file is ignored";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "carries the secret duv.gameKey"));
    EXPECT_EQ(s.attributionDevKey.Reveal(), kDevKey);

    // The same key that was ignored in the file is accepted here, which shows that its source
    // decided and not its form.
    const BuildSettings fromEnv =
        BuildSettings::FromText("{}", Env({{"CURLSHOT_DUV_GAME_KEY", kGameKey}}), "test.json");
    EXPECT_EQ(fromEnv.duvGameKey.Reveal(), kGameKey);
    // Each object holds one of the two secrets: s the attribution key, fromEnv the game key.
    // Joining both texts lets each search cover both.
    const std::string described = s.Describe() + fromEnv.Describe();
    EXPECT_EQ(described.find(kDevKey), std::string::npos);
    EXPECT_EQ(described.find(kGameKey), std::string::npos);
    // The capture spans both loads, so this includes the warning about the ignored gameKey, which
    // must name the field without its value.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find(kGameKey), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(kDevKey), std::string::npos) << line.text;
    }
}

TEST(BuildSettingsTest, BadValuesAreNamedButNeverEchoed) {
    engine::LogCapture log;
    // Three faults of different weight: a link with the wrong scheme is dropped with an Error,
    // while an https address with the wrong ending and a malformed key draw Warnings. Whether
    // those last two values are kept is not checked here.
    const BuildSettings s = BuildSettings::FromText(
        R"({"versionLink":"http://plain.invalid/v.txt","duv":{"serverUrl":"https://duv.invalid/other/"}})",
        Env({{"CURLSHOT_DUV_VALIDATION_KEY", "SECRET-NOT-A-GUID"}}), "test.json");
    EXPECT_TRUE(s.versionLink.empty()) << "the version check speaks HTTPS only";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CURLSHOT_VERSION_LINK must be an https:// address"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "CURLSHOT_DUV_SERVER_URL does not end in"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "CURLSHOT_DUV_VALIDATION_KEY is not a lower-case GUID"));
    EXPECT_FALSE(log.Contains("SECRET-NOT-A-GUID"));

    // A broken file is reported by position only: the text near the fault could be a secret.
    log.Clear();
    // The text breaks off inside the key's string, so a parser message quoting the last token read
    // would print the secret.
    BuildSettings::FromText(R"({"duv":{"gameKey":"SECRET-VALUE)", Env({}), "broken.json");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'broken.json' is not valid JSON"));
    EXPECT_FALSE(log.Contains("SECRET-VALUE"));
    // A number no double holds is a broken file too, not a crash at start.
    log.Clear();
    // The largest double is about 1.8e308. nlohmann/json reports such a number as out_of_range and
    // not as parse_error, so a handler for parse errors alone would let it escape. The appVersion
    // before it is well formed, yet must have no effect.
    const BuildSettings huge = BuildSettings::FromText(R"({"appVersion": "2.0", "x": 1e400})", Env({}), "huge.json");
    EXPECT_EQ(huge.appVersion, BuildSettings{}.appVersion);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'huge.json' is not valid JSON (it holds a number too large to read)"));
}

// The version the update check compares is the program's own; an old settings file or script
// that still names one is told it no longer counts.
TEST(BuildSettingsTest, TheVersionIsTheProgramsOwnAndNoSettingChangesIt) {
    engine::LogCapture log;
    // The two sources name different versions, so each must earn its own warning and neither may
    // show in the result.
    const BuildSettings s =
        BuildSettings::FromText(R"({"appVersion": "9.9"})", Env({{"CURLSHOT_APP_VERSION", "8.8"}}), "old.json");
    EXPECT_EQ(s.appVersion, std::string(engine::AppVersion()));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'old.json' carries appVersion"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "CURLSHOT_APP_VERSION is set"));
    // Starting at zero makes the last check fail if the conversion reports success without storing
    // a number.
    float parsed = 0.0f;
    EXPECT_TRUE(game::Global::TryConvert(s.appVersion, parsed)) << "the update check must be able to read it";
    EXPECT_GT(parsed, 0.0f);
}

TEST(BuildSettingsTest, ARejectedValueKeepsTheOneBeneathIt) {
    // An empty expected link means that no value was accepted from either place. The logged text
    // need only be part of an Error line, so some cases leave out its beginning or end.
    struct Case {
        const char* file;
        std::map<std::string, std::string> env;
        std::string storeLink;
        std::string versionLink;
        const char* logged;
    };
    const Case cases[] = {
        // A bad environment override keeps the file's good value.
        {R"({"storeLink":"https://a.invalid/x","versionLink":"https://a.invalid/v"})",
         {{"CURLSHOT_VERSION_LINK", "ftp://b.invalid/v"}},
         "https://a.invalid/x",
         "https://a.invalid/v",
         "CURLSHOT_VERSION_LINK must be an https:// address; the environment's value ignored, keeping "
         "'https://a.invalid/v'"},
        // The store link is opened in the browser: HTTPS only, from either place.
        {R"({"storeLink":"javascript:void"})",
         {},
         "",
         "",
         "CURLSHOT_STORE_LINK must be an https:// address; the file's storeLink ignored, keeping none"},
        {R"({"storeLink":"https://a.invalid/x"})",
         {{"CURLSHOT_STORE_LINK", "http://b.invalid/y"}},
         "https://a.invalid/x",
         "",
         "CURLSHOT_STORE_LINK must be an https:// address; the environment's value ignored"},
        // A good override still wins over a bad file value.
        {R"({"storeLink":"file:///etc/passwd"})",
         {{"CURLSHOT_STORE_LINK", "https://b.invalid/y"}},
         "https://b.invalid/y",
         "",
         "the file's storeLink ignored, keeping none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Made anew for each case, so a message from an earlier one cannot satisfy the check.
        engine::LogCapture log;
        const BuildSettings s = BuildSettings::FromText(c.file, Env(c.env), "test.json");
        EXPECT_EQ(s.storeLink, c.storeLink);
        EXPECT_EQ(s.versionLink, c.versionLink);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
    }
}

TEST(BuildSettingsTest, LoggedValuesCannotForgeLinesOrFloodTheLog) {
    engine::LogCapture log;
    const std::string big(1 << 20, 'x');
    const BuildSettings s = BuildSettings::FromText(
        "{}", Env({{"CURLSHOT_VERSION_LINK", "https://v/\n[error] forged\x1b[2J"}, {"CURLSHOT_ATTRIBUTION_APP_ID", big}}),
        "test.json");
    const std::string described = s.Describe();
    EXPECT_EQ(described.find('\n'), std::string::npos);
    EXPECT_EQ(described.find('\x1b'), std::string::npos);
    // The doubled backslashes look for the visible text \n and \x1b, the escaped form of the raw
    // characters given above.
    EXPECT_NE(described.find("'https://v/\\n[error] forged\\x1b[2J'"), std::string::npos) << described;
    EXPECT_LT(described.size(), 2000u);
    EXPECT_NE(described.find("more)"), std::string::npos);

    // The file's name comes from the environment too.
    BuildSettings::FromText("not json", Env({}), "a\n[error] forged.json");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'a\\n[error] forged.json' is not valid JSON"));
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
}

class SettingsFileTest : public DataFolderTest {};

TEST_F(SettingsFileTest, AFileThatIsNoBoundedTextIsRefusedAndTheEnvironmentStillCounts) {
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here. A
    // loader that opened it that way before checking its type would hang the test.
    const auto fifo = folder / "settings.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
    // One byte over the limit, the smallest size that must be refused.
    WriteFile(folder / "big.json", std::string(BuildSettings::kMaxFileBytes + 1, ' '));
    // The explicit length keeps the NUL, at which a plain C string would end. It is character 17:
    // the brace is 1, the quoted name 2 to 12, the colon 13, the space 14, the quote 15 and the x
    // 16.
    WriteFile(folder / "nul.json", std::string("{\"storeLink\": \"x\0\"}", 18));
    struct Case {
        std::filesystem::path file;
        const char* says;
    };
    const Case cases[] = {
        {fifo, "settings.fifo' is a FIFO, not a regular file"},
        {"/dev/zero", "'/dev/zero' is a character device"},
        {folder / "big.json", "big.json' is larger than 1 MiB"},
        {folder / "nul.json", "nul.json' holds a NUL byte at line 1, column 17"},
    };
    for (const Case& c : cases) {
        // The fixture's log lasts for the whole test, so it is emptied before each case.
        log.Clear();
        const BuildSettings s = BuildSettings::Load(c.file, Env({{"CURLSHOT_STORE_LINK", "https://store.invalid/"}}));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot read the settings file: '")) << c.file;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.says)) << c.file;
        EXPECT_EQ(s.storeLink, "https://store.invalid/") << c.file;
    }
}

class AnalyticsTest : public DataFolderTest {};

TEST_F(AnalyticsTest, EventsAreWrittenAsJsonLinesOnlyOnceTheCheckHasSetTheHandle) {
    const auto file = folder / engine::Analytics::kFileName;
    game::Global::LogEvent("early", "p", "v");
    // The file may be absent or present but empty; only written content fails.
    EXPECT_FALSE(std::filesystem::exists(file) && !ReadFile(file).empty());

    // Starts as a failure, so the assertion below holds only if the callback ran and reported
    // Available.
    engine::DependencyStatus seen = engine::DependencyStatus::UnavailableOther;
    engine::Analytics::CheckAndFixDependenciesAsync([&](engine::DependencyStatus status) {
        seen = status;
        if (status == engine::DependencyStatus::Available)
            game::Global::m_AnalyticsApp.store(engine::Analytics::DefaultInstance());
    });
    // The callback writes to locals by reference and sets the handle, so it must have finished
    // before seen is read or an event is logged.
    engine::Analytics::WaitForPendingChecks();
    ASSERT_EQ(seen, engine::DependencyStatus::Available);

    // Fixes the time while in scope, so the stamp can be compared exactly, zero padding included.
    const engine::ScopedWallClock clock(engine::DateTime::FromParts(2026, 12, 23, 1, 37, 14));
    game::Global::LogEvent("level_start", "stadium", "2");
    // The newline must be escaped within the JSON, or this event would spread over two lines and
    // fail to parse.
    game::Global::LogEvent("odd", "text", "line\nbreak \"quoted\"");
    const std::string text = ReadFile(file);
    std::vector<nlohmann::json> lines;
    std::size_t start = 0;
    // Each pass parses the text between start and the next newline. A last line without its
    // newline is not collected, so the count below would fall short; had the early event been
    // kept, it would be three.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(nlohmann::json::parse(text.substr(start, end - start)));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["time"], "2026-12-23 01:37:14");
    EXPECT_EQ(lines[0]["event"], "level_start");
    EXPECT_EQ(lines[0]["params"]["stadium"], "2");
    EXPECT_EQ(lines[1]["params"]["text"], "line\nbreak \"quoted\"");
}

}  // namespace
}  // namespace profiletest
