#pragma once
// The deep link's value as the tournament platform writes it: "<tournament id>_<participation
// id>", split at every "_" with empty pieces kept; pieces past the second are ignored. A pure
// function, for the fuzz targets and the tests.
#include <optional>
#include <string>
#include <string_view>

namespace game::DUV {

struct DeepLinkIds {
    std::string tournamentId;
    std::string participationId;
};

// None when the value holds no "_".
std::optional<DeepLinkIds> SplitDeepLinkValue(std::string_view value);

}  // namespace game::DUV
