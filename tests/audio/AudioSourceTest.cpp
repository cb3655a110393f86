// Audio sources without a sound device: the state game code reads (playing, position) runs
// on the source's own clock, exactly as long as the clip lasts at its pitch.
#include <cmath>

#include "engine/audio/Audio.h"
#include "tests/audio/AudioTestClips.h"
#include "tests/harness/Harness.h"

namespace {

using engine::AudioSource;
using engine::AudioSystem;

// Each test starts in a freshly loaded empty scene, registered first so that index 0 exists when
// it is loaded.
class AudioSourceTest : public harness::EngineTest {
protected:
    AudioSourceTest() {
        engine.RegisterScene("empty", [](engine::Scene&) {});
        engine.LoadSceneNow(0);
    }
    AudioSource& Source() { return Make("Speaker").AddComponent<AudioSource>(); }
    // Real time moves on by `seconds` (sound follows real time, not game time).
    void Wait(float seconds) {
        // Rounded, not truncated, because 0.45 / 0.01 may come out just under 45 in float and lose
        // a frame.
        const int frames = static_cast<int>(std::lround(seconds / 0.01f));
        Frames(frames, 0.01f);
    }
};

struct ClockCase {
    const char* name;
    float pitch;
    bool loop;
    // Both times count in seconds from Play and bracket the expected end. At pitch 2 the
    // half-second clip lasts 0.25 s, so it is checked at 0.2 and 0.3.
    float stillPlayingAt;
    float stoppedBy;  // < 0: never stops
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOverItsPitch) {
    const ClockCase cases[] = {
        {"pitch 1", 1.0f, false, 0.45f, 0.55f},
        {"pitch 2 halves the time", 2.0f, false, 0.2f, 0.3f},
        {"pitch 0.5 doubles it", 0.5f, false, 0.95f, 1.05f},
        {"a loop never ends", 1.0f, true, 5.0f, -1.0f},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource& s = Source();
        s.SetClip(audiotest::Tone("half a second", 0.5f));
        s.SetPitch(c.pitch);
        s.SetLoop(c.loop);
        s.Play();
        Wait(c.stillPlayingAt);
        EXPECT_TRUE(s.IsPlaying());
        if (c.stoppedBy >= 0.0f) {
            // Only the difference is waited, since the first wait has already passed: 0.55 - 0.45
            // leaves ten more frames.
            Wait(c.stoppedBy - c.stillPlayingAt);
            EXPECT_FALSE(s.IsPlaying());
            // A clip that ran out reads position zero, not its length.
            EXPECT_EQ(s.PlaybackTime(), 0.0f);
        }
    }
}

TEST_F(AudioSourceTest, PitchChangedMidwayKeepsThePositionReached) {
    AudioSource& s = Source();
    s.SetClip(audiotest::Tone("one second", 1.0f));
    s.Play();
    Wait(0.5f);
    s.SetPitch(2.0f);  // the second half now takes a quarter second
    Wait(0.2f);
    EXPECT_TRUE(s.IsPlaying());
    // Half a second at pitch 1 plus 0.2 s at pitch 2 gives 0.5 + 0.4 = 0.9. Applying the new pitch
    // to the whole time played would give 1.4 and end the clip too early.
    EXPECT_NEAR(s.PlaybackTime(), 0.9f, 0.02f);
    Wait(0.1f);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginning) {
    AudioSource& s = Source();
    s.SetClip(audiotest::Tone("one second", 1.0f));
    s.SetLoop(true);
    s.Play();
    Wait(1.3f);
    EXPECT_NEAR(s.PlaybackTime(), 0.3f, 0.02f);  // looped round once
    s.Play();
    // No frame runs between Play and this check, so the position must be exactly zero.
    EXPECT_EQ(s.PlaybackTime(), 0.0f);
    EXPECT_TRUE(s.IsPlaying());
}

TEST_F(AudioSourceTest, SoundsIgnoreTheGameClock) {
    AudioSource& s = Source();
    s.SetClip(audiotest::Tone("half a second", 0.5f));
    s.Play();
    engine::Time::SetTimeScale(0.0f);  // a paused match still hears its sounds end
    // Slightly longer than the clip, so a source that followed the stopped game time would still
    // be playing here.
    Wait(0.6f);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSourceTest, StopClipChangesAndMissingClips) {
    AudioSource& s = Source();
    s.Play();
    EXPECT_FALSE(s.IsPlaying()) << "no clip, nothing plays";

    auto clip = audiotest::Tone("a", 1.0f);
    s.SetClip(clip);
    s.Play();
    // This is the very same clip reference, while the next SetClip passes a separately made clip
    // and must stop playback.
    s.SetClip(clip);
    EXPECT_TRUE(s.IsPlaying()) << "setting the same clip changes nothing";
    s.SetClip(audiotest::Tone("b", 1.0f));
    EXPECT_FALSE(s.IsPlaying()) << "a new clip stops the old one";

    s.Play();
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());

    s.SetClip(audiotest::Tone("empty", 0.0f));
    // Looping stays on for the rest of the test, so clip "c" below cannot fall silent by reaching
    // its end.
    s.SetLoop(true);
    s.Play();
    EXPECT_FALSE(s.IsPlaying()) << "an empty clip has nothing to loop";

    s.SetClip(audiotest::Tone("c", 1.0f));
    s.Play();
    s.GetGameObject().SetActive(false);
    EXPECT_FALSE(s.IsPlaying()) << "a source on a hidden object falls silent";
}

TEST_F(AudioSourceTest, VolumeAndPitchStayInRange) {
    AudioSource& s = Source();
    s.SetVolume(1.5f);
    EXPECT_EQ(s.Volume(), 1.0f);
    s.SetVolume(-0.5f);
    EXPECT_EQ(s.Volume(), 0.0f);
    s.SetVolume(0.4f);
    // NaN fails every comparison, so a plain clamp need not catch it. The setter has to keep the
    // last good value, 0.4, and log the refusal.
    s.SetVolume(std::nanf(""));
    EXPECT_EQ(s.Volume(), 0.4f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "refused volume"));

    // A clip lasts its length divided by its pitch, so pitch zero would never end. It is raised to
    // the minimum instead.
    s.SetPitch(0.0f);
    EXPECT_EQ(s.Pitch(), AudioSource::kMinPitch);
    s.SetPitch(100.0f);
    EXPECT_EQ(s.Pitch(), AudioSource::kMaxPitch);
}

TEST_F(AudioSourceTest, ClipsRefuseImpossibleSampleRates) {
    EXPECT_EQ(engine::AudioClip::Create("bad", 0, {1, 2, 3}), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "sample rate of 0 Hz"));
    // 11025 samples at 22050 per second make half a second.
    auto ok = engine::AudioClip::Create("ok", 22050, std::vector<std::int16_t>(11025));
    ASSERT_NE(ok, nullptr);
    EXPECT_FLOAT_EQ(ok->Length(), 0.5f);
}

// Without a device the system says so once and the game carries on with silent sources.
TEST_F(AudioSourceTest, WithoutADeviceTheGameRunsOnSilently) {
    struct Case {
        const char* name;
        engine::AudioSettings settings;
        const char* logged;
    };
    const Case cases[] = {
        {"headless", {true, ""}, "headless run, no sound device"},
        {"no such device", {false, "no such sound device"}, "no sound device could be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of one below belongs to this case's audio system
        // alone.
        log.Clear();
        AudioSystem audio(c.settings);
        EXPECT_FALSE(audio.HasDevice());
        AudioSource& s = Source();
        s.SetClip(audiotest::Tone("half a second", 0.5f));
        // Each Play comes 0.25 s after the last and restarts the half-second clip, so it is still
        // running at every check. After the third Play, 0.25 + 0.3 = 0.55 s pass and it has ended.
        for (int i = 0; i < 3; ++i) {
            s.Play();
            Wait(0.25f);
            EXPECT_TRUE(s.IsPlaying());
        }
        Wait(0.3f);
        EXPECT_FALSE(s.IsPlaying());
        // Three plays without a device must not repeat the message.
        EXPECT_EQ(log.Count(c.logged), 1);
        // The source goes, and a frame runs, while this case's audio system is still in scope.
        engine::GameObject::Destroy(&s.GetGameObject());
        Frames(1);
    }
}

TEST_F(AudioSourceTest, OnlyOneAudioSystemAtATime) {
    AudioSystem first({true, ""});
    AudioSystem second({true, ""});
    // The first system stays current and the second only logs an error.
    EXPECT_EQ(AudioSystem::Current(), &first);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "second audio system"));
}

}  // namespace
