// Outside values in the log: one line each, no terminal control, a bounded length.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace {

using engine::Log;

TEST(LogQuote, ControlCharactersAreEscapedAndLongValuesCut) {
    struct Case {
        std::string value;
        std::string quoted;
    };
    const Case cases[] = {
        {"https://a.invalid/x", "'https://a.invalid/x'"},
        {"", "''"},
        {"ok\n[error] forged line", "'ok\\n[error] forged line'"},
        {"\x1b[31mred\x1b[0m", "'\\x1b[31mred\\x1b[0m'"},
        {"tab\there\r\x7f", "'tab\\there\\r\\x7f'"},
        {"it's a \\ path", "'it\\'s a \\\\ path'"},
        {"\xc2\x9b"
         "2J",
         "'\\u009b2J'"},  // the one-byte CSI, as UTF-8
        {"gr\xc3\xbc\xc3\x9f"
         "e",
         "'gr\xc3\xbc\xc3\x9f"
         "e'"},  // letters pass as they are
    };
    for (const Case& c : cases) EXPECT_EQ(Log::Quote(c.value), c.quoted);

    const std::string huge(30 * 1024 * 1024, 'a');
    EXPECT_EQ(Log::Quote(huge), "'" + std::string(Log::kMaxQuoted, 'a') + "'\u2026(" +
                                    std::to_string(huge.size() - Log::kMaxQuoted) + " more)");
    // The cut never splits a letter of several bytes.
    const std::string accents = std::string(Log::kMaxQuoted - 1, 'a') + "\xc3\xa9" + "tail";
    EXPECT_EQ(Log::Quote(accents), "'" + std::string(Log::kMaxQuoted - 1, 'a') + "'\u2026(6 more)");
}

}  // namespace
