/*
 * Checks, keeps and applies the player's settings, and wipes the player's progress apart from
 * them. Load starts from the defaults and overwrites a field only with a stored value that passes
 * its check. Current loads once into a copy shared by the process; Set replaces that copy, saves
 * it and then applies it to the running engine. ResetProgress works on the profile, dates,
 * reminders and platform services, and leaves the settings keys alone.
 */
#include "game/ui/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/GameServices.h"
#include "engine/services/Language.h"
#include "engine/services/LocalNotifications.h"
#include "engine/storage/Prefs.h"
#include "game/profile/InventoryController.h"
#include "game/util/Global.h"
#include "game/util/PrefKeys.h"
#include "game/util/Strings.h"

namespace game {

using engine::Log;
using engine::PlayerPrefs;
using engine::ProtectedPrefs;

namespace {

// Empty means not loaded yet: Current fills it, Set replaces it and Reset empties it. References
// handed out by Current point into it, so none may be used after a Reset.
std::optional<GameSettings>& Loaded() {
    static std::optional<GameSettings> settings;
    return settings;
}

// A stored value of the wrong kind reads as the default from the store; telling them apart
// takes two reads with different defaults.
std::optional<std::int32_t> StoredInt(const char* key) {
    // A missing key is normal, so it gives nothing and logs nothing.
    if (!PlayerPrefs::HasKey(key)) return std::nullopt;
    const std::int32_t a = PlayerPrefs::GetInt(key, 0), b = PlayerPrefs::GetInt(key, 1);
    // A stored 7 reads as 7 both times; a value of another kind reads as 0 and then 1, and
    // differs.
    if (a != b) {
        Log::Warning(std::string("Settings: ") + key + " is not a whole number; keeping the default");
        return std::nullopt;
    }
    return a;
}

std::optional<float> StoredFloat(const char* key) {
    if (!PlayerPrefs::HasKey(key)) return std::nullopt;
    const float a = PlayerPrefs::GetFloat(key, 0.0f), b = PlayerPrefs::GetFloat(key, 1.0f);
    // A NaN differs even from itself, so it takes this branch too; an infinity passes here and is
    // refused by the callers' range checks.
    if (a != b) {
        Log::Warning(std::string("Settings: ") + key + " is not a number; keeping the default");
        return std::nullopt;
    }
    return a;
}

// Only logs. The default is kept because the caller assigns nothing, and `kept` is just its text
// for the message.
void OutOfRange(const char* key, const std::string& value, const std::string& range, const std::string& kept) {
    Log::Warning(std::string("Settings: ") + key + " = " + value + " is outside " + range + "; keeping the default " +
                 kept);
}

// `into` must hold the default on entry, since it is both the fallback and the value named in the
// warning.
void ReadVolume(const char* key, float& into) {
    if (auto v = StoredFloat(key)) {
        if (std::isfinite(*v) && *v >= 0.0f && *v <= 1.0f)
            into = *v;
        else
            OutOfRange(key, std::to_string(*v), "0 to 1", std::to_string(into));
    }
}

void ReadSwitch(const char* key, bool& into) {
    if (auto v = StoredInt(key)) {
        if (*v == 0 || *v == 1)
            into = *v == 1;
        else
            OutOfRange(key, std::to_string(*v), "0 or 1", into ? "1" : "0");
    }
}

// A check of shape only: it does not ask whether the game has the language.
bool IsLanguageTag(std::string_view tag) {
    // "de", "pt-BR": letters, then optional parts of letters and digits after hyphens.
    if (tag.size() < 2 || tag.size() > 16) return false;
    for (char c : tag)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return tag.front() != '-' && tag.back() != '-';
}

}  // namespace

const std::vector<std::string_view>& GameSettings::Keys() {
    static const std::vector<std::string_view> keys = {kMusicVolume, kEffectsVolume, kShadows, kMultisampling,
                                                       kRenderScale, kFrameCap, kSoftwareGl, kLanguage};
    return keys;
}

// These are the choices to offer, not the limit of what is valid: Load also keeps a stored cap of
// 75, as it lies between kMinCap and kMaxCap.
const std::vector<std::int32_t>& GameSettings::FrameCapChoices() {
    static const std::vector<std::int32_t> choices = {kVsync, 30, 60, 120, 144, kUncapped};
    return choices;
}

const std::vector<std::int32_t>& GameSettings::MultisamplingChoices() {
    // Unlike the other two lists, this one is also the check: Load refuses a stored value that is
    // not in it, such as 3.
    static const std::vector<std::int32_t> choices = {0, 2, 4, 8};
    return choices;
}

const std::vector<float>& GameSettings::RenderScaleChoices() {
    static const std::vector<float> choices = {1.0f, 0.85f, 0.7f, 0.5f};
    return choices;
}

GameSettings GameSettings::Load() {
    GameSettings s;
    ReadVolume(kMusicVolume, s.musicVolume);
    ReadVolume(kEffectsVolume, s.effectsVolume);
    ReadSwitch(kShadows, s.shadows);
    if (auto v = StoredInt(kMultisampling)) {
        const auto& ok = MultisamplingChoices();
        if (std::find(ok.begin(), ok.end(), *v) != ok.end())
            s.multisampling = *v;
        else
            OutOfRange(kMultisampling, std::to_string(*v), "0, 2, 4 or 8", std::to_string(s.multisampling));
    }
    if (auto v = StoredFloat(kRenderScale)) {
        if (std::isfinite(*v) && *v >= 0.5f && *v <= 1.0f)
            s.renderScale = *v;
        else
            OutOfRange(kRenderScale, std::to_string(*v), "0.5 to 1", std::to_string(s.renderScale));
    }
    if (auto v = StoredInt(kFrameCap)) {
        // Vsync (0) and no cap (-1) lie below kMinCap, so they are let through by name; a stored
        // 15 is refused.
        if (*v == kVsync || *v == kUncapped || (*v >= kMinCap && *v <= kMaxCap))
            s.frameCap = *v;
        else
            OutOfRange(kFrameCap, std::to_string(*v), "0 (vsync), -1 (no cap) or 30 to 240", std::to_string(s.frameCap));
    }
    if (auto v = StoredInt(kSoftwareGl)) {
        if (*v >= kSoftwareGlDetect && *v <= kSoftwareGlOff)
            s.softwareGl = *v;
        else
            OutOfRange(kSoftwareGl, std::to_string(*v), "0 (detect), 1 (on) or 2 (off)", std::to_string(s.softwareGl));
    }
    if (PlayerPrefs::HasKey(kLanguage)) {
        // Two reads with different defaults again tell a value of another kind from a real text.
        // An empty tag is accepted and leaves the choice of language to Current.
        const std::string tag = PlayerPrefs::GetString(kLanguage, "");
        if (tag != PlayerPrefs::GetString(kLanguage, "-"))
            Log::Warning(std::string("Settings: ") + kLanguage + " is not a text; keeping the default");
        else if (tag.empty() || IsLanguageTag(tag))
            s.language = tag;
        else
            OutOfRange(kLanguage, Log::Quote(tag), "language tags", "(the system's language)");
    }
    return s;
}

// The clamps change what is stored, not this object. Multisampling, frame cap and language are
// written as they are, and Load checks them when they are next read.
bool GameSettings::Save() const {
    PlayerPrefs::SetFloat(kMusicVolume, std::clamp(musicVolume, 0.0f, 1.0f));
    PlayerPrefs::SetFloat(kEffectsVolume, std::clamp(effectsVolume, 0.0f, 1.0f));
    PlayerPrefs::SetInt(kShadows, shadows ? 1 : 0);
    PlayerPrefs::SetInt(kMultisampling, multisampling);
    PlayerPrefs::SetFloat(kRenderScale, std::clamp(renderScale, 0.5f, 1.0f));
    PlayerPrefs::SetInt(kFrameCap, frameCap);
    PlayerPrefs::SetInt(kSoftwareGl, std::clamp(softwareGl, kSoftwareGlDetect, kSoftwareGlOff));
    PlayerPrefs::SetString(kLanguage, language);
    return PlayerPrefs::Save();
}

void GameSettings::Apply(engine::Engine& engine) const {
    engine::AudioSource::SetMixVolume(engine::AudioMix::Music, musicVolume);
    engine::AudioSource::SetMixVolume(engine::AudioMix::Effects, effectsVolume);
    // With vsync the display paces the frames; a cap is the clock's, vsync off; without
    // either, frames run as fast as they go. A driver that refuses vsync gets the usual 60.
    int target = frameCap > 0 ? frameCap : 0;
    // Without a renderer there is no display to wait for, so a wish for vsync becomes a cap of 60
    // frames.
    if (engine::RenderSystem* renderer = engine.Get<engine::RenderSystem>()) {
        renderer->shadowsEnabled = shadows;
        renderer->renderScale = renderScale;
        // Called for caps too, to turn vsync off: a cap of 120 gives no vsync and target 120, no
        // cap gives no vsync and target 0. The result counts only when vsync was asked for.
        const bool vsync = renderer->GetWindow().SetVsync(frameCap == kVsync);
        if (frameCap == kVsync && !vsync) target = 60;
    } else if (frameCap == kVsync) {
        target = 60;
    }
    engine.targetFrameRate = target;
}

const GameSettings& GameSettings::Current() {
    auto& loaded = Loaded();
    if (!loaded) {
        loaded = Load();
        // At the first start the game speaks the system's language (the nearest it offers);
        // from then on the setting's, whatever the system says.
        if (loaded->language.empty()) {
            // A stored tag that Load refused also leaves the language empty, so it too is replaced
            // by the system's nearest match.
            const std::string system = engine::MessageLanguageFromEnvironment();
            loaded->language = Strings::BestMatch(system);
            Log::Info("Settings: the language follows the system's (" + system + "): " + Strings::NameOf(loaded->language));
            // Stored so that later starts find a language and skip this step. The store's Save is
            // not called here.
            PlayerPrefs::SetString(kLanguage, loaded->language);
        }
    }
    return *loaded;
}

// The new values take effect in memory and in the engine even when the save fails; the result
// tells only of the save. Without a current engine nothing is applied.
bool GameSettings::Set(const GameSettings& settings) {
    Loaded() = settings;
    const bool saved = settings.Save();
    if (engine::Engine* engine = engine::Engine::CurrentOrNull()) settings.Apply(*engine);
    return saved;
}

// The next Current reads the store again. The engine keeps the values last applied.
void GameSettings::Reset() {
    Loaded().reset();
}

// The order matters: the sound switch is read first, the stored progress deleted next, and only
// then is the profile loaded anew and saved.
bool ResetProgress() {
    Log::Info("Resetting all progress: profile, daily rewards, reminders, achievements and boards");
    // The sound switch is a setting, kept in the profile's record.
    const bool sound = InventoryController::m_SoundOption;
    ProtectedPrefs::DeleteKey(keys::PlayerData);
    ProtectedPrefs::DeleteKey(keys::StartupCount);
    for (const char* key : {keys::DailyBonusCount, keys::LastPlayedDate, keys::LastPlayedUtcOffset,
                            keys::LastSavedCulture, keys::FirstLaunch})
        PlayerPrefs::DeleteKey(key);
    // These copies in memory must go along with the stored ones, or the running game would go on
    // with the old date and count.
    Global::m_LastPlayedDate = engine::DateTime::MinValue();
    Global::m_StartupCount = 0;
    engine::NotificationService::Current().CancelAll();
    bool ok = engine::GameServicesPlatform::Current().ResetProgress();
    // A fresh profile from the price lists, as on a first start.
    InventoryController::m_IsInventoryLoaded = false;
    InventoryController::Load();
    // The switch lives both in the controller and in the profile record, so it is put back in both
    // before the profile is saved.
    InventoryController::m_SoundOption = sound;
    if (InventoryController::m_PlayerData) InventoryController::m_PlayerData->m_SoundOption = sound;
    // The save stands before `&& ok` so that it runs even after an earlier step failed; the other
    // way round, a failure would skip it.
    ok = InventoryController::Save() && ok;
    ok = PlayerPrefs::Save() && ok;
    return ok;
}

}  // namespace game
