/*
 * Turns stored texts into dates and numbers, and fills or reads the process-wide static state
 * declared in the header. Dates go through the culture they were saved in, while numbers go
 * through the invariant culture, so a change of device language affects only dates. Startup counts
 * pass through to the protected store, and the links stay empty until ApplySettings has run.
 */
#include "game/util/Global.h"

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "game/util/PrefKeys.h"
#include "game/util/BuildSettings.h"
#include "game/util/GameServicesIds.h"

namespace game {

using namespace engine;

bool Global::TryConvert(std::string_view _DataToParse, DateTime& _ConvertedData) {
    if (PlayerPrefs::HasKey(keys::LastSavedCulture)) {
        const std::string name = PlayerPrefs::GetString(keys::LastSavedCulture);
        std::optional<CultureInfo> culture = CultureInfo::GetCultureInfo(name);
        // An unknown culture name falls back to the process culture and still goes through the
        // parse below.
        if (!culture) {
            Log::Warning("The stored culture '" + name + "' is unknown; reading the date with " +
                         m_LocalCulture.Name());
            culture = m_LocalCulture;
        }
        if (culture->TryParseDateTime(_DataToParse, _ConvertedData)) return true;
        // No second try with m_LocalCulture: "03/04/2024" is 4 March in en-US but 3 April in
        // en-GB, so another culture could yield a wrong date without failing.
        Log::Warning("The date '" + std::string(_DataToParse) + "' cannot be read in " + culture->Name() +
                     "; taken as the earliest date");
        _ConvertedData = DateTime::MinValue();
        return false;
    }
    if (m_LocalCulture.TryParseDateTime(_DataToParse, _ConvertedData)) return true;
    Log::Warning("The date '" + std::string(_DataToParse) + "' cannot be read in " + m_LocalCulture.Name());
    _ConvertedData = DateTime::MinValue();
    return false;
}

bool Global::TryConvert(std::string_view _DataToParse, float& _ConvertedData) {
    return m_GlobalCulture.TryParseFloat(_DataToParse, _ConvertedData);
}

bool Global::TryConvert(std::string_view _DataToParse, std::int32_t& _ConvertedData) {
    return m_GlobalCulture.TryParseInt32(_DataToParse, _ConvertedData);
}

bool Global::TryConvert(std::string_view _DataToParse, double& _ConvertedData) {
    return m_GlobalCulture.TryParseDouble(_DataToParse, _ConvertedData);
}

// The state a match starts from; the match then applies its game type (GameLogic's own step).
void Global::Init() { m_GameOver = false; }

void Global::SetAchievements() {
    // Rebuilding would destroy the existing rows and leave references into them dangling.
    if (m_CustomAchievement) return;
    namespace ids = GameServicesIds;
    m_CustomAchievement.emplace();
    std::vector<CustomAchievement>& rows = *m_CustomAchievement;
    // Rows may share a counter: ArcadeGoals has thresholds 5, 20 and 50, RushGoals 5 and 50.
    rows.emplace_back(AchievementType::FirstGoal, ids::achievement_first_goal, 1);
    rows.emplace_back(AchievementType::ArcadeGoals, ids::achievement_beginner, 5);
    rows.emplace_back(AchievementType::ArcadeGoals, ids::achievement_bullseye, 20);
    rows.emplace_back(AchievementType::RushGoals, ids::achievement_golden_feet, 5);
    rows.emplace_back(AchievementType::ArcadeGoals, ids::achievement_professional, 50);
    rows.emplace_back(AchievementType::RushGoals, ids::achievement_legend, 50);
    rows.emplace_back(AchievementType::Miss, ids::achievement_so_close, 1);
}

std::int32_t Global::GetStartupCount() {
    // Refreshes the cached field from the store; a missing key counts as 0.
    m_StartupCount = ProtectedPrefs::GetInt(m_StartupCountString, 0);
    return m_StartupCount;
}

void Global::SetStartupCount(std::int32_t count) {
    m_StartupCount = count;
    ProtectedPrefs::SetInt(m_StartupCountString, count);
}

void Global::LogEvent(std::string_view _EventName, std::string_view _ParamName, std::string_view _Value) {
    // The loaded shared_ptr keeps the handle alive through the call, even if another thread
    // replaces it meanwhile.
    if (auto app = m_AnalyticsApp.load()) app->LogEvent(_EventName, _ParamName, _Value);
}

void Global::ApplySettings(const BuildSettings& settings) {
    m_StoreLink = settings.storeLink;
    m_VersionLink = settings.versionLink;
}

}  // namespace game
