#pragma once
// The player's settings: volumes, graphics quality, frame pacing and language. (Fullscreen is
// the window's own, kept with its place under "Window.*".)
// They live in the plain store under "Settings.*", each with its range: a stored value out of
// range (or of another kind) keeps the default, with a log line. Reset progress keeps them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace game {

struct GameSettings {
    // Frame pacing: the display's vertical sync, or a cap in frames per second with vsync off,
    // or neither.
    static constexpr std::int32_t kVsync = 0;
    static constexpr std::int32_t kUncapped = -1;
    static constexpr std::int32_t kMinCap = 30;
    static constexpr std::int32_t kMaxCap = 240;

    // Whether the renderer takes software GL's lighter path: as the driver's name tells, or
    // always, or never; taken when the window opens.
    static constexpr std::int32_t kSoftwareGlDetect = 0;
    static constexpr std::int32_t kSoftwareGlOn = 1;
    static constexpr std::int32_t kSoftwareGlOff = 2;

    float musicVolume = 1.0f;    // 0 to 1
    float effectsVolume = 1.0f;  // 0 to 1
    bool shadows = true;
    std::int32_t multisampling = 4;  // samples: 0, 2, 4 or 8; taken when the window opens
    float renderScale = 1.0f;        // the scene's share of the window's pixels: 0.5 to 1
    std::int32_t frameCap = kVsync;  // kVsync, kUncapped, or kMinCap to kMaxCap
    std::int32_t softwareGl = kSoftwareGlDetect;
    // A language of data/lang/ ("de"); empty until the first start sets the system's.
    std::string language;

    // The store's keys.
    static constexpr const char* kMusicVolume = "Settings.MusicVolume";
    static constexpr const char* kEffectsVolume = "Settings.EffectsVolume";
    static constexpr const char* kShadows = "Settings.Shadows";
    static constexpr const char* kMultisampling = "Settings.Multisampling";
    static constexpr const char* kRenderScale = "Settings.RenderScale";
    static constexpr const char* kFrameCap = "Settings.FrameCap";
    static constexpr const char* kSoftwareGl = "Settings.SoftwareGl";
    static constexpr const char* kLanguage = "Settings.Language";
    static const std::vector<std::string_view>& Keys();

    // Reads the plain store, value by value (the defaults for what is missing or out of range).
    static GameSettings Load();
    // Writes every value to the plain store and saves it; false when the save failed (logged
    // by the store, and the values stay pending for its next save).
    bool Save() const;
    // Puts the values to work: the mix volumes, the renderer's shadows and the window's frame
    // pacing of `engine` (those it has: a headless run has no window). Multisampling waits for
    // the next window.
    void Apply(engine::Engine& engine) const;

    // The settings of this process: loaded on first use (the first start of all also takes the
    // system's language), replaced by Set (which also saves and applies to the current engine).
    static const GameSettings& Current();
    static bool Set(const GameSettings& settings);
    // Forgets the loaded settings (a test's fresh store).
    static void Reset();

    // The frame caps offered, in order, and the text of one.
    static const std::vector<std::int32_t>& FrameCapChoices();
    static const std::vector<std::int32_t>& MultisamplingChoices();
    static const std::vector<float>& RenderScaleChoices();

    bool operator==(const GameSettings&) const = default;
};

// Starts the player's progress again: the profile (coins, items, high scores) and the startup
// count in the protected store; the daily ladder, the tutorial's mark and the daily reward's
// dates in the plain store; the reminders' schedule; the achievements and boards. The settings,
// the sound switch, the window's place and the shipped data stay. The profile is made afresh at
// once and both stores are saved; false when a save failed (logged).
bool ResetProgress();

}  // namespace game
