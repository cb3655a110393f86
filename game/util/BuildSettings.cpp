/*
 * Builds the program's settings in layers: built-in values, then a JSON file, then environment
 * variables. Load reads the file and hands its text to FromText, which walks one table of
 * settings, checks each candidate value and stores it in the member the row points to. Problems
 * are logged and the build goes on with what it has. SetCurrent puts the result in a single
 * process-wide slot that Current reads.
 */
#include "game/util/BuildSettings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"

namespace game {

using engine::Log;
using Json = nlohmann::json;

namespace {

// An empty text passes, so callers test the length as well. The unsigned char matters because the
// cctype functions are undefined for negative values other than EOF.
bool AllOf(std::string_view s, int (*pred)(int)) {
    for (unsigned char c : s)
        if (!pred(c)) return false;
    return true;
}

bool IsHttps(std::string_view s) {
    // The scheme alone, 8 characters, is refused; at least one more must follow. The comparison is
    // case-sensitive.
    return s.size() > 8 && s.substr(0, 8) == "https://";
}

bool IsLowerGuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Hyphens sit at these indexes for groups of 8, 4, 4, 4 and 12. Everything else must be a
        // digit or a to f, so capitals fail.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// Only the two Https kinds can refuse a value. DevKey, AppId and Guid log a warning and let it
// through.
enum class Check { None, Https, HttpsParticipations, DevKey, AppId, Guid };

// Each row sets exactly one of plain and secret, and FromText chooses the target by which is not
// null.
struct Setting {
    const char* file;  // "section.member" in the settings file; null for secrets
    const char* env;
    std::string BuildSettings::*plain = nullptr;
    SecretText BuildSettings::*secret = nullptr;
    Check check = Check::None;
};

// Secret rows carry a file path too: FromText looks it up to warn about a secret placed in the
// file, and Member needs a real string there.
const std::vector<Setting>& Table() {
    static const std::vector<Setting> table = {
        // Opened in the browser, so it is held to HTTPS like the other addresses.
        {"storeLink", "CURLSHOT_STORE_LINK", &BuildSettings::storeLink, nullptr, Check::Https},
        {"versionLink", "CURLSHOT_VERSION_LINK", &BuildSettings::versionLink, nullptr, Check::Https},
        {"ads.appOpenId", "CURLSHOT_AD_APP_OPEN_ID", &BuildSettings::adAppOpenId, nullptr},
        {"ads.bannerId", "CURLSHOT_AD_BANNER_ID", &BuildSettings::adBannerId, nullptr},
        {"ads.interstitialId", "CURLSHOT_AD_INTERSTITIAL_ID", &BuildSettings::adInterstitialId, nullptr},
        {"ads.rewardedId", "CURLSHOT_AD_REWARDED_ID", &BuildSettings::adRewardedId, nullptr},
        {"ads.rewardedInterstitialId", "CURLSHOT_AD_REWARDED_INTERSTITIAL_ID", &BuildSettings::adRewardedInterstitialId,
         nullptr},
        {"attribution.appId", "CURLSHOT_ATTRIBUTION_APP_ID", &BuildSettings::attributionAppId, nullptr, Check::AppId},
        {"attribution.devKey", "CURLSHOT_ATTRIBUTION_DEV_KEY", nullptr, &BuildSettings::attributionDevKey,
         Check::DevKey},
        {"duv.serverUrl", "CURLSHOT_DUV_SERVER_URL", &BuildSettings::duvServerUrl, nullptr, Check::HttpsParticipations},
        {"duv.gameKey", "CURLSHOT_DUV_GAME_KEY", nullptr, &BuildSettings::duvGameKey, Check::Guid},
        {"duv.companyKey", "CURLSHOT_DUV_COMPANY_KEY", nullptr, &BuildSettings::duvCompanyKey, Check::Guid},
        {"duv.validationKey", "CURLSHOT_DUV_VALIDATION_KEY", nullptr, &BuildSettings::duvValidationKey, Check::Guid},
    };
    return table;
}

// Follows a dotted path one object at a time: ads.bannerId finds ads in the root, then bannerId
// inside it. A missing part, or a parent that is not an object, gives null. The pointer leads into
// root and is good only while root lives unchanged.
const Json* Member(const Json& root, std::string_view path) {
    const Json* at = &root;
    while (!path.empty()) {
        const auto dot = path.find('.');
        const std::string part(path.substr(0, dot));
        if (!at->is_object()) return nullptr;
        auto it = at->find(part);
        if (it == at->end()) return nullptr;
        at = &*it;
        // At the last part there is no dot, and the empty path ends the loop.
        path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    }
    return at;
}

// False, with a log line naming the setting (never its value), for a malformed value; `kept`
// says what stays in use instead.
bool Valid(const Setting& s, const std::string& value, const std::string& from, const std::string& kept) {
    const std::string name = s.env;
    switch (s.check) {
        case Check::None:
            return true;
        case Check::Https:
            if (IsHttps(value)) return true;
            Log::Error("Setting " + name + " must be an https:// address; " + from + " ignored, keeping " + kept);
            return false;
        case Check::HttpsParticipations:
            if (!IsHttps(value)) {
                Log::Error("Setting " + name + " must be an https:// address; " + from + " ignored, keeping " + kept);
                return false;
            }
            // The ending is 23 characters long. The length test comes first because the
            // subtraction would wrap round for a shorter value and substr would throw. A different
            // ending only warns.
            if (value.size() < 23 || value.substr(value.size() - 23) != "/api/v1/Participations/")
                Log::Warning("Setting " + name + " does not end in /api/v1/Participations/");
            return true;
        case Check::DevKey:
            if (value.size() != 22 || !AllOf(value, std::isalnum))
                Log::Warning("Setting " + name + " is not 22 letters and digits");
            return true;
        case Check::AppId:
            if (value.size() != 10 || !AllOf(value, std::isdigit))
                Log::Warning("Setting " + name + " is not 10 decimal digits");
            return true;
        case Check::Guid:
            if (!IsLowerGuid(value)) Log::Warning("Setting " + name + " is not a lower-case GUID");
            return true;
    }
    return true;
}

BuildSettings& CurrentSlot() {
    // Created on first use, so it is ready even for code that runs during static initialisation.
    static BuildSettings current;
    return current;
}

}  // namespace

BuildSettings::Environment BuildSettings::ProcessEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as not set, so it cannot blank out a value from the
        // file. The text is copied because getenv's storage may change later.
        if (!value || !*value) return std::nullopt;
        return std::string(value);
    };
}

BuildSettings BuildSettings::FromText(std::string_view text, const Environment& env, std::string_view origin) {
    BuildSettings out;
    Json root = Json::object();
    // Load passes an empty text when there is no file and has already logged that, so it is not
    // reported again as bad JSON.
    if (!text.empty()) {
        try {
            root = Json::parse(text);
        } catch (const Json::parse_error& e) {
            // The parser's message quotes the text near the fault; only the position is logged.
            Log::Error("Settings file " + Log::Quote(origin) + " is not valid JSON (at " + engine::TextPosition(text, e.byte) +
                       "); using the environment only");
            root = Json::object();
        } catch (const Json::out_of_range&) {
            // A number beyond what a double holds (1e400): the parser names no position for it.
            Log::Error("Settings file " + Log::Quote(origin) +
                       " is not valid JSON (it holds a number too large to read); using the environment only");
            root = Json::object();
        }
        // Valid JSON can still be a list or a bare number, which has no members to look up.
        if (!root.is_object()) {
            Log::Error("Settings file " + Log::Quote(origin) +
                       " does not hold a JSON object; using the environment only");
            root = Json::object();
        }
    }
    // The version was a setting once; now the program carries its own, so an old file's
    // member or an old script's variable must not look as if it counted.
    if (root.contains("appVersion"))
        Log::Warning("Settings file " + Log::Quote(origin) + " carries appVersion; the game's version is its own (" +
                     out.appVersion + "), so it is ignored");
    // env may be an empty function, and calling one would throw, so it is tested here and in the
    // loop.
    if (env && env("CURLSHOT_APP_VERSION"))
        Log::Warning("CURLSHOT_APP_VERSION is set; the game's version is its own (" + out.appVersion +
                     "), so it is ignored");
    // Each layer (built in, the file, the environment) replaces the one before only with a
    // valid value: a bad override never loses a good value underneath it.
    for (const Setting& s : Table()) {
        // Worked out at the time of each check, so it names what is in use by then: if the file
        // gave a good store link and the environment a bad one, the log says the file's link is
        // kept.
        auto kept = [&]() -> std::string {
            if (s.secret) return "none";  // secrets come from one place only
            const std::string& now = out.*(s.plain);
            return now.empty() ? "none" : Log::Quote(now);
        };
        auto apply = [&](std::string value, const std::string& from) {
            if (!Valid(s, value, from, kept())) return;
            if (s.plain)
                out.*(s.plain) = std::move(value);
            else
                out.*(s.secret) = SecretText(std::move(value));
        };
        if (const Json* member = Member(root, s.file)) {
            // The value is never applied or logged, only the setting's name.
            if (s.secret) {
                Log::Warning("Settings file " + Log::Quote(origin) + " carries the secret " + s.file +
                             "; secrets are read from " + s.env + " only, so it is ignored");
            } else if (member->is_string()) {
                // An empty text in the file is taken as a value where the check is None, unlike an
                // empty variable.
                apply(member->get<std::string>(), std::string("the file's ") + s.file);
            } else {
                Log::Warning(std::string("Setting ") + s.file + " in " + Log::Quote(origin) +
                             " is not a text; ignored");
            }
        }
        // Runs after the file's value so that the environment wins when both are valid.
        if (auto fromEnv = env ? env(s.env) : std::nullopt) apply(std::move(*fromEnv), "the environment's value");
    }
    return out;
}

std::filesystem::path BuildSettings::FileToRead(const std::filesystem::path& dataFolder) {
    // The variable takes precedence over the data folder, and its path is returned without
    // checking that it exists. With neither, the empty path tells Load there is no file.
    if (const char* given = std::getenv("CURLSHOT_SETTINGS"); given && *given) return given;
    if (dataFolder.empty()) return {};
    return dataFolder / "settings.json";
}

BuildSettings BuildSettings::Load(const std::filesystem::path& file, const Environment& env) {
    std::string text, error;
    std::error_code ec;
    if (file.empty()) {
        Log::Warning("No settings file; using the environment only");
    } else if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) {
        Log::Warning("No settings file at " + Log::Quote(file.string()) + "; using the environment only");
    } else if (!engine::ReadTextFile(file, kMaxFileBytes, text, error)) {
        Log::Error("Cannot read the settings file: " + error + "; using the environment only");
    }
    return FromText(text, env, file.string());
}

const BuildSettings& BuildSettings::Current() {
    return CurrentSlot();
}

void BuildSettings::SetCurrent(BuildSettings settings) {
    // Assigns into the same object, so references already obtained from Current see the new
    // settings.
    CurrentSlot() = std::move(settings);
}

std::string BuildSettings::Describe() const {
    // Secrets appear only as set or not set, which keeps the result fit for a log. The ad ids are
    // left out altogether.
    auto secret = [](const SecretText& s) { return s.Empty() ? "not set" : "set"; };
    return "Build settings: version " + Log::Quote(appVersion) + ", store link " + Log::Quote(storeLink) +
           ", version link " + Log::Quote(versionLink) + ", tournament server " + Log::Quote(duvServerUrl) +
           ", attribution app id " + Log::Quote(attributionAppId) + "; attribution key " + secret(attributionDevKey) +
           ", platform keys: game " + secret(duvGameKey) + ", company " + secret(duvCompanyKey) + ", validation " +
           secret(duvValidationKey);
}

}  // namespace game
