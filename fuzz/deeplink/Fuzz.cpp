// The deep-link reader: any address from outside gives a value or "not found", never a crash;
// a value found splits into the platform's two ids, and every piece percent-encodes into text
// that cannot change an address's meaning and decodes back to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/services/DeepLinkUrl.h"
#include "engine/services/UrlCoding.h"
#include "game/services/DUV_DeepLinkValue.h"

namespace {

bool Plain(const std::string& encoded) {
    for (unsigned char c : encoded)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '_' || c == '~' || c == '%'))
            return false;
    return true;
}

void CheckPiece(const std::string& piece) {
    const std::string encoded = engine::PercentEncode(piece);
    if (!Plain(encoded)) __builtin_trap();
    const auto decoded = engine::PercentDecode(encoded);
    if (!decoded || *decoded != piece) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    const engine::DeepLinkResult link = engine::ParseDeepLinkUrl(url);
    const bool found = link.status == engine::DeepLinkStatus::Found;
    if (found != link.hasValue) __builtin_trap();
    if (!found && !link.deepLinkValue.empty()) __builtin_trap();
    if (link.deepLinkValue.size() > engine::kMaxDeepLinkValueBytes) __builtin_trap();
    if (link.deepLinkValue.find('\0') != std::string::npos) __builtin_trap();
    // The value itself, as a scripted service would hand it over.
    for (const std::string& value : {link.deepLinkValue, url}) {
        const auto ids = game::DUV::SplitDeepLinkValue(value);
        if (ids.has_value() != (value.find('_') != std::string::npos)) __builtin_trap();
        if (!ids) continue;
        if (ids->tournamentId.find('_') != std::string::npos || ids->participationId.find('_') != std::string::npos)
            __builtin_trap();
        CheckPiece(ids->tournamentId);
        CheckPiece(ids->participationId);
        // An id read as a number is one written as its digits: the number prints back to it
        // but for leading zeros.
        std::string why;
        if (const auto id = game::DUV::ParseTournamentId(ids->tournamentId, why)) {
            std::string again;
            if (!game::DUV::ParseTournamentId(std::to_string(*id), again) || !again.empty()) __builtin_trap();
            if (ids->tournamentId.find_first_not_of("-0123456789") != std::string::npos) __builtin_trap();
        } else if (why.empty()) {
            __builtin_trap();
        }
    }
    (void)engine::PercentDecode(url);
    return 0;
}
