// The settings reader (settings.json, CURLSHOT_SETTINGS): any text, and any value of one
// environment variable taken from the input, gives settings and log lines, never a crash.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "game/util/BuildSettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    // The part after the first NUL byte, if any, is the value of an environment override.
    std::optional<std::string> override;
    if (const std::size_t cut = all.find('\0'); cut != std::string_view::npos) {
        override = std::string(all.substr(cut + 1));
        all = all.substr(0, cut);
    }
    const auto env = [&](const char* name) -> std::optional<std::string> {
        if (override &&
            (std::string_view(name) == "CURLSHOT_STORE_LINK" || std::string_view(name) == "CURLSHOT_DUV_SERVER_URL" ||
             std::string_view(name) == "CURLSHOT_ATTRIBUTION_APP_ID"))
            return override;
        return std::nullopt;
    };
    const game::BuildSettings settings = game::BuildSettings::FromText(all, env, "fuzz input");
    (void)settings.Describe();
    return 0;
}
