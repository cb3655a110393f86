// The synthesised sounds: the same every time, audible, and free of clicks where they start,
// stop or loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "scenes/SoundBank.h"
#include "tests/audio/WavFile.h"

namespace {

const scenes::SoundBank& Bank() {
    static const scenes::SoundBank bank = scenes::BuildSoundBank();
    return bank;
}

TEST(SoundBank, MakesTheSameSamplesEveryTime) {
    const scenes::SoundBank again = scenes::BuildSoundBank();
    const auto a = Bank().All();
    const auto b = again.All();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(a[i].clip && b[i].clip);
        EXPECT_EQ(a[i].clip->Samples(), b[i].clip->Samples()) << a[i].clip->Name();
    }
}

TEST(SoundBank, EveryClipIsAudibleAndClickFree) {
    for (const auto& [clip, loops] : Bank().All()) {
        ASSERT_TRUE(clip);
        SCOPED_TRACE(clip->Name());
        const auto& s = clip->Samples();
        ASSERT_GT(s.size(), 100u);
        EXPECT_EQ(clip->Frequency(), scenes::SoundBank::kSampleRate);
        int peak = 0;
        double stepSquares = 0.0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(int(s[i])));
            if (i > 0) stepSquares += std::pow(double(s[i]) - s[i - 1], 2);
        }
        // Loud enough to hear at slot volume, and never clipped.
        EXPECT_GT(peak, 16000);
        EXPECT_LT(peak, 32767);
        if (loops) {
            // The jump from the last sample back to the first is an ordinary step of the signal.
            const double rmsStep = std::sqrt(stepSquares / double(s.size() - 1));
            EXPECT_LE(std::abs(double(s.back()) - s.front()), 4.0 * rmsStep + 8.0);
        } else {
            // A one-shot starts and ends at rest, so it cannot click.
            EXPECT_LE(std::abs(int(s.front())), 64);
            EXPECT_LE(std::abs(int(s.back())), 64);
        }
    }
}

// Clips are synthesised on first play, but their length is known from the start and timers
// use it: it must be the length the recipe then makes.
TEST(SoundBank, AClipsLengthBeforeItIsMadeIsTheLengthItIsMadeWith) {
    const scenes::SoundBank fresh = scenes::BuildSoundBank();
    for (const auto& [clip, loops] : fresh.All()) {
        ASSERT_TRUE(clip);
        SCOPED_TRACE(clip->Name());
        EXPECT_FALSE(clip->Made());
        const int stated = clip->SampleCount();
        EXPECT_EQ(clip->Samples().size(), static_cast<std::size_t>(stated));
        EXPECT_TRUE(clip->Made());
    }
}

TEST(SoundBank, ClickLastsTheButtonDelay) {
    EXPECT_FLOAT_EQ(Bank().buttonClick->Length(), 0.1f);
}

// Not a check: with CURLSHOT_SOUND_DUMP=<folder> it writes every clip there to listen to.
TEST(SoundBank, DumpForListening) {
    const char* dir = std::getenv("CURLSHOT_SOUND_DUMP");
    if (!dir || !*dir) GTEST_SKIP() << "set CURLSHOT_SOUND_DUMP to a folder to write the clips";
    std::filesystem::create_directories(dir);
    for (const auto& e : Bank().All())
        EXPECT_TRUE(audiotest::WriteWav(std::string(dir) + "/" + e.clip->Name() + ".wav", *e.clip));
}

}  // namespace
