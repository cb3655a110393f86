#pragma once
// The deep link's value as the tournament platform writes it: "<tournament id>_<participation
// id>", split at every "_" with empty pieces kept; pieces past the second are ignored. A pure
// function, for the fuzz targets and the tests.
#include <cstdint>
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

// A tournament id is a signed 32-bit decimal number: an optional minus and digits, nothing
// else (no plus sign, no space). The number, or none with `why` saying what is wrong ("is not
// a whole number", "is too large", "is too small").
std::optional<std::int32_t> ParseTournamentId(std::string_view id, std::string& why);

}  // namespace game::DUV
