// Real sound through OpenAL Soft's wave-file writer: a played slot leaves samples in the file,
// a silenced one leaves none, and the listener follows the main camera. Each scenario runs in
// a fresh copy of this test program: OpenAL Soft reads its configuration (here: write to a
// file) once per process, and an earlier test of this program may already have made it read
// the machine's own. A forked child would inherit that, so the copy is started anew.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <AL/alc.h>
#include <AL/alext.h>

#include "engine/audio/Audio.h"
#include "game/profile/InventoryController.h"
#include "game/ui/SoundController.h"
#include "scenes/SoundBank.h"
#include "scenes/SoundSetup.h"
#include "tests/audio/WavFile.h"

namespace {

namespace fs = std::filesystem;
using game::InventoryController;
using game::SoundController;

constexpr int kRate = 22050;
constexpr float kPhase = 0.6f;  // seconds of each phase, in real time
// The silent phase is longer: a loaded machine may let the mixer fall behind before it.
constexpr float kSilentPhase = 0.9f;
constexpr std::size_t kWindow = kRate / 4;

// Child exit codes.
enum : int { kRendered = 0, kNoDevice = 10, kWrongDevice = 11, kScenarioFailed = 12 };

// Seconds of sound the device has mixed so far (its own clock, ALC_SOFT_device_clock), or a
// negative value where the extension is missing.
double MixedSeconds() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    if (!device || alcIsExtensionPresent(device, "ALC_SOFT_device_clock") != ALC_TRUE) return -1.0;
    static const auto get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    if (!get) return -1.0;
    ALCint64SOFT clock = 0;
    get(device, ALC_DEVICE_CLOCK_SOFT, 1, &clock);
    return static_cast<double>(clock) / 1e9;
}

// Frames at about 60 a second until the device has mixed `seconds` more of sound. The wave
// writer mixes on a thread of its own that a loaded machine may hold back: a phase is measured
// in what it mixed, not in real time, so each phase fills its stretch of the file whatever the
// load. (Without the device clock, real time stands in.)
void RunFor(engine::Engine& engine, float seconds) {
    const double start = MixedSeconds();
    const auto began = std::chrono::steady_clock::now();
    const auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
    // A mixer that never moves must not hang the test: it fails on the file instead.
    while (start >= 0.0 ? MixedSeconds() - start < seconds && wall() < 60.0 : wall() < seconds) {
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
        engine.Frame(1.0f / 60.0f);
    }
}

// Index of the first sample above the noise floor, or the size when there is none.
std::size_t Onset(const std::vector<float>& s) {
    std::size_t i = 0;
    while (i < s.size() && std::fabs(s[i]) < 1e-3f) ++i;
    return i;
}

using Scenario = std::function<int(engine::Engine&)>;

constexpr const char* kChildVariable = "CURLSHOT_WAVE_SCENARIO";

class WaveRender : public ::testing::Test {
protected:
    WaveRender() : dir_(fs::temp_directory_path() / ("curlshot-wave-" + std::to_string(getpid()))) {}
    ~WaveRender() override {
        if (!InChild()) fs::remove_all(dir_);
    }

    // In the parent: starts a copy of this program that runs only this test, with its sound
    // going to a wave file, and reads the file back. In that copy: runs the scenario and exits.
    void Render(const Scenario& scenario, audiotest::WavData& out) {
        if (InChild()) _exit(RunScenario(scenario));
        const fs::path wav = dir_ / "out.wav";
        const fs::path config = dir_ / "alsoft.conf";
        fs::create_directories(dir_);
        {
            std::ofstream conf(config);
            conf << "[general]\ndrivers = wave\nchannels = mono\nsample-type = float32\n"
                 << "frequency = " << kRate << "\ndither = false\nhrtf = false\n"
                 << "[wave]\nfile = " << wav.string() << "\n";
        }
        const std::string test = TestName();
        std::vector<std::string> env = {std::string(kChildVariable) + "=" + test,
                                        "ALSOFT_CONF=" + config.string(), "ALSOFT_DRIVERS=wave", "ALSOFT_LOGLEVEL=0"};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "ALSOFT_", 7) != 0 && std::strncmp(*e, kChildVariable, std::strlen(kChildVariable)) != 0)
                env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=" + test;
        std::string self = "/proc/self/exe";
        char* argv[] = {self.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);  // its own test report
        pid_t child = -1;
        const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0) << "could not start a copy of the test program";
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the rendering process crashed";
        ASSERT_NE(WEXITSTATUS(status), kNoDevice) << "OpenAL Soft's wave writer could not be opened";
        ASSERT_NE(WEXITSTATUS(status), kWrongDevice) << "the output opened is not the wave writer";
        ASSERT_EQ(WEXITSTATUS(status), kRendered);
        std::string error;
        ASSERT_TRUE(audiotest::ReadWav(wav.string(), out, error)) << error;
        ASSERT_EQ(out.sampleRate, kRate);
    }

private:
    static std::string TestName() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(info->test_suite_name()) + "." + info->name();
    }
    static bool InChild() {
        const char* v = std::getenv(kChildVariable);
        return v && TestName() == v;
    }
    static int RunScenario(const Scenario& scenario) {
        int result = kRendered;
        {
            engine::Engine engine;
            engine.RegisterScene("menu", [](engine::Scene&) {});
            engine.LoadSceneNow(0);
            // The device closes with the system, and the writer finishes the file.
            engine::AudioSystem audio;
            if (!audio.HasDevice()) return kNoDevice;
            if (audio.OutputName().find("Wave") == std::string::npos) return kWrongDevice;
            result = scenario(engine);
        }
        return result;
    }

    fs::path dir_;
};

TEST_F(WaveRender, APlayedSlotSoundsAndASilencedOneIsSilent) {
    audiotest::WavData data;
    Render(
        [](engine::Engine& engine) {
            scenes::CreateSoundController();
            SoundController* sound = SoundController::instance.Get();
            if (!sound) return kScenarioFailed;
            // Phase 1: the stadium bed, audible.
            InventoryController::m_SoundOption = true;
            sound->PlayGameSound();
            RunFor(engine, kPhase);
            // Phase 2: the bed silenced (it keeps running at volume 0), sound switched off and
            // a one-shot and the menu asked for: nothing may reach the output.
            sound->StopGameSound();
            InventoryController::m_SoundOption = false;
            sound->m_BuySound->PlayThis();
            sound->PlayMenuSound();
            RunFor(engine, kSilentPhase);
            return sound->m_InGame->m_AudioSource->IsPlaying() ? kRendered : kScenarioFailed;
        },
        data);
    if (HasFatalFailure()) return;
    const auto& s = data.mono;
    // The file starts when the device opens, a little before the bed starts.
    const std::size_t onset = Onset(s);
    ASSERT_LT(onset, s.size()) << "nothing was heard";
    ASSERT_GT(s.size(), onset + 2 * kWindow);
    EXPECT_GT(audiotest::Rms(s, onset, onset + kWindow), 0.01f) << "the stadium bed should be clearly audible";
    // The last stretch is long after the bed was silenced (the mixer runs a few periods ahead).
    EXPECT_LT(audiotest::PeakAbs(s, s.size() - kWindow, s.size()), 1e-5f) << "a silenced slot must leave silence";
}

TEST_F(WaveRender, TheListenerFollowsTheMainCamera) {
    audiotest::WavData data;
    Render(
        [](engine::Engine& engine) {
            engine::GameObject& camera = engine::GameObject::Create("Main Camera");
            camera.tag = "MainCamera";
            engine::GameObject& speaker = engine::GameObject::Create("Speaker");
            speaker.GetTransform().SetPosition({0.0f, 0.0f, 2.0f});
            engine::AudioSource& source = speaker.AddComponent<engine::AudioSource>();
            source.SetClip(scenes::BuildSoundBank().stadiumAmbience);
            source.SetLoop(true);
            source.SetSpatial(true);
            source.Play();
            RunFor(engine, kPhase);
            camera.GetTransform().SetPosition({0.0f, 0.0f, 200.0f});  // a hundred times as far
            RunFor(engine, kPhase);
            return kRendered;
        },
        data);
    if (HasFatalFailure()) return;
    const auto& s = data.mono;
    const std::size_t onset = Onset(s);
    ASSERT_LT(onset, s.size()) << "nothing was heard";
    ASSERT_GT(s.size(), onset + 2 * kWindow);
    const float near = audiotest::Rms(s, onset, onset + kWindow);
    const float far = audiotest::Rms(s, s.size() - kWindow, s.size());
    EXPECT_GT(near, 0.01f);
    EXPECT_LT(far, near / 10.0f) << "near " << near << ", far " << far;
}

}  // namespace
