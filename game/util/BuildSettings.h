#pragma once
// Settings of the build: store and version addresses, ad unit ids, the attribution service's
// key and id, the tournament platform's keys and server address. Read once at start from a
// settings file (data/settings.json in the repository carries placeholders) and from the
// environment; the secrets come from the environment only and never reach the log.
//
// The game's version is not a setting: it is the program's own (engine::AppVersion).
//
// File member (settings.json)     environment variable (wins over the file)
//   storeLink                     CURLSHOT_STORE_LINK            https:// only
//   versionLink                   CURLSHOT_VERSION_LINK          https:// only
//   ads.appOpenId, ads.bannerId,  CURLSHOT_AD_APP_OPEN_ID, CURLSHOT_AD_BANNER_ID,
//   ads.interstitialId,           CURLSHOT_AD_INTERSTITIAL_ID,
//   ads.rewardedId,               CURLSHOT_AD_REWARDED_ID,
//   ads.rewardedInterstitialId    CURLSHOT_AD_REWARDED_INTERSTITIAL_ID
//   attribution.appId             CURLSHOT_ATTRIBUTION_APP_ID
//   duv.serverUrl                 CURLSHOT_DUV_SERVER_URL        https:// only
//   (secret, environment only)    CURLSHOT_ATTRIBUTION_DEV_KEY, CURLSHOT_DUV_GAME_KEY,
//                                 CURLSHOT_DUV_COMPANY_KEY, CURLSHOT_DUV_VALIDATION_KEY
// The file read is $CURLSHOT_SETTINGS if set, else settings.json of the game's data folder.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Version.h"

namespace game {

// A secret value: it can be handed to the service that needs it, never printed by accident.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string value) : value_(std::move(value)) {}
    const std::string& Reveal() const { return value_; }
    bool Empty() const { return value_.empty(); }

private:
    std::string value_;
};

struct BuildSettings {
    // The version text the version check compares with the published one (a decimal number):
    // the program's own; tests give another.
    std::string appVersion{engine::AppVersion()};
    std::string storeLink;    // HTTPS only
    std::string versionLink;  // HTTPS only

    std::string adAppOpenId;
    std::string adBannerId;
    std::string adInterstitialId;
    std::string adRewardedId;
    std::string adRewardedInterstitialId;

    SecretText attributionDevKey;  // 22 letters and digits
    std::string attributionAppId;  // 10 decimal digits

    SecretText duvGameKey;  // lower-case GUIDs, 8-4-4-4-12
    SecretText duvCompanyKey;
    SecretText duvValidationKey;
    std::string duvServerUrl;  // HTTPS, path ending in /api/v1/Participations/

    using Environment = std::function<std::optional<std::string>(const char* name)>;
    static Environment ProcessEnvironment();

    // A settings file holds a few lines; anything larger is not one.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    // Reads the file (missing or unreadable: logged, values stay built in) and then the
    // environment, which wins. A value that fails its check is logged by setting name (never
    // with a secret's value) and the one before it stays: the file's, else the built-in one.
    static BuildSettings Load(const std::filesystem::path& file, const Environment& env = ProcessEnvironment());
    static BuildSettings FromText(std::string_view json, const Environment& env, std::string_view origin);
    // The settings file to read: $CURLSHOT_SETTINGS, else settings.json in the given folder
    // (none when the folder is empty: the game's data folder was not found).
    static std::filesystem::path FileToRead(const std::filesystem::path& dataFolder);

    // The settings in use for this process.
    static const BuildSettings& Current();
    static void SetCurrent(BuildSettings settings);

    // One line for the log: the plain values, and only whether each secret is set.
    std::string Describe() const;
};

}  // namespace game
