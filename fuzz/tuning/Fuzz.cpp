// The tuning reader (data/match.json): any file gives values within their ranges, never a
// crash and never a value the match cannot run with.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "scenes/MatchTuning.h"

namespace {

// The reader takes a file: one in memory, written again for each input.
int g_file = -1;
std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleEnabled(false);
    g_file = memfd_create("match.json", 0);
    if (g_file < 0) __builtin_trap();
    g_path = "/proc/self/fd/" + std::to_string(g_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(g_file, 0) != 0 || pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size)) __builtin_trap();
    const scenes::MatchTuning t = scenes::MatchTuning::Load(g_path);
    // The bounds the match relies on.
    if (t.tournamentBallCount < 1 || t.tournamentBallCount > 20) __builtin_trap();
    if (!std::isfinite(t.timeForTimeAttackMode) || !std::isfinite(t.ballRadius) || !(t.ballMass > 0.0f))
        __builtin_trap();
    if (t.tutorialLevels.size() < 3) __builtin_trap();
    for (const auto* list : {&t.levels, &t.practiceLevels, &t.tutorialLevels}) {
        if (list->size() > scenes::MatchTuning::kMaxLevels) __builtin_trap();
        for (const scenes::LevelSpot& s : *list)
            if (!std::isfinite(s.distance) || !std::isfinite(s.angle) || !std::isfinite(s.keeperSpeed))
                __builtin_trap();
    }
    return 0;
}
