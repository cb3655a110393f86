#pragma once
// Percent-encoding (RFC 3986) of the pieces that go into an address, and its reverse for the
// pieces that come out of one. Pure functions: no engine, no allocation beyond the result.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Every byte but the unreserved ones (letters, digits, - . _ ~) as %XX with upper-case hex, so
// a piece can carry / ? # & spaces or line breaks without changing what the address means.
// Ordinary ids come out unchanged.
std::string PercentEncode(std::string_view piece);

// %XX sequences back to bytes; anything else is kept as it is ('+' stays '+'). None when a '%'
// is not followed by two hex digits.
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace engine
