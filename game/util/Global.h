#pragma once
// State shared by all scenes for the life of the process, and the conversions of stored texts.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Analytics.h"
#include "engine/services/Culture.h"
#include "engine/services/DateTime.h"
#include "game/util/CustomAchievement.h"
#include "game/util/GameType.h"

namespace game {

struct BuildSettings;

class Global {
public:
    // --- the running match ---
    // The menu's choice; the stadium copies it into its match at start and at every revive.
    static inline GameType m_GameType = GameType::Tournament;
    // Read by everything that must freeze during a pause; the pause panel owns it.
    static inline bool m_IsPaused = false;
    static inline bool m_GameOver = false;
    // A match played for the tournament platform: it ends on its own panel and cannot pause.
    static inline bool m_IsDUVTournament = false;
    static inline bool m_IsChallengeMatch = false;
    // The seeds of the matches' level generators (GameLogic::m_LevelRandom): the run's seed
    // (--seed, or the one the run picked) for ordinary matches, mixed with how many ordinary
    // matches this process started before, so a session does not replay one order; the
    // tournament id alone for a platform match, so every player of a tournament gets the same
    // levels whatever else they drew.
    static inline std::int32_t m_RunSeed = 0;
    static inline std::int32_t m_TournamentSeed = 0;
    static inline std::int32_t m_OrdinaryMatches = 0;

    // The reference moment of the daily rewards' 24-hour rule.
    static inline engine::DateTime m_LastPlayedDate = engine::DateTime::MinValue();
    // The notification the game was last opened through, or that was opened while it ran.
    static inline std::int32_t m_PushRewardID = 0;

    // The achievement table; absent until the first menu start builds it (SetAchievements).
    static inline std::optional<std::vector<CustomAchievement>> m_CustomAchievement;

    static inline std::string m_StartupCountString = "SCT";
    static inline std::int32_t m_StartupCount = 0;
    static inline bool m_IsNewStartup = true;

    // Settings of the build (ApplySettings).
    static inline std::string m_StoreLink;
    static inline std::string m_VersionLink;
    // Set by the analytics dependency check, which completes on a worker thread.
    static inline std::atomic<std::shared_ptr<engine::AnalyticsApp>> m_AnalyticsApp;
    static inline float m_AppVersion = 0.0f;

    // Numbers are read in the invariant culture; dates are written in the device's culture as
    // it was when the process started.
    static inline engine::CultureInfo m_GlobalCulture = engine::CultureInfo::InvariantCulture();
    static inline engine::CultureInfo m_LocalCulture = engine::CultureInfo::CurrentCulture();
    static inline engine::DateTimeStyles m_DateStyle = engine::DateTimeStyles::None;
    static inline engine::NumberStyles m_NumberStyle = engine::NumberStyles::None;

    // A stored date text, read with the culture named under "LastSavedCulture" (the earliest
    // date, and false, when that culture cannot read it), else with m_LocalCulture.
    static bool TryConvert(std::string_view _DataToParse, engine::DateTime& _ConvertedData);
    // A number text in the invariant culture; false (a conversion error) leaves the output alone.
    static bool TryConvert(std::string_view _DataToParse, float& _ConvertedData);
    static bool TryConvert(std::string_view _DataToParse, std::int32_t& _ConvertedData);
    static bool TryConvert(std::string_view _DataToParse, double& _ConvertedData);

    // Builds the seven rows of the achievement table, once per process.
    static void SetAchievements();

    static std::int32_t GetStartupCount();
    static void SetStartupCount(std::int32_t count);

    static std::string GetUpdateLink() { return m_StoreLink; }
    static std::string GetVersionLink() { return m_VersionLink; }
    // Sends one event with one text parameter once the analytics handle is set; nothing before.
    static void LogEvent(std::string_view _EventName, std::string_view _ParamName, std::string_view _Value);

    // A match of the loaded stadium starts: clears the game over flag. The match then applies
    // the chosen game type itself (GameLogic::ApplyGameType: its own field and the HUD).
    static void Init();

    // Copies the addresses from the build settings.
    static void ApplySettings(const BuildSettings& settings);
};

}  // namespace game
