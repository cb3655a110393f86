// Real sound through OpenAL Soft's wave-file writer: a played slot leaves samples in the file,
// a silenced one leaves none. The device runs in a child process, because OpenAL Soft reads
// its configuration (here: write to a file) only once per process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/Audio.h"
#include "game/profile/InventoryController.h"
#include "game/ui/SoundController.h"
#include "scenes/SoundSetup.h"
#include "tests/audio/WavFile.h"

namespace {

namespace fs = std::filesystem;
using game::InventoryController;
using game::SoundController;

constexpr int kRate = 22050;
constexpr float kPhase = 0.6f;  // seconds of each phase, in real time

// Child exit codes.
enum : int { kRendered = 0, kNoDevice = 10, kNoController = 11, kWrongDevice = 12 };

// Frames at 60 a second in real time, as the wave writer mixes in real time.
void RunFor(engine::Engine& engine, float seconds) {
    const auto frame = std::chrono::microseconds(16667);
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
        std::this_thread::sleep_for(frame);
        engine.Frame(1.0f / 60.0f);
    }
}

int RenderInChild(const fs::path& config) {
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    int result = kRendered;
    {
        engine::Engine engine;
        engine.RegisterScene("menu", [](engine::Scene&) {});
        engine.LoadSceneNow(0);
        engine::AudioSystem audio;
        if (!audio.HasDevice()) return kNoDevice;
        if (audio.OutputName().find("Wave") == std::string::npos) {
            std::fprintf(stderr, "opened %s\n", audio.OutputName().c_str());
            return kWrongDevice;
        }
        scenes::CreateSoundController();
        SoundController* sound = SoundController::instance.Get();
        if (!sound) return kNoController;

        // Phase 1: the stadium bed, audible.
        InventoryController::m_SoundOption = true;
        sound->PlayGameSound();
        RunFor(engine, kPhase);
        // Phase 2: the bed silenced (it keeps running at volume 0), sound switched off and a
        // one-shot asked for: nothing may reach the output.
        sound->StopGameSound();
        InventoryController::m_SoundOption = false;
        sound->m_BuySound->PlayThis();
        sound->PlayMenuSound();
        RunFor(engine, kPhase);
        if (!sound->m_InGame->m_AudioSource->IsPlaying()) result = kNoController;
    }  // the device closes here and the writer finishes the file
    return result;
}

TEST(WaveRender, APlayedSlotSoundsAndASilencedOneIsSilent) {
    const fs::path dir = fs::temp_directory_path() / ("curlshot-wave-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path wav = dir / "out.wav";
    const fs::path config = dir / "alsoft.conf";
    {
        std::ofstream conf(config);
        conf << "[general]\n"
                "drivers = wave\n"
                "channels = mono\n"
                "sample-type = float32\n"
                "frequency = "
             << kRate
             << "\n"
                "dither = false\n"
                "hrtf = false\n"
                "[wave]\n"
                "file = "
             << wav.string() << "\n";
    }

    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) _exit(RenderInChild(config));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the rendering process crashed";
    ASSERT_NE(WEXITSTATUS(status), kNoDevice) << "OpenAL Soft's wave writer could not be opened";
    ASSERT_EQ(WEXITSTATUS(status), kRendered);

    audiotest::WavData data;
    std::string error;
    ASSERT_TRUE(audiotest::ReadWav(wav.string(), data, error)) << error;
    EXPECT_EQ(data.sampleRate, kRate);
    const auto& s = data.mono;
    ASSERT_GT(s.size(), static_cast<std::size_t>(kRate));

    // The file starts when the device opens, a little before the bed starts.
    std::size_t onset = 0;
    while (onset < s.size() && std::fabs(s[onset]) < 1e-3f) ++onset;
    ASSERT_LT(onset, s.size()) << "nothing was heard";
    const std::size_t window = kRate / 4;
    EXPECT_GT(audiotest::Rms(s, onset, onset + window), 0.01f) << "the stadium bed should be clearly audible";

    // The last stretch is long after the bed was silenced (the mixer runs a few periods ahead).
    ASSERT_GT(s.size(), onset + 2 * window);
    EXPECT_LT(audiotest::PeakAbs(s, s.size() - window, s.size()), 1e-5f) << "a silenced slot must leave silence";

    fs::remove_all(dir);
}

}  // namespace
