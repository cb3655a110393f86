// The sound slots and the controller: clip choice, volume and pitch rules, the menu
// ambience's repeats, and silence while the player's sound switch is off.
#include <map>
#include <set>

#include "engine/audio/Audio.h"
#include "game/profile/InventoryController.h"
#include "game/ui/SoundController.h"
#include "scenes/SoundSetup.h"
#include "tests/audio/AudioTestClips.h"
#include "tests/harness/Harness.h"

namespace {

using engine::AudioClipRef;
using engine::Vector2;
using game::InventoryController;
using game::SoundController;
using game::SoundProperties;

// Checks the sound rules by reading back the audio source that each slot drives. Single slots are
// built by hand with chosen fields, while the controller comes from the real scene setup and is
// reached through its static instance. Frames moves the clock on at 60 a second so that scheduled
// repeats can fire, and a small counter sampled after each frame turns playback positions into
// starts. The sound switch is a static shared by all slots, so tests flip it directly. Random
// results are checked by range or over many draws, not by exact value.
class SoundTest : public harness::EngineTest {
protected:
    SoundTest() {
        // Both scenes are empty, so nothing but the test's own objects can play; the second exists
        // so that a test can change scenes.
        engine.RegisterScene("menu", [](engine::Scene&) {});
        engine.RegisterScene("stadium", [](engine::Scene&) {});
        engine.LoadSceneNow(0);
    }

    // A slot built the way the scene setup builds one, its fields set before it is created.
    SoundProperties& Slot(std::vector<AudioClipRef> clips, bool random = false, Vector2 pitch = {0.0f, 1.0f},
                          bool randomPitch = false, bool loop = false) {
        // Creation is held back until EndBuild, which leaves time to set the fields it reads.
        engine.BeginBuild();
        engine::GameObject& o = Make("Slot");
        o.AddComponent<engine::AudioSource>();
        SoundProperties& s = o.AddComponent<SoundProperties>();
        s.m_AudioClip = std::move(clips);
        s.m_ShouldRandomSound = random;
        // A pitch range whose top is used when random pitch is off, so the default {0, 1} plays at
        // pitch 1.
        s.m_Pitch = pitch;
        s.m_UseRandomPitch = randomPitch;
        s.m_Loop = loop;
        // The slot is created here and picks its clip, pitch and loop flag; fields set later would
        // miss that.
        engine.EndBuild();
        return s;
    }
    // Calls within one test give the same controller until it is destroyed, because the setup
    // reuses a living one.
    SoundController& Controller() {
        scenes::CreateSoundController();
        SoundController* c = SoundController::instance.Get();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    static engine::AudioSource& Source(SoundProperties& slot) { return *slot.m_AudioSource; }
};

// Each clip is an object of its own, so comparing references tells which one a slot has chosen.
std::vector<AudioClipRef> Clips(int count) {
    std::vector<AudioClipRef> out;
    for (int i = 0; i < count; ++i) out.push_back(audiotest::Tone("clip " + std::to_string(i), 0.5f));
    return out;
}

// --- slots -------------------------------------------------------------------------------

TEST_F(SoundTest, ARandomPickNeverTakesTheLastClip) {
    struct Case {
        int clips;
        std::set<int> picked;
    };
    // With n clips the picks are 0 to n - 2, so five clips give 0 to 3. A single clip is still
    // played, since there is nothing else to choose.
    const Case cases[] = {{1, {0}}, {2, {0}}, {3, {0, 1}}, {5, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clips) + " clips");
        SoundProperties& slot = Slot(Clips(c.clips), true);
        std::set<int> seen;
        // Enough draws that every allowed clip turns up: with four equally likely clips, missing
        // one in 300 tries is practically impossible.
        for (int i = 0; i < 300; ++i) {
            slot.PlayThis();
            for (int k = 0; k < c.clips; ++k)
                if (Source(slot).Clip() == slot.m_AudioClip[static_cast<std::size_t>(k)]) seen.insert(k);
            EXPECT_TRUE(Source(slot).IsPlaying());
        }
        EXPECT_EQ(seen, c.picked);
    }
}

TEST_F(SoundTest, CreationSetsLoopClipAndPitch) {
    // Without random pitch the top of {0.5, 1.25} is taken unchanged, so it can be compared
    // exactly.
    SoundProperties& fixed = Slot(Clips(1), false, {0.5f, 1.25f}, false, true);
    EXPECT_TRUE(Source(fixed).Loop());
    EXPECT_EQ(Source(fixed).Clip(), fixed.m_AudioClip[0]);
    EXPECT_EQ(Source(fixed).Pitch(), 1.25f);

    // Even a slot without random sound takes one of its first clips at random when created.
    SoundProperties& notRandom = Slot(Clips(3), false, {0.8f, 1.2f}, true);
    // The same rule as for a random pick: with three clips only the first two can be chosen.
    EXPECT_NE(Source(notRandom).Clip(), notRandom.m_AudioClip[2]);
    EXPECT_GE(Source(notRandom).Pitch(), 0.8f);
    EXPECT_LE(Source(notRandom).Pitch(), 1.2f);
}

TEST_F(SoundTest, VolumeAndPitchRules) {
    struct Case {
        const char* name;
        bool random;
        Vector2 range;
        float low, high;  // the volume lands in [low, high]
    };
    const Case cases[] = {
        {"without random sound the top of the range", false, {0.2f, 0.8f}, 0.8f, 0.8f},
        {"with random sound anywhere in it", true, {0.0f, 0.3f}, 0.0f, 0.3f},
        {"a range of zero silences", true, {0.0f, 0.0f}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundProperties& slot = Slot(Clips(1), c.random);
        std::set<float> values;
        for (int i = 0; i < 50; ++i) {
            slot.ChangeVolume(c.range);
            const float v = Source(slot).Volume();
            EXPECT_GE(v, c.low);
            EXPECT_LE(v, c.high);
            values.insert(v);
        }
        // A range of one point must give one value in all 50 draws, and a wider one more than one;
        // identical draws from 0 to 0.3 would mean the volume is not random.
        EXPECT_EQ(values.size() > 1, c.low != c.high) << "random volumes vary";
    }

    SoundProperties& fixedPitch = Slot(Clips(1), false, {0.5f, 1.5f}, false);
    fixedPitch.ChangePitch();
    EXPECT_EQ(Source(fixedPitch).Pitch(), 1.5f);

    // PlayThis keeps whatever volume and pitch the slot was given.
    SoundProperties& slot = Slot(Clips(2), true, {0.9f, 1.1f}, true);
    // Equal ends make even a random slot land on exactly 0.3, so any later change would show.
    slot.ChangeVolume({0.3f, 0.3f});
    // The pitch was drawn once at creation; another draw in PlayThis would almost surely differ.
    const float pitch = Source(slot).Pitch();
    for (int i = 0; i < 5; ++i) slot.PlayThis();
    EXPECT_EQ(Source(slot).Volume(), 0.3f);
    EXPECT_EQ(Source(slot).Pitch(), pitch);
}

TEST_F(SoundTest, ASlotWithoutClipsStaysSilent) {
    for (bool random : {false, true}) {
        SoundProperties& slot = Slot({}, random);
        slot.PlayThis();
        slot.ChangeVolume({0.5f, 1.0f});
        EXPECT_FALSE(Source(slot).IsPlaying());
        EXPECT_EQ(Source(slot).Clip(), nullptr);
        // The length must come out as 0, not from an index into the empty list.
        EXPECT_EQ(slot.CurrentClipLength(), 0.0f);
    }
}

TEST_F(SoundTest, ASlotWithoutASourceLogsAndStaysSilent) {
    engine.BeginBuild();
    // No audio source is added beside the slot, so creation finds none and both calls below must
    // do without it.
    SoundProperties& slot = Make("Broken").AddComponent<SoundProperties>();
    slot.m_AudioClip = Clips(1);
    engine.EndBuild();
    slot.PlayThis();
    slot.ChangeVolume({1.0f, 1.0f});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no audio source"));
}

// --- the controller ----------------------------------------------------------------------

TEST_F(SoundTest, TheControllerHasItsTwentySlotsInOrderAndOutlivesScenes) {
    SoundController& c = Controller();
    engine::GameObject& root = c.GetGameObject();
    ASSERT_EQ(root.ChildCount(), SoundController::kSlotCount);
    // The slot table pairs each name with a pointer to member, and its order must match the order
    // of the root's children.
    for (int i = 0; i < SoundController::kSlotCount; ++i) {
        const auto& field = SoundController::kSlots[i];
        SoundProperties* slot = (c.*field.field).Get();
        ASSERT_NE(slot, nullptr) << field.name;
        EXPECT_EQ(&slot->GetGameObject(), root.GetChild(i)) << field.name;
        EXPECT_FALSE(slot->m_AudioClip.empty()) << field.name;
    }
    EXPECT_TRUE(c.m_InGame->m_Loop && c.m_MenuLoop->m_Loop);
    // The click delay every button waits is the click's first clip.
    EXPECT_FLOAT_EQ(c.m_ButtonClick->m_AudioClip[0]->Length(), 0.1f);

    // A second call returns the existing root instead of building another set of slots.
    EXPECT_EQ(scenes::CreateSoundController(), &root) << "one controller per process";
    // Unlike LoadSceneNow, this load is carried out by the frames that follow.
    engine.LoadScene(1);
    Frames(2);
    EXPECT_EQ(SoundController::instance.Get(), &c);
    EXPECT_TRUE(c.m_Goal);
}

TEST_F(SoundTest, WithSoundOffNothingStarts) {
    SoundController& c = Controller();
    // Switched off before any play, so a source found playing below must have ignored the switch.
    InventoryController::m_SoundOption = false;
    for (const auto& field : SoundController::kSlots) (c.*field.field)->PlayThis();
    c.PlayPostHit({1, 1});
    c.PlayBounceSound({1, 1});
    c.PlayGoalKeeper({1, 1});
    c.PlayLogSound({1, 1});
    c.PlayGameSound();
    c.PlayMenuSound();
    Frames(600);  // ten seconds: no repeat may start either
    for (const auto& field : SoundController::kSlots)
        EXPECT_FALSE((c.*field.field)->m_AudioSource->IsPlaying()) << field.name;
}

TEST_F(SoundTest, ImpactOperationsSetTheRangeAndPlay) {
    SoundController& c = Controller();
    using Op = void (SoundController::*)(Vector2);
    // Pairs each operation with the slot it must drive, so a call wired to the wrong slot fails
    // here.
    const std::pair<Op, engine::Handle<SoundProperties> SoundController::*> ops[] = {
        {&SoundController::PlayPostHit, &SoundController::m_PostHit},
        {&SoundController::PlayBounceSound, &SoundController::m_BounceSound},
        {&SoundController::PlayGoalKeeper, &SoundController::m_GoalKeeper},
        {&SoundController::PlayLogSound, &SoundController::m_Log},
    };
    for (const auto& [op, field] : ops) {
        SoundProperties& slot = *(c.*field);
        SCOPED_TRACE(slot.GetGameObject().name);
        // Without random sound the volume would sit at the top of the range and the low end passed
        // in would mean nothing.
        ASSERT_TRUE(slot.m_ShouldRandomSound);
        (c.*op)({0.0f, 0.3f});
        EXPECT_TRUE(slot.m_AudioSource->IsPlaying());
        EXPECT_GE(slot.m_AudioSource->Volume(), 0.0f);
        EXPECT_LE(slot.m_AudioSource->Volume(), 0.3f);
    }
}

TEST_F(SoundTest, GameSoundIsSilencedByVolumeNeverStopped) {
    SoundController& c = Controller();
    engine::AudioSource& bed = *c.m_InGame->m_AudioSource;
    c.PlayGameSound();
    EXPECT_TRUE(bed.IsPlaying());
    EXPECT_EQ(bed.Volume(), c.m_InGame->m_Volume.y);
    Frames(600);
    EXPECT_TRUE(bed.IsPlaying()) << "the stadium bed loops";

    c.StopGameSound();
    EXPECT_TRUE(bed.IsPlaying());
    EXPECT_EQ(bed.Volume(), 0.0f);

    InventoryController::m_SoundOption = false;
    // The volume is still 0 from StopGameSound; without this call the check below would hold
    // whatever PlayGameSound did.
    c.m_InGame->ChangeVolume({0.5f, 0.5f});
    c.PlayGameSound();
    EXPECT_EQ(bed.Volume(), 0.0f);
}

// Counts how often a source starts from the beginning, sampling every frame.
class StartCounter {
public:
    explicit StartCounter(engine::AudioSource& s) : source_(s) {}
    void Sample() {
        const bool playing = source_.IsPlaying();
        const float t = source_.PlaybackTime();
        // A start is a source that was not playing at the last sample, or one whose position went
        // back: 0.48 to 0 counts, 0.10 to 0.12 does not. The small margin absorbs rounding. Two
        // starts between samples count as one, so sample every frame.
        if (playing && (!wasPlaying_ || t + 1e-4f < lastTime_)) ++starts_;
        wasPlaying_ = playing;
        lastTime_ = t;
    }
    int Starts() const { return starts_; }

private:
    engine::AudioSource& source_;
    // Begins as false, so a source already playing at the first sample counts as a start.
    bool wasPlaying_ = false;
    float lastTime_ = 0.0f;
    int starts_ = 0;
};

TEST_F(SoundTest, MenuSoundStartsTheLoopAndRepeatsHornsAndDrums) {
    SoundController& c = Controller();
    c.PlayMenuSound();
    engine::AudioSource& loop = *c.m_MenuLoop->m_AudioSource;
    EXPECT_TRUE(loop.IsPlaying());
    EXPECT_EQ(loop.Volume(), c.m_MenuLoop->m_Volume.y);
    // Repeats are scheduled under the method's name, so renaming PlayThis means changing these
    // strings too.
    EXPECT_TRUE(c.m_Horns->IsInvoking("PlayThis"));
    EXPECT_TRUE(c.m_Drams->IsInvoking("PlayThis"));
    const float hornVolume = c.m_Horns->m_AudioSource->Volume();
    EXPECT_GE(hornVolume, c.m_Horns->m_Volume.x);
    EXPECT_LE(hornVolume, c.m_Horns->m_Volume.y);

    StartCounter drums(*c.m_Drams->m_AudioSource);
    for (int i = 0; i < 60 * 60; ++i) {
        Frames(1);
        drums.Sample();
    }
    // A minute of drums: first after 2 to 5 s, then every clip length + 3 to 6 s.
    const float length = c.m_Drams->CurrentClipLength();
    // A first start at 5 s leaves 55 s at the longest interval, and one at 2 s leaves 58 s at the
    // shortest. With a clip of 1 s the bounds would be 7 and 15 starts.
    EXPECT_GE(drums.Starts(), static_cast<int>(55.0f / (length + 6.0f)));
    EXPECT_LE(drums.Starts(), static_cast<int>(58.0f / (length + 3.0f)) + 1);
}

TEST_F(SoundTest, RepeatsRunAtTheClipLengthPlusTheRepeatDelta) {
    SoundController& c = Controller();
    c.m_Drams->m_AudioClip = {audiotest::Tone("one second", 1.0f)};
    // Puts the new clip on the source; until then it still holds the one picked at creation, whose
    // length would set the interval.
    c.m_Drams->RandomizeClip();
    // Equal ends fix the pause, so the interval is 1 + 2 = 3 s. It must be set before
    // PlayMenuSound, which makes the schedule.
    c.m_Drams->m_RepeatDelta = {2.0f, 2.0f};
    c.PlayMenuSound();

    StartCounter drums(*c.m_Drams->m_AudioSource);
    std::vector<float> startTimes;
    // Fifteen seconds suffice even for the latest first start: 5, 8, 11 and 14 s.
    for (int i = 0; i < 60 * 15; ++i) {
        Frames(1);
        const int before = drums.Starts();
        drums.Sample();
        if (drums.Starts() > before) startTimes.push_back(engine::Time::GameTime());
    }
    ASSERT_GE(startTimes.size(), 3u);
    EXPECT_GE(startTimes[0], 2.0f - 0.02f);
    EXPECT_LE(startTimes[0], 5.0f + 0.02f);
    // The tolerance of 0.02 s is a little over one frame, about 0.017 s, since a start is only
    // noticed at a frame.
    for (std::size_t i = 1; i < startTimes.size(); ++i) EXPECT_NEAR(startTimes[i] - startTimes[i - 1], 3.0f, 0.02f);
}

TEST_F(SoundTest, SwitchingSoundOffInTheMenuCancelsHornsAndDrumsAtOnce) {
    SoundController& c = Controller();
    c.PlayMenuSound();
    Frames(60);
    engine::AudioSource& loop = *c.m_MenuLoop->m_AudioSource;
    const float before = loop.PlaybackTime();
    EXPECT_GT(before, 0.9f);

    InventoryController::m_SoundOption = false;
    // The same call serves to apply a changed switch: with sound off it cancels the repeats and
    // mutes the three slots.
    c.PlayMenuSound();
    EXPECT_FALSE(c.m_Horns->IsInvoking("PlayThis"));
    EXPECT_FALSE(c.m_Drams->IsInvoking("PlayThis"));
    for (auto slot : {c.m_MenuLoop, c.m_Horns, c.m_Drams}) EXPECT_EQ(slot->m_AudioSource->Volume(), 0.0f);
    EXPECT_TRUE(loop.IsPlaying()) << "the loop runs on, silently";

    InventoryController::m_SoundOption = true;
    c.PlayMenuSound();
    // The loop had been running on silently, so a position of 0 proves a restart and not just a
    // raised volume.
    EXPECT_EQ(loop.PlaybackTime(), 0.0f) << "back on, the loop starts from its beginning";
    EXPECT_EQ(loop.Volume(), c.m_MenuLoop->m_Volume.y);
    EXPECT_TRUE(c.m_Horns->IsInvoking("PlayThis"));
    EXPECT_TRUE(c.m_Drams->IsInvoking("PlayThis"));

    c.StopMenuSound();
    // Stopping cancels the repeats too, because muting alone would leave them starting clips
    // unheard.
    EXPECT_FALSE(c.m_Horns->IsInvoking("PlayThis"));
    EXPECT_FALSE(c.m_Drams->IsInvoking("PlayThis"));
    EXPECT_EQ(loop.Volume(), 0.0f);
    EXPECT_TRUE(loop.IsPlaying());
}

TEST_F(SoundTest, TwoMenuSoundCallsRepeatTwiceAsOften) {
    // The same seed, once with one call and once with two: the second schedule comes on top.
    std::map<int, int> starts;
    for (int calls : {1, 2}) {
        // Seeding both rounds alike keeps luck in the random draws from deciding the comparison.
        engine::Random::InitState(777);
        SoundController& c = Controller();
        c.m_Drams->m_AudioClip = {audiotest::Tone("short", 0.2f)};
        c.m_Drams->RandomizeClip();
        // With the 0.2 s clip this makes each schedule repeat every 2.2 s.
        c.m_Drams->m_RepeatDelta = {2.0f, 2.0f};
        for (int i = 0; i < calls; ++i) c.PlayMenuSound();
        StartCounter drums(*c.m_Drams->m_AudioSource);
        for (int i = 0; i < 60 * 60; ++i) {
            Frames(1);
            drums.Sample();
        }
        starts[calls] = drums.Starts();
        engine::GameObject::Destroy(&c.GetGameObject());
        // Lets the destruction finish, so that the next round builds a new controller with no
        // schedule left over.
        Frames(1);
    }
    // After a first start at 5 s at the latest, 55 s hold 25 intervals of 2.2 s, so 24 leaves a
    // little room.
    EXPECT_GE(starts[1], 24);
    // The two starts of slack cover a second schedule that begins later or happens to meet the
    // first in one frame.
    EXPECT_GE(starts[2], 2 * starts[1] - 2);
}

TEST_F(SoundTest, AControllerWithMissingSlotsLogsInsteadOfCrashing) {
    engine.BeginBuild();
    // Added by hand instead of through the scene setup, so all its slot handles are empty and each
    // call below has to check before using one.
    SoundController& c = Make("Bare").AddComponent<SoundController>();
    engine.EndBuild();
    c.PlayMenuSound();
    c.StopMenuSound();
    c.PlayGameSound();
    c.StopGameSound();
    c.PlayPostHit({1, 1});
    // Every slot the calls reached says so, each in its own line.
    for (const char* slot : {"m_MenuLoop", "m_InGame", "m_Horns", "m_Drams", "m_PostHit"})
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("the slot ") + slot + " is not set up")) << slot;
}

}  // namespace
