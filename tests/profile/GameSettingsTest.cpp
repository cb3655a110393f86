// The player's settings: kept in the plain store with their ranges, put to work in the audio
// mix and the frame pacing, and untouched by a reset of progress, which clears exactly the
// progress.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <variant>

#include "ProfileFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/services/GameServices.h"
#include "engine/services/LocalNotifications.h"
#include "game/ui/GameSettings.h"
#include "game/util/PrefKeys.h"

namespace profiletest {
namespace {

using engine::PlayerPrefs;
using engine::ProtectedPrefs;
using game::GameSettings;

// Values go in through PlayerPrefs or GameSettings::Set and come back through GameSettings::Load
// or Current, with Restart(false) in between where the stores must be read again from their files.
// That restart is told not to save, so what comes back was written by the code under test or by an
// explicit Save before it. The fixture's captured log serves as a second result beside the
// returned settings. Where Apply or a reset reaches beyond the stores, the test builds its own
// Engine, and the reset test gives it scripted services that count the calls.
class GameSettingsTest : public DataFolderTest {};

// A refused value is judged by two results together: the loaded settings equal the defaults in
// full, and a warning names the key. A kept value is judged by the log staying empty.
TEST_F(GameSettingsTest, AStoredValueOutsideItsRangeKeepsTheDefaultWithALogLine) {
    using Stored = std::variant<std::int32_t, float, std::string>;
    struct Case {
        const char* key;
        Stored value;
        bool kept;  // the value is taken
    };
    // Many rows sit at the ends of a range, which belong to it: frame caps 30 and 240 pass, 29 and
    // 241 do not. Multisampling takes 8 but refuses 3 and 16. A value of the wrong type is refused
    // as well, such as the text "loud" for a volume or the number 7 for a language.
    const Case cases[] = {
        {GameSettings::kMusicVolume, 0.0f, true},        {GameSettings::kMusicVolume, 1.0f, true},
        {GameSettings::kMusicVolume, 1.5f, false},       {GameSettings::kMusicVolume, -0.1f, false},
        {GameSettings::kEffectsVolume, 0.3f, true},      {GameSettings::kEffectsVolume, std::string("loud"), false},
        {GameSettings::kShadows, 0, true},               {GameSettings::kShadows, -1, false},
        {GameSettings::kMultisampling, 8, true},         {GameSettings::kMultisampling, 3, false},
        {GameSettings::kMultisampling, 16, false},       {GameSettings::kRenderScale, 0.5f, true},
        {GameSettings::kRenderScale, 0.4f, false},       {GameSettings::kRenderScale, 1.01f, false},       {GameSettings::kFrameCap, GameSettings::kUncapped, true},
        {GameSettings::kFrameCap, 30, true},             {GameSettings::kFrameCap, 240, true},
        {GameSettings::kFrameCap, 29, false},            {GameSettings::kFrameCap, 241, false},
        {GameSettings::kFrameCap, -2, false},            {GameSettings::kLanguage, std::string("pt-BR"), true},
        {GameSettings::kLanguage, std::string(""), true}, {GameSettings::kLanguage, std::string("../../etc"), false},
        {GameSettings::kLanguage, 7, false},
        {GameSettings::kSoftwareGl, GameSettings::kSoftwareGlOff, true}, {GameSettings::kSoftwareGl, 3, false},
        {GameSettings::kSoftwareGl, -1, false},          {GameSettings::kSoftwareGl, 1.5f, false},
    };
    const GameSettings defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The rows share one store and one log. A refused value left behind, say music at 1.5,
        // would log its warning again in the next row and make a good value look refused.
        PlayerPrefs::DeleteAll();
        log.Clear();
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // decltype(v) is a const reference, so T matches the plain types only after
                // std::decay_t. The held type picks the setter, which lets a row store the wrong
                // type on purpose.
                if constexpr (std::is_same_v<T, std::int32_t>)
                    PlayerPrefs::SetInt(c.key, v);
                else if constexpr (std::is_same_v<T, float>)
                    PlayerPrefs::SetFloat(c.key, v);
                else
                    PlayerPrefs::SetString(c.key, v);
            },
            c.value);
        const GameSettings s = GameSettings::Load();
        if (c.kept) {
            // The message is built only when the expectation fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
        } else {
            EXPECT_EQ(s, defaults);
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, std::string("Settings: ") + c.key));
        }
    }
}

TEST_F(GameSettingsTest, ChangedSettingsAreSavedAndReadBackAtTheNextStart) {
    GameSettings s;
    s.musicVolume = 0.2f;
    s.effectsVolume = 0.7f;
    s.shadows = false;
    s.multisampling = 0;
    s.renderScale = 0.7f;
    s.frameCap = 120;
    s.softwareGl = GameSettings::kSoftwareGlOn;
    s.language = "de";
    EXPECT_TRUE(GameSettings::Set(s));
    Restart(false);
    EXPECT_EQ(GameSettings::Current(), s);
}

// The first start takes the system's language into the setting; later starts keep the setting,
// whatever the system says then.
TEST_F(GameSettingsTest, TheFirstStartTakesTheSystemsLanguageAndLaterStartsTheSetting) {
    // LC_ALL and LC_MESSAGES outrank LANG, and LANGUAGE can outrank them in turn, so the four are
    // cleared to let LANG alone decide.
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* n : names) {
        const char* v = std::getenv(n);
        // The text is copied before unsetenv, which may make the pointer from getenv invalid.
        // nullopt keeps "not set" apart from "set to nothing".
        saved[n] = v ? std::optional<std::string>(v) : std::nullopt;
        unsetenv(n);
    }
    setenv("LANG", "de_AT.UTF-8", 1);
    // The region and encoding are dropped: de_AT.UTF-8 gives "de". The next check shows that this
    // first read also put the value into the store.
    EXPECT_EQ(GameSettings::Current().language, "de");
    EXPECT_EQ(PlayerPrefs::GetString(GameSettings::kLanguage), "de");
    ASSERT_TRUE(PlayerPrefs::Save());
    Restart(false);
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(GameSettings::Current().language, "de");
    // The environment belongs to the whole process, so later tests would otherwise see the changed
    // variables.
    for (const auto& [n, v] : saved) v ? setenv(n.c_str(), v->c_str(), 1) : unsetenv(n.c_str());
}

TEST_F(GameSettingsTest, VolumesReachTheAudioMixAndTheFrameCapTheEnginesPacing) {
    engine::Engine engine;
    engine::GameObject& o = engine::GameObject::Create("Tune");
    engine::AudioSource& music = o.AddComponent<engine::AudioSource>();
    music.SetMix(engine::AudioMix::Music);
    music.SetVolume(0.5f);
    engine::AudioSource& effect = o.AddComponent<engine::AudioSource>();

    GameSettings s;
    s.musicVolume = 0.4f;
    s.effectsVolume = 0.0f;
    s.frameCap = 30;
    s.Apply(engine);
    // The source's own volume is multiplied by the setting for its mix: 0.5 * 0.4 = 0.2. The other
    // source was given no mix and follows effectsVolume, here 0.
    EXPECT_FLOAT_EQ(music.EffectiveVolume(), 0.2f);
    EXPECT_FLOAT_EQ(effect.EffectiveVolume(), 0.0f);
    EXPECT_EQ(engine.targetFrameRate, 30);
    s.frameCap = GameSettings::kUncapped;
    s.Apply(engine);
    EXPECT_EQ(engine.targetFrameRate, 0);
    // Without a window there is no vertical sync to pace the frames: the usual 60.
    s.frameCap = GameSettings::kVsync;
    s.Apply(engine);
    EXPECT_EQ(engine.targetFrameRate, 60);
}

TEST_F(GameSettingsTest, ResetProgressClearsTheProgressAndKeepsTheSettings) {
    using game::InventoryController;
    namespace keys = game::keys;
    engine::Engine engine;  // the reset reaches the reminders and the platform through it
    auto notifications = std::make_shared<engine::ScriptedNotificationService>();
    engine.Provide<engine::NotificationService>(notifications);
    auto services = std::make_shared<engine::ScriptedGameServices>();
    engine.Provide<engine::GameServicesPlatform>(services);

    InventoryController::SetPrices({0, 150}, {0}, {0, 300});
    InventoryController::Load();
    InventoryController::m_ObsCoins = 999;
    InventoryController::m_ObsTourHighScore = 42;
    InventoryController::m_SoundOption = false;
    InventoryController::m_PlayerData->m_Balls[1].m_IsPurchased = true;
    ASSERT_TRUE(InventoryController::Save());
    // Progress is spread over both stores, the startup count in the protected one and the rest in
    // the plain one, so the reset has to reach both.
    ProtectedPrefs::SetInt(keys::StartupCount, 7);
    PlayerPrefs::SetInt(keys::DailyBonusCount, 4);
    PlayerPrefs::SetString(keys::LastPlayedDate, "1/2/2027 9:00:00 AM");
    PlayerPrefs::SetInt(keys::LastPlayedUtcOffset, 3600);
    PlayerPrefs::SetString(keys::LastSavedCulture, "en-US");
    PlayerPrefs::SetString(keys::FirstLaunch, "false");
    PlayerPrefs::SetInt(keys::CleanPreviousData, 1);
    GameSettings settings;
    settings.musicVolume = 0.3f;
    settings.language = "fr";
    ASSERT_TRUE(GameSettings::Set(settings));
    PlayerPrefs::SetString("Window.Place", "kept");  // the window's place, a key the game does not own here

    EXPECT_TRUE(game::ResetProgress());

    for (const char* gone : {keys::DailyBonusCount, keys::LastPlayedDate, keys::LastPlayedUtcOffset, keys::LastSavedCulture,
                             keys::FirstLaunch})
        EXPECT_FALSE(PlayerPrefs::HasKey(gone)) << gone;
    EXPECT_FALSE(ProtectedPrefs::HasKey(keys::StartupCount));
    EXPECT_TRUE(PlayerPrefs::HasKey(keys::CleanPreviousData));
    EXPECT_TRUE(PlayerPrefs::HasKey("Window.Place"));
    EXPECT_EQ(notifications->cancelAllCount, 1);
    EXPECT_EQ(services->resets, 1);

    // After a restart: a fresh profile with the sound switch as it was, the settings as they were.
    Restart(false);
    // The restart puts the profile statics back to their start values, so the prices have to be
    // given again before Load can build a record from them.
    InventoryController::SetPrices({0, 150}, {0}, {0, 300});
    InventoryController::Load();
    EXPECT_EQ(InventoryController::m_ObsCoins, 0);
    EXPECT_EQ(InventoryController::m_ObsTourHighScore, 0);
    EXPECT_FALSE(InventoryController::m_PlayerData->m_Balls[1].m_IsPurchased);
    // A fresh record has its sound on, so false here can only have been carried over the reset.
    EXPECT_FALSE(InventoryController::m_SoundOption);
    EXPECT_EQ(GameSettings::Current(), settings);

}

TEST_F(GameSettingsTest, TheLocalPlayersAchievementsAndScoresAreForgottenOnReset) {
    engine::Engine engine;  // answers go through its main loop
    engine::LocalGameServices local(folder);
    local.Authenticate([](bool) {});
    local.ReportProgress("first-goal", 100.0, [](bool) {});
    local.ReportScore(12, "board", [](bool) {});
    // Without something stored first, the empty lists after the reset would prove nothing.
    ASSERT_FALSE(local.Achievements().empty());
    EXPECT_TRUE(local.ResetProgress());
    EXPECT_TRUE(local.Achievements().empty());
    EXPECT_TRUE(local.Scores("board").empty());
    // A second instance on the same folder starts without the first one's memory, so it shows that
    // the reset reached the files too.
    engine::LocalGameServices again(folder);
    again.Authenticate([](bool) {});
    EXPECT_TRUE(again.Achievements().empty());
}

}  // namespace
}  // namespace profiletest
