/*
 * Cuts a deep link's value at its first two underscores into copied ids: "7_ab_x" gives "7" and
 * "ab", "_" gives two empty ones.
 */
#include "game/services/DUV_DeepLinkValue.h"

namespace game::DUV {

std::optional<DeepLinkIds> SplitDeepLinkValue(std::string_view value) {
    const std::size_t first = value.find('_');
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view rest = value.substr(first + 1);
    DeepLinkIds ids;
    ids.tournamentId = std::string(value.substr(0, first));
    ids.participationId = std::string(rest.substr(0, rest.find('_')));
    return ids;
}

}  // namespace game::DUV
