// The shop's feel from data/shop.json: good values taken, bad ones kept at the built-in value
// with a warning that names them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "scenes/ShopTuning.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using scenes::ShopTuning;

// One file per test process, so runs side by side never read each other's.
std::filesystem::path Write(const std::string& text) {
    const auto file =
        std::filesystem::temp_directory_path() / ("curlshot-shop-tuning-" + std::to_string(getpid()) + ".json");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the path is returned.
    std::ofstream(file, std::ios::trunc) << text;
    return file;
}

// Compares the shipped file with a default-constructed ShopTuning, so a built-in value and its
// entry in the file have to be changed together.
TEST(ShopTuningTest, TheShippedFileHoldsTheBuiltInValues) {
    LogCapture log;
    const ShopTuning shipped = ShopTuning::Load(ShopTuning::DefaultFile());
    const ShopTuning built;
    EXPECT_FLOAT_EQ(shipped.glideSeconds, built.glideSeconds);
    EXPECT_FLOAT_EQ(shipped.minVelocityForSnap, built.minVelocityForSnap);
    EXPECT_FLOAT_EQ(shipped.scrollTimeOut, built.scrollTimeOut);
    EXPECT_FLOAT_EQ(shipped.unfocusedScale, built.unfocusedScale);
    EXPECT_FLOAT_EQ(shipped.decelerationRate, built.decelerationRate);
    EXPECT_EQ(shipped.ballSpin, built.ballSpin);
    // Equal values could also come from falling back to the built-in ones; the absence of a
    // warning shows that the file itself was taken.
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "Shop tuning"));
}

// The built-in values are 0.25 for the glide, 150 for the snap speed and 30 for the y spin, and a
// refused value must leave them standing. A bad list is refused whole: [10, 20] would give a y of
// 20 if its first entries were used, but 30 is expected.
TEST(ShopTuningTest, ValuesOutsideTheirRangesOrOfTheWrongKindKeepTheBuiltInOnes) {
    struct Case {
        const char* text;
        const char* warning;  // empty: taken without one
        float glide, snap, spinY;
    } cases[] = {
        {R"({"strip": {"glideSeconds": 0.5, "minVelocityForSnap": 300}, "ballSpin": [10, 20, 30]})", "", 0.5f, 300, 20},
        {R"({"strip": {"glideSeconds": 0}})", "'strip.glideSeconds' is 0, outside 0.02 to 2; keeping 0.25", 0.25f, 150, 30},
        {R"({"strip": {"glideSeconds": true}})", "'strip.glideSeconds' is not a number ('true')", 0.25f, 150, 30},
        {R"({"strip": {"minVelocityForSnap": 1e300}})", "'strip.minVelocityForSnap' is 1e+300, outside", 0.25f, 150, 30},
        {R"({"strip": [1, 2]})", "'strip' is not an object", 0.25f, 150, 30},
        {R"({"ballSpin": [10, "fast", 30]})", "'ballSpin[1]' is not a number", 0.25f, 150, 30},
        {R"({"ballSpin": [10, 20]})", "'ballSpin' is not a list of three numbers", 0.25f, 150, 30},
        {R"([1, 2, 3])", "is not a JSON object", 0.25f, 150, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new capture for each row, so that a warning from an earlier row cannot satisfy or
        // spoil this one.
        LogCapture log;
        const auto file = Write(c.text);
        const ShopTuning t = ShopTuning::Load(file);
        std::filesystem::remove(file);
        EXPECT_FLOAT_EQ(t.glideSeconds, c.glide);
        EXPECT_FLOAT_EQ(t.minVelocityForSnap, c.snap);
        EXPECT_FLOAT_EQ(t.ballSpin.y, c.spinY);
        if (*c.warning)
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
        else
            EXPECT_FALSE(log.Contains(LogLevel::Warning, "Shop tuning"));
    }
}

}  // namespace
