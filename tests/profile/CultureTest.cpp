// Cultures: names from the environment, the general date form, dates read back in the culture
// that wrote them, numbers read in the invariant culture, and the wall clock dates come from.
#include <stdlib.h>

#include <cmath>

#include "ProfileFixture.h"
#include "engine/services/Culture.h"
#include "game/profile/CleanPreviousData.h"
#include "game/util/PrefKeys.h"

namespace profiletest {
namespace {

using engine::CultureInfo;
using engine::DateTime;
using engine::PlayerPrefs;
using game::Global;

// Checks how culture names, dates and numbers survive the trip between the environment, stored
// text and the parsers. Date tests format a DateTime in one culture and parse it back; the Global
// tests send the same text through PlayerPrefs, where LastSavedCulture picks the reader and
// Global::m_LocalCulture steps in when no usable name is stored. That culture is static and
// outlives a test, so tests that depend on it set it first. The helper here fails the calling test
// on an unknown name, yet returns the invariant culture so that the test can go on.
CultureInfo Culture(const char* name) {
    auto c = CultureInfo::GetCultureInfo(name);
    EXPECT_TRUE(c.has_value()) << name;
    return c.value_or(CultureInfo::InvariantCulture());
}

TEST(CultureNames, PosixLocalesBecomeLanguageTags) {
    // The codeset after the dot is dropped, and so is @euro, but @latin selects a script and lands
    // between language and region: sr_RS@latin gives sr-Latn-RS.
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de-DE"}, {"en_GB.utf8", "en-GB"},       {"fr_FR@euro", "fr-FR"},
        {"ja_JP.eucJP", "ja-JP"}, {"sr_RS@latin", "sr-Latn-RS"}, {"C", "en-US"},
        {"POSIX", "en-US"},       {"C.UTF-8", "en-US"},          {"", "en-US"},
        {"pt_BR", "pt-BR"},
    };
    for (const auto& [posix, tag] : cases) EXPECT_EQ(CultureInfo::NameFromPosixLocale(posix), tag) << posix;
}

TEST(CultureNames, TheFirstOfLcAllLcTimeAndLangThatIsSetNamesTheDeviceCulture) {
    const char* saved[3];
    const char* vars[3] = {"LC_ALL", "LC_TIME", "LANG"};
    // Copies of the values are needed because setenv and unsetenv may invalidate the pointers
    // getenv returned. After the changes below, saved only tells whether a variable was set at
    // all.
    std::string keep[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = std::getenv(vars[i]);
        if (saved[i]) keep[i] = saved[i];
    }
    // All three are set to different languages and then taken away from the strongest down, so
    // each expected name can come from one variable only. The name changes between calls, so
    // CurrentCulture has to read the environment afresh.
    setenv("LANG", "ru_RU.UTF-8", 1);
    setenv("LC_TIME", "ja_JP.UTF-8", 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(CultureInfo::CurrentCulture().Name(), "de-DE");
    unsetenv("LC_ALL");
    EXPECT_EQ(CultureInfo::CurrentCulture().Name(), "ja-JP");
    setenv("LC_TIME", "", 1);  // set but empty counts as not set
    EXPECT_EQ(CultureInfo::CurrentCulture().Name(), "ru-RU");
    unsetenv("LC_TIME");
    setenv("LANG", "C", 1);
    EXPECT_EQ(CultureInfo::CurrentCulture().Name(), "en-US");
    for (int i = 0; i < 3; ++i) {
        // A variable that was absent has to be removed again, not set to an empty text. The checks
        // above are EXPECTs, so a failed one still reaches this restore.
        if (saved[i])
            setenv(vars[i], keep[i].c_str(), 1);
        else
            unsetenv(vars[i]);
    }
}

TEST(CultureNames, OnlyWellFormedTagsOfKnownLanguagesAreCultures) {
    EXPECT_EQ(Culture("de-DE").Name(), "de-DE");
    // Letter case is normalised: the region comes back in capitals.
    EXPECT_EQ(Culture("en-us").Name(), "en-US");
    EXPECT_TRUE(CultureInfo::GetCultureInfo("")->IsInvariant());
    EXPECT_FALSE(CultureInfo::GetCultureInfo("qq-ZZ"));
    EXPECT_FALSE(CultureInfo::GetCultureInfo("not a tag"));
    // The POSIX spelling with an underscore is not a tag; it has to go through NameFromPosixLocale
    // first.
    EXPECT_FALSE(CultureInfo::GetCultureInfo("de_DE"));
}

TEST(GeneralDateForm, IsTheShortDateWithTheWholeYearAndTheLongTime) {
    const DateTime d = DateTime::FromParts(2026, 2, 3, 13, 5, 9);
    // The en-US form puts a narrow no-break space (U+202F) before PM, so comparing with a plain
    // space would fail. The escape takes exactly four hex digits, which leaves the P as text.
    EXPECT_EQ(Culture("en-US").FormatGeneralDateTime(d), "2/3/2026 1:05:09\u202FPM");
    EXPECT_EQ(Culture("en-GB").FormatGeneralDateTime(d), "03/02/2026 13:05:09");
    EXPECT_EQ(Culture("de-DE").FormatGeneralDateTime(d), "03.02.2026 13:05:09");
    EXPECT_EQ(Culture("ja-JP").FormatGeneralDateTime(d), "2026/02/03 13:05:09");
    EXPECT_EQ(CultureInfo::InvariantCulture().FormatGeneralDateTime(d), "02/03/2026 13:05:09");
}

TEST(GeneralDateForm, EveryCultureReadsItsOwnTextBackToTheSecond) {
    const char* cultures[] = {"en-US", "en-GB", "de-DE", "fr-FR", "ja-JP", "ru-RU"};
    const DateTime dates[] = {
        DateTime::FromParts(2026, 2, 3, 13, 5, 9),    // day and month both below 13
        DateTime::FromParts(2026, 12, 23, 0, 0, 0),   // midnight
        DateTime::FromParts(1999, 7, 4, 12, 30, 59),  // noon hour
        DateTime::FromParts(2024, 2, 29, 23, 59, 59),
    };
    for (const char* name : cultures) {
        const CultureInfo culture = Culture(name);
        for (const DateTime& d : dates) {
            const std::string text = culture.FormatGeneralDateTime(d);
            DateTime back;
            // ASSERT, because back holds no parsed date to compare when the parse fails.
            ASSERT_TRUE(culture.TryParseDateTime(text, back)) << name << ": " << text;
            EXPECT_EQ(back, d) << name << ": " << text << " read as " << back.ToIsoString();
        }
    }
    // Read in the wrong culture, a day-first text is another day or none at all.
    const std::string british = Culture("en-GB").FormatGeneralDateTime(DateTime::FromParts(2026, 2, 3, 10, 5, 9));
    DateTime wrong;
    ASSERT_TRUE(Culture("en-US").TryParseDateTime(british, wrong)) << british;
    // 03/02/2026 is 3 February to en-GB but 2 March to en-US. The parse succeeds, so a wrong
    // culture cannot be noticed from the result; this is why the writer's culture name has to be
    // kept beside the text.
    EXPECT_EQ(wrong, DateTime::FromParts(2026, 3, 2, 10, 5, 9));
}

TEST(WallClockTest, AScopedClockSetsNowForEveryReaderAndPutsBackWhatWasThere) {
    using engine::ScopedWallClock;
    using engine::TimeSpan;
    const DateTime before = DateTime::Now();
    {
        ScopedWallClock clock(DateTime::FromParts(2026, 12, 23, 1, 37, 14));
        EXPECT_EQ(DateTime::Now(), DateTime::FromParts(2026, 12, 23, 1, 37, 14));
        EXPECT_EQ(Culture("de-DE").FormatGeneralDateTime(DateTime::Now()), "23.12.2026 01:37:14");
        EXPECT_EQ(engine::DataFolder::StampForFileName(), "20261223-013714");
        // The step is 23 h plus 2 min 46 s: 01:37:14 becomes 00:37:14 on the 24th, then 00:40:00.
        clock.Advance(TimeSpan::FromHours(23) + TimeSpan::FromSeconds(2 * 60 + 46));  // past midnight
        EXPECT_EQ(DateTime::Now(), DateTime::FromParts(2026, 12, 24, 0, 40, 0));
        EXPECT_EQ(engine::DataFolder::StampForFileName(), "20261224-004000");
        {
            ScopedWallClock inner(DateTime::FromParts(2024, 2, 29, 23, 59, 59));
            EXPECT_EQ(Culture("en-GB").FormatGeneralDateTime(DateTime::Now()), "29/02/2024 23:59:59");
        }
        // The inner clock puts back the outer time as advanced, not the time the outer clock was
        // built with.
        EXPECT_EQ(DateTime::Now(), DateTime::FromParts(2026, 12, 24, 0, 40, 0)) << "the outer setting is back";
    }
    EXPECT_FALSE(engine::WallClock::IsSet());
    const DateTime after = DateTime::Now();
    EXPECT_LE(before, after) << "the machine's clock again";
    // A wide bound that only has to tell the machine's clock from a leftover 2026 or 2024 setting
    // on most days; IsSet above is the exact check.
    EXPECT_LT(after - before, TimeSpan::FromHours(1));
}

TEST(WallClockTest, TheMachinesClockCanBeShiftedAndAnImpossibleShiftIsRefused) {
    using engine::TimeSpan;
    using engine::WallClock;
    engine::LogCapture log;
    // Advance takes seconds, here two days, and works on the machine's clock without a
    // ScopedWallClock.
    WallClock::Advance(2 * 86400.0);
    const TimeSpan ahead = DateTime::Now() - DateTime::FromTicks(WallClock::MachineTicks());
    // Now and MachineTicks are read one after the other, so the difference is not exact; 0.01 day
    // allows about 14 minutes.
    EXPECT_NEAR(ahead.TotalDays(), 2.0, 0.01);
    WallClock::Advance(std::nan(""));
    WallClock::Advance(1e300);
    EXPECT_EQ(log.Count("WallClock: cannot move by"), 2);
    // Both refused shifts, one not a number and one finite but far too large, leave the earlier
    // two days in place.
    EXPECT_NEAR((DateTime::Now() - DateTime::FromTicks(WallClock::MachineTicks())).TotalDays(), 2.0, 0.01);
    // No scope undoes Advance, so without this Reset the shift would carry over into later tests.
    WallClock::Reset();
    EXPECT_NEAR((DateTime::Now() - DateTime::FromTicks(WallClock::MachineTicks())).TotalDays(), 0.0, 0.01);
}

class GlobalDateTest : public DataFolderTest {};

TEST_F(GlobalDateTest, TryConvertReadsWithTheStoredCultureNotTheDevicesNewOne) {
    const DateTime d = DateTime::FromParts(2026, 2, 3, 13, 5, 9);
    const char* cultures[] = {"en-US", "en-GB", "de-DE", "fr-FR", "ja-JP", "ru-RU"};
    for (int w = 0; w < 6; ++w) {
        for (int r = 0; r < 6; ++r) {
            // Equal pairs are skipped since they involve no switch; the other 30 pairs remain.
            if (r == w) continue;
            Global::m_LocalCulture = Culture(cultures[w]);
            PlayerPrefs::SetString(game::keys::LastPlayedDate, Global::m_LocalCulture.FormatGeneralDateTime(d));
            PlayerPrefs::SetString(game::keys::LastSavedCulture, Global::m_LocalCulture.Name());
            // Only the device culture changes; the stored name still says who wrote the text.
            // Reading with the new culture would turn the en-GB text 03/02/2026 into 2 March under
            // en-US.
            Global::m_LocalCulture = Culture(cultures[r]);  // the device switched
            DateTime back;
            EXPECT_TRUE(Global::TryConvert(PlayerPrefs::GetString(game::keys::LastPlayedDate), back));
            EXPECT_EQ(back, d) << cultures[w] << " then " << cultures[r];
        }
    }
}

TEST_F(GlobalDateTest, ADateTheStoredCultureCannotReadIsTheEarliestDate) {
    PlayerPrefs::SetString(game::keys::LastSavedCulture, "de-DE");
    // Starts at a real date, so finding MinValue afterwards proves that the failed call wrote it.
    // Numbers differ: their failed conversions leave the output untouched.
    DateTime out = DateTime::FromParts(2020, 1, 1);
    EXPECT_FALSE(Global::TryConvert("2/3/2026 1:05:09 PM", out));
    EXPECT_EQ(out, DateTime::MinValue());
    EXPECT_FALSE(Global::TryConvert("31.02.2026 10:00:00", out));  // no such day
    EXPECT_EQ(out, DateTime::MinValue());
    EXPECT_FALSE(Global::TryConvert("", out));
}

TEST_F(GlobalDateTest, WithoutAStoredCultureTheDevicesCultureReads) {
    // Nothing is stored under LastSavedCulture in this test, so this culture has to do the
    // reading.
    Global::m_LocalCulture = Culture("en-US");
    DateTime out;
    // A plain space before PM reads as well as the narrow one the formatter writes.
    EXPECT_TRUE(Global::TryConvert("2/3/2026 1:05:09 PM", out));
    EXPECT_EQ(out, DateTime::FromParts(2026, 2, 3, 13, 5, 9));
}

TEST_F(GlobalDateTest, AnUnknownStoredCultureFallsBackToTheDevicesCulture) {
    PlayerPrefs::SetString(game::keys::LastSavedCulture, "qq-ZZ");
    Global::m_LocalCulture = Culture("de-DE");
    DateTime out;
    EXPECT_TRUE(Global::TryConvert("03.02.2026 13:05:09", out));
    EXPECT_EQ(out, DateTime::FromParts(2026, 2, 3, 13, 5, 9));
    // The fallback is not silent: the warning names the culture that could not be used.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "qq-ZZ"));
}

TEST(InvariantNumbers, FollowTheDefaultStyleOfEachType) {
    struct FloatCase {
        const char* text;
        bool ok;
        double value;
    };
    // The device culture must not matter: a German device still reads 1.5 as one and a half.
    Global::m_LocalCulture = Culture("de-DE");
    // A comma is a group separator here and is skipped after a digit, so "1,5" reads as 15, while
    // ",5" fails for want of a digit before it. Outer spaces are allowed, inner ones are not, and
    // an exponent needs digits.
    for (const FloatCase& c :
         {FloatCase{"1.5", true, 1.5}, FloatCase{" -2 ", true, -2}, FloatCase{"1,234.5", true, 1234.5},
          FloatCase{"1,5", true, 15}, FloatCase{"1e3", true, 1000}, FloatCase{"2.5E-1", true, 0.25},
          FloatCase{".5", true, 0.5}, FloatCase{"+7.", true, 7}, FloatCase{"1.4.2", false, 0},
          FloatCase{"abc", false, 0}, FloatCase{"", false, 0}, FloatCase{"1e", false, 0}, FloatCase{"1 000", false, 0},
          FloatCase{",5", false, 0}, FloatCase{"0x10", false, 0}}) {
        SCOPED_TRACE(c.text);
        // No case has the value -99, so it shows whether a failed conversion wrote anything.
        double d = -99;
        float f = -99;
        EXPECT_EQ(Global::TryConvert(c.text, d), c.ok);
        EXPECT_EQ(Global::TryConvert(c.text, f), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(d, c.value);
            EXPECT_FLOAT_EQ(f, static_cast<float>(c.value));
        } else {
            EXPECT_EQ(d, -99);  // nothing is stored on a conversion error
        }
    }
    double big = 0;
    // 1e400 is beyond the range of a double, yet the conversion succeeds and gives infinity.
    // Integers behave otherwise: 2147483648, one above the maximum, is refused below.
    EXPECT_TRUE(Global::TryConvert("1e400", big));
    EXPECT_TRUE(std::isinf(big));

    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    // Integers take outer spaces and a leading sign, but no decimal point, no group separator and
    // no space after the sign. Both ends of the 32-bit range are accepted.
    for (const IntCase& c :
         {IntCase{"12", true, 12}, IntCase{" +7 ", true, 7}, IntCase{"-2147483648", true, INT32_MIN},
          IntCase{"2147483647", true, INT32_MAX}, IntCase{"2147483648", false, 0}, IntCase{"1.0", false, 0},
          IntCase{"1,000", false, 0}, IntCase{"- 1", false, 0}, IntCase{"", false, 0}}) {
        SCOPED_TRACE(c.text);
        std::int32_t i = -99;
        EXPECT_EQ(Global::TryConvert(c.text, i), c.ok);
        EXPECT_EQ(i, c.ok ? c.value : -99);
    }
    // Keeps the German culture set above from leaking into later tests through the static field.
    Global::m_LocalCulture = Culture("en-US");
}

// --- startup count and the one-time clean-up ------------------------------------------------

class StartupTest : public DataFolderTest {};

TEST_F(StartupTest, TheStartupCountStartsAtZeroAndIsKeptInTheProtectedStore) {
    EXPECT_EQ(Global::GetStartupCount(), 0);
    Global::SetStartupCount(Global::GetStartupCount() + 1);
    EXPECT_EQ(Global::GetStartupCount(), 1);
    // The static copy has to follow the stored count, since both are readable.
    EXPECT_EQ(Global::m_StartupCount, 1);
    EXPECT_EQ(engine::ProtectedPrefs::GetInt("SCT"), 1);
    // The same key in the plain preferences stays unused, so the count is kept out of the readable
    // store.
    EXPECT_FALSE(PlayerPrefs::HasKey("SCT"));
    Restart();  // the quit saves it
    EXPECT_EQ(Global::GetStartupCount(), 1);
}

TEST_F(StartupTest, CleanPreviousDataRunsOncePerInstallation) {
    for (const char* key : {"LastPlayedDate", "FreeSpinLastPlayedDate", "GiftTakeTime", "DailyBonusCount"})
        PlayerPrefs::SetString(key, "old");
    // This key is not one of those cleaned, so it shows that the clean-up removes chosen keys and
    // not the whole store.
    PlayerPrefs::SetString("FirstLaunch", "false");
    Global::m_LocalCulture = Culture("fr-FR");
    game::CleanPreviousData();
    // Comparing the full key list proves that the four old keys are gone and that just the marker
    // and the culture name were added.
    EXPECT_EQ(PlayerPrefs::Store().Keys(),
              (std::vector<std::string>{"CleanPreviousData", "FirstLaunch", "LastSavedCulture"}));
    EXPECT_EQ(PlayerPrefs::GetInt("CleanPreviousData"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("LastSavedCulture"), "fr-FR");
    EXPECT_EQ(log.Count("DATA CLEAN"), 1);
    Restart(false);  // it flushed the store itself
    EXPECT_EQ(PlayerPrefs::GetString("LastSavedCulture"), "fr-FR");

    // One of the keys removed by the first run; with the marker now stored, its new value has to
    // survive the second call.
    PlayerPrefs::SetInt("DailyBonusCount", 4);
    // A different device culture would expose a second run that rewrote LastSavedCulture, which
    // has to stay fr-FR.
    Global::m_LocalCulture = Culture("de-DE");
    log.Clear();
    game::CleanPreviousData();
    EXPECT_EQ(PlayerPrefs::GetInt("DailyBonusCount"), 4);
    EXPECT_EQ(PlayerPrefs::GetString("LastSavedCulture"), "fr-FR");
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace profiletest
