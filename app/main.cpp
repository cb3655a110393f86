// curlshot: the game, in a window or headless.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Core.h"
#include "engine/services/Analytics.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "game/util/BuildSettings.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"

namespace {

struct Options {
    bool headless = false;
    int frames = -1;
    float frameTime = 1.0f / 60.0f;
    int scene = 0;
    std::string logLevel = "info";
    long long seed = -1;
    std::string dataDir;
};

bool ParseLogLevel(const std::string& text, engine::LogLevel& out) {
    if (text == "debug") out = engine::LogLevel::Debug;
    else if (text == "info") out = engine::LogLevel::Info;
    else if (text == "warning") out = engine::LogLevel::Warning;
    else if (text == "error") out = engine::LogLevel::Error;
    else return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    CLI::App app{"Curlshot: swipe, curl the ball past the wall, score."};
    app.add_flag("--headless", opt.headless, "Run without a window or sound, at a fixed frame duration");
    app.add_option("--frames", opt.frames, "Run this many frames, then quit (default: until the window closes)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--frame-time", opt.frameTime, "Frame duration in seconds for headless runs")
        ->check(CLI::Range(0.0001f, 1.0f));
    app.add_option("--scene", opt.scene, "Scene to start in, by number (0 is the main menu)")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", opt.seed, "Seed of the shared random generator");
    app.add_option("--data-dir", opt.dataDir, "Folder for the saved profile and preferences (default: $XDG_DATA_HOME/curlshot)");
    app.add_option("--log-level", opt.logLevel, "Lowest level printed: debug, info, warning or error");
    CLI11_PARSE(app, argc, argv);

    engine::LogLevel level;
    if (!ParseLogLevel(opt.logLevel, level)) {
        std::fprintf(stderr, "curlshot: unknown log level '%s'\n", opt.logLevel.c_str());
        return 2;
    }
    engine::Log::SetConsoleLevel(level);
    if (!opt.dataDir.empty()) engine::DataFolder::Set(opt.dataDir);
    game::BuildSettings::SetCurrent(game::BuildSettings::Load(game::BuildSettings::FileToRead(CURLSHOT_DATA_DIR)));
    game::Global::ApplySettings(game::BuildSettings::Current());
    engine::Log::Info(game::BuildSettings::Current().Describe());

    engine::Engine engine;
    // Headless runs never touch a sound device; sounds still keep time.
    engine::AudioSettings audioSettings;
    audioSettings.headless = opt.headless;
    engine::AudioSystem audio(audioSettings);
    scenes::RegisterAll(engine);
    if (opt.seed >= 0) engine::Random::InitState(static_cast<std::int32_t>(opt.seed));
    if (opt.scene >= engine.SceneCountInBuild()) {
        engine::Log::Error("Scene " + std::to_string(opt.scene) + " is not in the build; starting in scene 0");
        opt.scene = 0;
    }
    engine.LoadSceneNow(opt.scene);

    if (!opt.headless) {
        engine::Log::Warning("No window yet in this build; running headless");
    }
    const int frames = opt.frames >= 0 ? opt.frames : 600;
    engine.RunFrames(frames, opt.frameTime);
    engine.SendApplicationQuit();
    // After the quit hooks, so what they change is kept too.
    engine::Storage::SaveAll();
    engine::Analytics::WaitForPendingChecks();
    engine::Log::Info("Ran " + std::to_string(engine.GetClock().frameCount) + " frames in scene '" +
                      engine.ActiveScene()->Name() + "'");
    return 0;
}
