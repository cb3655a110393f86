// The texts of the tournament platform's link: the deep link's address and value, the pieces
// percent-encoded into the addresses the game makes, and the validation's JSON.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/services/DeepLinkUrl.h"
#include "engine/services/UrlCoding.h"
#include "game/match/GameLogic.h"
#include "game/services/DUV.h"
#include "game/services/DUV_DeepLinkValue.h"

namespace {

using engine::DeepLinkStatus;

// ParseDeepLinkUrl takes the scheme in either case but only as a whole, so curlshotx is refused.
// Percent escapes are decoded while a plus stays a plus, and a question mark after the # opens no
// query. A name given twice, a broken escape or an encoded zero byte makes the whole link NotFound
// rather than giving a partial value. 512 letters still pass and 513 do not. The 5000-letter
// filler shows that the address as a whole is bounded too, since the value behind it is fine.
TEST(DeepLinkUrl, TheValueIsOneDecodedQueryParameterAndAnythingUnreadableIsNotFound) {
    struct Case {
        std::string url;
        bool found;
        std::string value;
    } cases[] = {
        {"curlshot://open?deep_link_value=1234_abcd", true, "1234_abcd"},
        {"CurlShot://open?deep_link_value=1234_abcd", true, "1234_abcd"},
        {"curlshot:?a=1&deep_link_value=12%5F%2Fab%20c%0A&b=2#frag", true, "12_/ab c\n"},
        {"curlshot://open?deep_link_value=", true, ""},
        {"curlshot://open?deep_link_value", true, ""},
        {"curlshot://open?deep_link_value=a+b", true, "a+b"},
        {"https://open?deep_link_value=1234_abcd", false, ""},
        {"curlshotx://open?deep_link_value=1_a", false, ""},
        {"curlshot://open", false, ""},
        {"curlshot://open?other=1234_abcd", false, ""},
        {"curlshot://open#?deep_link_value=1_a", false, ""},
        {"curlshot://open?deep_link_value=1_a&deep_link_value=2_b", false, ""},
        {"curlshot://open?deep_link_value=1_a%2", false, ""},
        {"curlshot://open?deep_link_value=1_a%zz", false, ""},
        {"curlshot://open?deep_link_value=1_%00a", false, ""},
        {"curlshot://open?deep_link_value=" + std::string(513, 'a'), false, ""},
        {"curlshot://open?deep_link_value=" + std::string(512, 'a'), true, std::string(512, 'a')},
        {"curlshot://open?x=" + std::string(5000, 'a') + "&deep_link_value=1_a", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // The trace is cut to 80 characters because some of the addresses run to thousands.
        SCOPED_TRACE(c.url.substr(0, 80));
        const engine::DeepLinkResult r = engine::ParseDeepLinkUrl(c.url);
        EXPECT_EQ(r.status == DeepLinkStatus::Found, c.found);
        // hasValue is what tells an empty value from a missing one: "deep_link_value=" is found
        // with "", while a link without the name also leaves "" but is not found.
        EXPECT_EQ(r.hasValue, c.found);
        EXPECT_EQ(r.deepLinkValue, c.value);
        EXPECT_FALSE(r.isDeferred);
    }
}

// The split checks only that there is an underscore, not what the pieces hold, so x12 and an empty
// tournament pass here and are left for ParseTournamentId to refuse. "1__b" falls into "1", "" and
// "b": the empty second piece is the participation and "b" is dropped.
TEST(DeepLinkValue, SplitsAtEveryUnderscoreKeepingEmptyPiecesAndIgnoresPiecesPastTheSecond) {
    struct Case {
        std::string value;
        bool split;
        std::string tournament, participation;
    } cases[] = {
        {"1234_abcd", true, "1234", "abcd"},
        {"1234_abcd_extra", true, "1234", "abcd"},
        {"1234", false, "", ""},
        {"_abcd", true, "", "abcd"},
        {"x12_abcd", true, "x12", "abcd"},
        {"1234_", true, "1234", ""},
        {"_", true, "", ""},
        {"1__b", true, "1", ""},
        {"", false, "", ""},
        {"12/&?# \n_a b", true, "12/&?# \n", "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto ids = game::DUV::SplitDeepLinkValue(c.value);
        ASSERT_EQ(ids.has_value(), c.split);
        // A refused value has no pieces, and reading through the empty optional would be
        // undefined.
        if (!ids) continue;
        EXPECT_EQ(ids->tournamentId, c.tournament);
        EXPECT_EQ(ids->participationId, c.participation);
    }
}

// The whole text has to be the number: spaces, a plus sign or a fraction refuse it, while leading
// zeros are harmless (007 is 7). Both ends of the 32-bit range are tried with their neighbours,
// and 26 digits, too many even for 64 bits, must still be called too large instead of wrapping
// round to some valid id.
TEST(TournamentId, IsAnOptionalMinusAndDigitsWithinThirtyTwoBits) {
    struct Case {
        const char* id;
        std::optional<std::int32_t> number;
        // Only the beginning of the reason. It is empty for the accepted ids, which matches
        // whatever the parser leaves in the text.
        const char* why;
    } cases[] = {
        {"1234", 1234, ""},
        {"0", 0, ""},
        {"-17", -17, ""},
        {"007", 7, ""},
        {"2147483647", 2147483647, ""},
        {"-2147483648", INT32_MIN, ""},
        {"2147483648", std::nullopt, "is too large"},
        {"9223372036854775807", std::nullopt, "is too large"},
        {"99999999999999999999999999", std::nullopt, "is too large"},
        {"-2147483649", std::nullopt, "is too small"},
        {"+5", std::nullopt, "is not a whole number"},
        {" 5", std::nullopt, "is not a whole number"},
        {"5 ", std::nullopt, "is not a whole number"},
        {"-", std::nullopt, "is not a whole number"},
        {"", std::nullopt, "is not a whole number"},
        {"x12", std::nullopt, "is not a whole number"},
        {"1.5", std::nullopt, "is not a whole number"},
        {"--1", std::nullopt, "is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string why;
        EXPECT_EQ(game::DUV::ParseTournamentId(c.id, why), c.number);
        // rfind with position 0 can match only at the very start, so this is a starts-with test.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
}

// Letters, digits and - . _ ~ stay; other bytes become % and two upper-case hex digits. A space is
// %20 and not a plus, in step with the link parser, which leaves a plus alone.
TEST(PercentEncoding, OrdinaryIdsStayAsTheyAreAndEverythingThatCouldChangeAnAddressIsEncoded) {
    EXPECT_EQ(engine::PercentEncode("abcd-12.x_~Z"), "abcd-12.x_~Z");
    EXPECT_EQ(engine::PercentEncode("3f2b1c9e-0000-4000-8000-00000000a001"), "3f2b1c9e-0000-4000-8000-00000000a001");
    EXPECT_EQ(engine::PercentEncode("a&b#c?d/e f\ng%"), "a%26b%23c%3Fd%2Fe%20f%0Ag%25");
    EXPECT_EQ(engine::PercentEncode("\xC3\xA9"), "%C3%A9");
    // The last text is not valid UTF-8: coding works byte by byte and must lose nothing.
    for (const char* text : {"", "a b/&?#\n%", "\xFF\x01"})
        EXPECT_EQ(engine::PercentDecode(engine::PercentEncode(text)), std::string(text));
}

TEST(ValidationJson, MembersInDeclarationOrderAndFloatsInTheirShortestForm) {
    game::DUV::Validation v;
    v.companyPrivateKey = "c";
    v.gamePrivateKey = "g";
    v.participationId = "p\"1";
    v.validationKey = "v";
    v.tournamentId = "1234";
    v.score = 80.0f;
    // 62.125 is exact in binary, so this is a true tie: it goes to the even digit, 62.12, where
    // rounding half up would give 62.13.
    v.duration = game::GameLogic::Round(62.125f, 2);
    v.parameters = {game::DUV::Parameter(120.0f, 60.0f)};
    EXPECT_EQ(game::DUV::ToJson(v),
              R"({"companyPrivateKey":"c","gamePrivateKey":"g","participationId":"p\"1","validationKey":"v",)"
              R"("tournamentId":"1234","score":80,"duration":62.12,"parameters":[{"score":120,"seconds":60}]})");
    // The other tie, 62.375, goes up to 62.38 because 8 is the even neighbour, which rules out
    // plain truncation as well.
    v.duration = game::GameLogic::Round(62.375f, 2);
    EXPECT_NE(game::DUV::ToJson(v).find("\"duration\":62.38,"), std::string::npos);
    v.duration = 0.1f;
    // Widened to double, 0.1f would print as 0.10000000149. The comma in the searched text makes
    // sure that no further digits follow.
    EXPECT_NE(game::DUV::ToJson(v).find("\"duration\":0.1,"), std::string::npos);
}

}  // namespace
