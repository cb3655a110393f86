// The stored profile's JSON (PlayerData): any stored text reads as a record, no record or
// unreadable, never a crash; a record read back from its own text is the same record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/profile/PlayerData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const game::PlayerData::Parsed parsed = game::PlayerData::FromJson(text);
    if (parsed.record && parsed.unreadable) __builtin_trap();
    if (parsed.record) {
        const game::PlayerData::Parsed again = game::PlayerData::FromJson(parsed.record->ToJson());
        if (!again.record || !(*again.record == *parsed.record) || !again.problems.empty()) __builtin_trap();
    }
    return 0;
}
