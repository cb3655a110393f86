#pragma once
// Names that two places must spell alike: a tag the stadium builder sets and the ball reads,
// an operation a component schedules by name and the table of its type that finds it. A
// typo in one of them compiles and then silently never matches (a goal that never counts, a
// call that only logs), so both sides take the name from here.
#include "engine/core/Camera.h"

namespace game::tags {

inline constexpr const char* MainCamera = engine::MainCameraTag;
inline constexpr const char* Ball = "Ball";

// What the kicked ball can touch; the ball tells goal, miss, net, post, keeper and bonus apart
// by them.
inline constexpr const char* Ground = "Ground";
inline constexpr const char* Tribunes = "Tribunes";
inline constexpr const char* GatePost = "GatePost";
inline constexpr const char* GateNet = "GateNet";
inline constexpr const char* GoalTrigger = "GoalTrigger";
inline constexpr const char* OutTrigger = "OutTrigger";
inline constexpr const char* Goalkeeper = "Goalkeeper";
inline constexpr const char* FootballUnit = "FootballUnit";  // a figure of the wall
inline constexpr const char* BonusBall = "BonusBall";
inline constexpr const char* BonusTime = "BonusTime";

}  // namespace game::tags

// The kinds of bonus the ball hands the match (GameLogic::Bonus).
namespace game::bonus {

inline constexpr const char* Ball = "Ball";
inline constexpr const char* Time = "Time";

}  // namespace game::bonus

// Operations scheduled, cancelled or started by name, grouped by the type whose table holds
// them.
namespace game::ops {

// GameLogic
inline constexpr const char* StartGame = "StartGame";
inline constexpr const char* ShowGameOver = "ShowGameOver";
inline constexpr const char* ShowDUVGameOver = "ShowDUVGameOver";
inline constexpr const char* RespawnBall = "RespawnBall";
inline constexpr const char* MoveCamera = "MoveCamera";
inline constexpr const char* SpawnTournamentCompleted = "SpawnTournamentCompleted";
inline constexpr const char* ActiveBlackScreen = "ActiveBlackScreen";

// BallController
inline constexpr const char* SpawnTrail = "SpawnTrail";
inline constexpr const char* TimeOut = "TimeOut";

// GameOverController, GameOverControllerDUV, DailyQuests
inline constexpr const char* CallDoubleReward = "CallDoubleReward";
// DailyQuests
inline constexpr const char* CheckForBonus = "CheckForBonus";

// SoundProperties
inline constexpr const char* PlayThis = "PlayThis";
// Shiner
inline constexpr const char* Shine = "Shine";
// NativeScreenshotSharing
inline constexpr const char* ShareScreenshot = "ShareScreenshot";

// MenuController (a button's work runs after the click sound, by name)
inline constexpr const char* Practice_Invoke = "Practice_Invoke";
inline constexpr const char* Tournament_Invoke = "Tournament_Invoke";
inline constexpr const char* TimeAttack_Invoke = "TimeAttack_Invoke";
inline constexpr const char* HowTo_Invoke = "HowTo_Invoke";
inline constexpr const char* OpenDailyGifts_Invoke = "OpenDailyGifts_Invoke";
inline constexpr const char* CloseDailyGifts_Invoke = "CloseDailyGifts_Invoke";
inline constexpr const char* OpenShop_Invoke = "OpenShop_Invoke";
inline constexpr const char* CloseShop_Invoke = "CloseShop_Invoke";
inline constexpr const char* OpenCoinsShop_Invoke = "OpenCoinsShop_Invoke";
inline constexpr const char* CloseCoinsShop_Invoke = "CloseCoinsShop_Invoke";
// MenuController and PauseMenuController
inline constexpr const char* SoundUpdate_Invoke = "SoundUpdate_Invoke";
// PauseMenuController
inline constexpr const char* ShowPause_Invoke = "ShowPause_Invoke";
inline constexpr const char* HidePause_Invoke = "HidePause_Invoke";
inline constexpr const char* RestartLevel_Invoke = "RestartLevel_Invoke";
inline constexpr const char* LoadMenu_Invoke = "LoadMenu_Invoke";

// DUV_DeepLinkManager routines
inline constexpr const char* OnInitialize = "OnInitialize";
inline constexpr const char* CheckVersion = "CheckVersion";
inline constexpr const char* LoadMatch = "LoadMatch";
// AdsManager routine
inline constexpr const char* HandleRewardedVideoRoutine = "HandleRewardedVideoRoutine";

}  // namespace game::ops
