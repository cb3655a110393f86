#include "tests/harness/GameState.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameData.h"
#include "engine/core/Viewport.h"
#include "engine/services/Analytics.h"
#include "engine/core/WallClock.h"
#include "engine/storage/Prefs.h"
#include "game/profile/InventoryController.h"
#include "game/ui/GameSettings.h"
#include "game/util/BuildSettings.h"
#include "game/util/Global.h"
#include "game/util/Strings.h"
#include "scenes/Actors.h"

namespace harness {

namespace {

using game::Global;
using game::InventoryController;

// What each field held when the first test began: by then every static of the program has
// its start value, and no test has run.
class StartValues {
public:
    StartValues() {
        Keep(Global::m_GameType);
        Keep(Global::m_IsPaused);
        Keep(Global::m_GameOver);
        Keep(Global::m_IsDUVTournament);
        Keep(Global::m_IsChallengeMatch);
        Keep(Global::m_RunSeed);
        Keep(Global::m_TournamentSeed);
        Keep(Global::m_OrdinaryMatches);
        Keep(Global::m_LastPlayedDate);
        Keep(Global::m_PushRewardID);
        Keep(Global::m_CustomAchievement);
        Keep(Global::m_StartupCountString);
        Keep(Global::m_StartupCount);
        Keep(Global::m_IsNewStartup);
        Keep(Global::m_StoreLink);
        Keep(Global::m_VersionLink);
        Keep(Global::m_AppVersion);
        Keep(Global::m_GlobalCulture);
        Keep(Global::m_DateStyle);
        Keep(Global::m_NumberStyle);
        Keep(InventoryController::m_PlayerData);
        Keep(InventoryController::m_IsInventoryLoaded);
        Keep(InventoryController::m_BallsPrice);
        Keep(InventoryController::m_StadiumsPrice);
        Keep(InventoryController::m_ObstaclesPrice);
        Keep(InventoryController::m_ObsCoins);
        Keep(InventoryController::m_ObsTourHighScore);
        Keep(InventoryController::m_ObsTimeHighScore);
        Keep(InventoryController::m_SoundOption);
        for (engine::AudioMix mix : {engine::AudioMix::Music, engine::AudioMix::Effects})
            restore_.push_back([mix, start = engine::AudioSource::MixVolume(mix)] {
                engine::AudioSource::SetMixVolume(mix, start);
            });
        buildSettings_ = game::BuildSettings::Current();
        viewWidth_ = engine::Viewport::Width();
        viewHeight_ = engine::Viewport::Height();
        const char* data = getenv(engine::GameData::kOverrideVariable);
        dataOverride_ = data ? std::optional<std::string>(data) : std::nullopt;
    }

    // What a start of the program has in memory before it reads its stores.
    void RestoreStart() const {
        for (const auto& put : restore_) put();
        // The tests read dates and numbers as a player in the United States would, whatever
        // the machine's own language.
        Global::m_LocalCulture = *engine::CultureInfo::GetCultureInfo("en-US");
        Global::m_AnalyticsApp.store(nullptr);
        game::GameSettings::Reset();
    }

    // What outlives an engine besides the game's own state.
    void RestoreProcess() const {
        // The analytics check completes on a worker thread, so its app is the process's, not
        // an engine's: it writes into the data folder it was made for, which a test removes.
        engine::Analytics::WaitForPendingChecks();
        engine::Analytics::SetDefaultInstance(nullptr);
    }

    void Restore() const {
        engine::Storage::CloseAll(false);
        RestoreProcess();
        RestoreStart();
        game::BuildSettings::SetCurrent(buildSettings_);
        engine::WallClock::Reset();
        // The size the next engine starts with (no test's engine is alive here).
        if (!engine::Engine::CurrentOrNull()) engine::Viewport::Set(viewWidth_, viewHeight_);
        scenes::SetOpenPitch(false);
        // A test that reads the game's data from a folder of its own.
        const char* data = getenv(engine::GameData::kOverrideVariable);
        if ((data ? std::optional<std::string>(data) : std::nullopt) != dataOverride_) {
            if (dataOverride_)
                setenv(engine::GameData::kOverrideVariable, dataOverride_->c_str(), 1);
            else
                unsetenv(engine::GameData::kOverrideVariable);
            engine::GameData::Reset();
        }
        if (game::Strings::InUse() != "en") game::Strings::Use("en");
    }

private:
    template <class T>
    void Keep(T& field) {
        restore_.push_back([&field, start = field] { field = start; });
    }

    std::vector<std::function<void()>> restore_;
    game::BuildSettings buildSettings_;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    std::optional<std::string> dataOverride_;
};

const StartValues& Start() {
    static const StartValues values;
    return values;
}

class FreshStateListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { FreshGameState(); }
    void OnTestEnd(const ::testing::TestInfo&) override { FreshGameState(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateListener);
    return true;
}();

}  // namespace

void FreshGameState() {
    (void)registered;
    Start().Restore();
}

void RestartGame(bool save) {
    engine::Storage::CloseAll(save);
    Start().RestoreStart();
    game::Global::ApplySettings(game::BuildSettings::Current());
}

}  // namespace harness
