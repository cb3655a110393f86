#pragma once
// Every preference key the game reads, writes or deletes, and the store it lives in.
namespace game::keys {

// Protected store.
inline constexpr const char* PlayerData = "PlayerData";  // the profile as one line of JSON
inline constexpr const char* StartupCount = "SCT";       // startups that reached the main menu

// Plain store.
inline constexpr const char* DailyBonusCount = "DailyBonusCount";
inline constexpr const char* LastPlayedDate = "LastPlayedDate";
inline constexpr const char* LastSavedCulture = "LastSavedCulture";
// Seconds the zone was ahead of UTC when "LastPlayedDate" was written, so the stored reading
// names one instant even after a daylight-saving change or a trip across zones.
inline constexpr const char* LastPlayedUtcOffset = "LastPlayedUtcOffset";
inline constexpr const char* CleanPreviousData = "CleanPreviousData";
inline constexpr const char* FirstLaunch = "FirstLaunch";
// Left by earlier versions; removed once by CleanPreviousData.
inline constexpr const char* FreeSpinLastPlayedDate = "FreeSpinLastPlayedDate";
inline constexpr const char* GiftTakeTime = "GiftTakeTime";

}  // namespace game::keys
