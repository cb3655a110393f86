// The tuning file: what it sets, and what a missing or wrong value leaves as built in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "scenes/MatchTuning.h"

namespace {

using scenes::MatchTuning;

// Writes small JSON texts to a temporary folder, loads them as match tuning and compares the
// result with the built-in values and with the captured log. The fixture owns the folder and the
// log capture, and LoadText overwrites the same match.json on each call. The capture keeps its
// lines from one load to the next, so a test that loads repeatedly clears it before the next load
// it checks. One plain test beside the fixture covers the conversion of clock values to whole
// seconds.
class TuningFileTest : public ::testing::Test {
protected:
    TuningFileTest() {
        // The six X's must end the name: mkdtemp replaces them in place to make it unique, which
        // is why it gets the string's own writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-tuning-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~TuningFileTest() override {
        // The error_code overload reports a failed removal through ec instead of throwing, as an
        // exception leaving a destructor would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    MatchTuning LoadText(const std::string& text) {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and closed before Load opens the file. A named stream would still be open on the
        // next line.
        std::ofstream(folder / "match.json") << text;
        return MatchTuning::Load(folder / "match.json");
    }
    std::filesystem::path folder;
    engine::LogCapture log;
};

// An empty log is a strict demand: members left out of a file are noted at debug level, and those
// lines count here too. Adding a noted member to the loader therefore means adding it to the
// shipped file.
TEST_F(TuningFileTest, TheShippedFileLoadsCleanly) {
    const MatchTuning t = MatchTuning::Load(MatchTuning::DefaultFile());
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    EXPECT_GE(t.levels.size(), 8u);
    EXPECT_EQ(t.tutorialLevels.size(), 3u);
    EXPECT_TRUE(t.tutorialLevels[2].hasBonusBall);
    EXPECT_GE(t.practiceLevels.size(), 3u);
    for (const auto& spot : t.levels) {
        // Tighter than the loader's own limits of 2 to 60: a distance of 40 would load without
        // complaint but fail here.
        EXPECT_GE(spot.distance, 18.0f);
        EXPECT_LE(spot.distance, 30.0f);
    }
}

TEST_F(TuningFileTest, WrongValuesKeepTheBuiltInOnesWithALogLine) {
    const MatchTuning defaults = MatchTuning::Defaults();
    struct Case {
        const char* text;
        const char* logged;
    };
    // Each text holds one fault, paired with a piece of the warning it must cause. The
    // whole-number cases differ in kind: 3e10 is whole but too large for an int, -2147483649 is
    // one below the 32-bit minimum, 2.5 has a fraction, and true is not a number at all. In the
    // last case the newline escape inside the value must appear in the log with its backslash
    // doubled.
    const Case cases[] = {
        {"not json", "not a JSON object"},
        {R"({"match": {"cameraMoveSpeed": "fast"}})", "'match.cameraMoveSpeed' is not a number"},
        {R"({"match": {"tournamentBallCount": 0}})", "'match.tournamentBallCount' is 0, outside 1 to 20"},
        {R"({"match": {"cameraMoveSpeed": 500}})", "'match.cameraMoveSpeed' is 500.000000, outside"},
        {R"({"ball": {"upKick": {"minSpeed": 5, "maxSpeed": 1}}})", "swapping"},
        {R"({"ball": {"sideKick": 3}})", "'ball.sideKick' is not an object"},
        {R"({"levels": [{"distance": 1}]})", "must lie between 2 and 60"},
        {R"({"levels": [{"distance": 20, "bonus": [1, 2]}]})", "list of three numbers"},
        {R"({"levels": [{"distance": 20, "wall": {"count": 9}}]})", "'levels[0].wall.count' is 9, outside 0 to 5"},
        {R"({"keeper": {"moveRange": 5}})", "'keeper.moveRange' is 5.000000, outside"},
        {R"({"tutorialLevels": [{"distance": 20}]})", "the tutorial needs three levels"},
        // Numbers too large for their kind are refused before any conversion.
        {R"({"match": {"tournamentBallCount": 3e10}})", "'match.tournamentBallCount' is 30000000000, outside 1 to 20"},
        {R"({"match": {"tournamentBallCount": -2147483649}})", "is -2147483649, outside 1 to 20"},
        {R"({"match": {"tournamentBallCount": 2.5}})", "'match.tournamentBallCount' is not a whole number ('2.5')"},
        {R"({"match": {"tournamentBallCount": true}})", "'match.tournamentBallCount' is not a whole number ('true')"},
        {R"({"match": {"cameraMoveSpeed": false}})", "'match.cameraMoveSpeed' is not a number ('false')"},
        {R"({"ball": {"sideKick": {"maxSpeed": 1e300}}})", "'ball.sideKick.maxSpeed' is 1e+300, outside -100.000000 to 100.000000"},
        {R"({"levels": [{"distance": 1e300}]})", "'levels[0].distance' is 1e+300, outside"},
        {R"({"levels": [{"distance": 20, "wall": {"count": 1e10}}]})", "'levels[0].wall.count' is 10000000000"},
        {R"({"levels": [{"distance": 20, "bonus": [1e300, 0, 0]}]})", "list of three numbers within 1000 metres"},
        {R"({"levels": [{"distance": 20, "bonus": [true, 0, 0]}]})", "list of three numbers"},
        // The refused text is quoted on one line, however it is written.
        {"{\"match\": {\"cameraMoveSpeed\": \"x\\n[error] y\"}}", "('\"x\\\\n[error] y\"')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, a warning from an earlier case could satisfy the check; several cases
        // expect similar text.
        log.Clear();
        const MatchTuning t = LoadText(c.text);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.logged));
        // These checks run after each case, so a fault in one section must also leave the others
        // at their built-in values.
        EXPECT_EQ(t.cameraMoveSpeed, defaults.cameraMoveSpeed);
        EXPECT_EQ(t.tournamentBallCount, defaults.tournamentBallCount);
        // Matters for the case with a single tutorial level: the short list is refused as a whole,
        // not filled up to three.
        EXPECT_EQ(t.tutorialLevels.size(), 3u);
        // Matters for the upKick case, where 5 and 1 arrive in the wrong order and must come out
        // as a valid range.
        EXPECT_LE(t.upKick.minSpeed, t.upKick.maxSpeed);
    }
    // A kick part out of its range keeps the built-in part, the rest of the record is read.
    log.Clear();
    const MatchTuning t = LoadText(R"({"ball": {"sideKick": {"capacity": 900, "maxSpeed": 4}}})");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'ball.sideKick.capacity' is 900.000000, outside"));
    EXPECT_EQ(t.sideKick.capacity, defaults.sideKick.capacity);
    EXPECT_EQ(t.sideKick.maxSpeed, 4.0f);
    log.Clear();
    // Only match.json is ever written to the folder, so this path does not exist and the load
    // falls back to the built-in levels.
    EXPECT_EQ(MatchTuning::Load(folder / "missing.json").levels.size(), defaults.levels.size());
    EXPECT_TRUE(log.Contains("cannot read"));
}

TEST_F(TuningFileTest, LevelListsAreCappedAndLeftOutMembersNoted) {
    std::string many = R"({"levels": [)";
    // The comma goes before each entry but the first, since JSON allows none after the last.
    for (int i = 0; i < 100; ++i) many += std::string(i ? "," : "") + R"({"distance": 20})";
    const MatchTuning t = LoadText(many + "]}");
    EXPECT_EQ(t.levels.size(), MatchTuning::kMaxLevels);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'levels' has 100 levels; only the first 64 are used"));

    // Leaving a member out takes the built-in value on purpose: a debug line, not a warning.
    log.Clear();
    // The two gaps differ: match is present with one member missing, while camera is present but
    // empty. Both must be noted member by member.
    const MatchTuning partial = LoadText(R"({"match": {"cameraMoveSpeed": 3}, "camera": {}})");
    EXPECT_EQ(partial.tournamentBallCount, MatchTuning::Defaults().tournamentBallCount);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Debug, "'match.tournamentBallCount' is not in the file"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Debug, "'camera.fieldOfView' is not in the file"));
    EXPECT_FALSE(log.Contains("'match.cameraMoveSpeed' is not in the file"));
    for (const auto& line : log.Lines()) EXPECT_EQ(line.level, engine::LogLevel::Debug) << line.text;
}

// Converting a float that is NaN or outside the int range is undefined behaviour in C++, so such
// values must be caught before the cast. The fraction is dropped (59.9 gives 59), negatives give 0
// and large values stop at 86400. NaN compares false with everything, so limits written as plain
// comparisons can let it through.
TEST(WholeSecondsTest, AnyClockValueConvertsSafely) {
    const std::pair<float, int> cases[] = {{60.0f, 60},
                                           {59.9f, 59},
                                           {0.0f, 0},
                                           {-5.0f, 0},
                                           {1e30f, 86400},
                                           {std::numeric_limits<float>::infinity(), 86400},
                                           {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto [seconds, shown] : cases) EXPECT_EQ(scenes::WholeSeconds(seconds), shown) << seconds;
}

TEST_F(TuningFileTest, ValuesInTheFileReplaceTheBuiltInOnes) {
    const MatchTuning t = LoadText(R"({"match": {"cameraMoveSpeed": 3, "tournamentBallCount": 7},
        "ball": {"forwardKick": {"minSpeed": 1, "maxSpeed": 9, "capacity": 2}},
        "keeper": {"moveSpeed": 1.5},
        "practiceLevels": [{"distance": 25, "angle": -10, "bonus": [1, 1.5, -12]},
                           {"distance": 20, "wall": {"count": 2, "aim": 1.5}, "keeperSpeed": 3}]})");
    EXPECT_EQ(t.cameraMoveSpeed, 3.0f);
    EXPECT_EQ(t.tournamentBallCount, 7);
    EXPECT_EQ(t.forwardKick.maxSpeed, 9.0f);
    EXPECT_EQ(t.forwardKick.capacity, 2.0f);
    // The file's list replaces the built-in one instead of being appended to it. The assertion
    // also guards the indexing below.
    ASSERT_EQ(t.practiceLevels.size(), 2u);
    EXPECT_EQ(t.practiceLevels[0].angle, -10.0f);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(t.practiceLevels[0].bonus, (engine::Vector3{1, 1.5f, -12}));
    // A level without its own wall and keeper takes the usual wall and the file's keeper.
    EXPECT_EQ(t.practiceLevels[0].wallCount, -1);
    EXPECT_FALSE(t.practiceLevels[0].hasWallAim);
    EXPECT_EQ(t.practiceLevels[0].keeperSpeed, 1.5f);
    EXPECT_EQ(t.practiceLevels[1].wallCount, 2);
    EXPECT_TRUE(t.practiceLevels[1].hasWallAim);
    EXPECT_EQ(t.practiceLevels[1].wallAim, 1.5f);
    // The level's own speed of 3 wins over the file's general 1.5.
    EXPECT_EQ(t.practiceLevels[1].keeperSpeed, 3.0f);
    EXPECT_EQ(t.levels[0].keeperSpeed, 1.5f) << "the built-in levels take the file's keeper too";
    EXPECT_EQ(t.levels.size(), MatchTuning::Defaults().levels.size());
}

}  // namespace
