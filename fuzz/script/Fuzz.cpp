// The scenario script reader (--input): any text gives a script or a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/scenario/Scenario.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = scenario::Script::Parse(text, error);
    // Exactly one of the two: a script, or a reason.
    if (script.has_value() == !error.empty()) __builtin_trap();
    return 0;
}
