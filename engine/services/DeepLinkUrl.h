#pragma once
// The deep links the desktop delivers: the game's own address, curlshot://..., with the link's
// value in one query parameter, deep_link_value, percent-encoded:
//
//     curlshot://open?deep_link_value=1234_abcd
//
// A pure function, so the fuzz targets and the tests call it without an engine. Anything it
// cannot read (another scheme, no value, the value twice, a broken %XX, a link or a value
// longer than the caps, a NUL byte) is "not found": a link from outside never fails louder.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

enum class DeepLinkStatus { Found, NotFound, Error };
const char* DeepLinkStatusName(DeepLinkStatus status);

// What the attribution service hands to its deep-link event.
struct DeepLinkResult {
    DeepLinkStatus status = DeepLinkStatus::NotFound;
    // The link reached the game through an install (deferred), not by opening it (direct).
    bool isDeferred = false;
    bool hasValue = false;
    std::string deepLinkValue;
};

inline constexpr std::string_view kGameScheme = "curlshot";
inline constexpr std::string_view kDeepLinkParameter = "deep_link_value";
inline constexpr std::size_t kMaxDeepLinkBytes = 4096;
inline constexpr std::size_t kMaxDeepLinkValueBytes = 512;

DeepLinkResult ParseDeepLinkUrl(std::string_view url);

}  // namespace engine
