/*
 * Splits a deep link's text into two ids and converts a tournament id to a 32-bit number,
 * reporting unusable input as an empty optional.
 */
#include "game/services/DUV_DeepLinkValue.h"

namespace game::DUV {

std::optional<DeepLinkIds> SplitDeepLinkValue(std::string_view value) {
    const std::size_t first = value.find('_');
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view rest = value.substr(first + 1);
    DeepLinkIds ids;
    ids.tournamentId = std::string(value.substr(0, first));
    // Without a second "_" find gives npos and substr takes the whole rest: "12_ab" and "12_ab_x"
    // both yield "ab", "12_" yields an empty id.
    ids.participationId = std::string(rest.substr(0, rest.find('_')));
    return ids;
}

std::optional<std::int32_t> ParseTournamentId(std::string_view id, std::string& why) {
    const bool negative = !id.empty() && id.front() == '-';
    const std::string_view digits = negative ? id.substr(1) : id;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        why = "is not a whole number";
        return std::nullopt;
    }
    // Counted in 64 bits, stopping once past the 32-bit range: any number of digits is safe.
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // The bound is one above INT32_MAX so that the digits of -2147483648 pass; without the
        // minus, the check below rejects them.
        if (value > std::int64_t{INT32_MAX} + 1) break;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) {
        why = negative ? "is too small (below -2147483648)" : "is too large (above 2147483647)";
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace game::DUV
