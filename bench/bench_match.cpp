// A headless time-attack match played by the autoplay bot at 60 frames per second of game
// time: CPU time per 60 s of match (goal: under 1 s), and heap allocations per frame in steady
// play (goal: none); and the same match as a whole process. Figures, not tests.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "app/scenario/Bot.h"
#include "bench/Spawn.h"
#include "engine/core/Core.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/UiSystem.h"
#include "game/match/GameLogic.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"

// Every allocation of the process is counted, the libraries' own too (SQLite's, Bullet's, the
// C++ library's operator new): the C allocator's entry points are this program's, handing on
// to glibc's.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> g_allocations{0};
void Count() { g_allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

extern "C" {
void* malloc(std::size_t n) {
    Count();
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
    Count();
    return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) {
    Count();
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t n) {
    Count();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
    Count();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    Count();
    void* p = __libc_memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMatchFrames = 60 * 60;

// A data folder of its own, so the profile the stadium loads is not the player's.
struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
        DataFolder::Set(path);
    }
    ~Folder() {
        Storage::CloseAll(false);
        DataFolder::Reset();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

struct Match {
    Engine engine;
    InputSystem input{engine};
    UiSystem ui{engine};
    scenario::Bot bot{engine, input, nullptr};
    Match() {
        engine.drawsFrames = false;  // as the headless program
        Screen::SetSize(540, 960);
        scenes::RegisterAll(engine);
        game::Global::m_GameType = game::GameType::TimeAttack;
        game::Global::m_GameOver = false;
        engine.LoadSceneNow(1);
    }
};

void BM_TimeAttackMinute(benchmark::State& state) {
    Folder folder;
    Random::InitState(11);
    int shots = 0, goals = 0;
    for (auto _ : state) {
        Match match;
        match.engine.RunFrames(kMatchFrames, kFrame);
        shots += static_cast<int>(match.bot.Shots().size());
        goals += match.bot.Goals();
    }
    state.counters["shots"] = benchmark::Counter(shots, benchmark::Counter::kAvgIterations);
    state.counters["goal_rate"] = shots ? static_cast<double>(goals) / shots : 0.0;
}
BENCHMARK(BM_TimeAttackMinute)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SteadyPlayAllocations(benchmark::State& state) {
    Folder folder;
    Random::InitState(12);
    Match match;
    match.engine.RunFrames(600, kFrame);  // past the start, the first shots and every first-time cache
    long long frames = 0, allocations = 0, framesWithAllocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        match.engine.Frame(kFrame);
        const long long made = g_allocations.load(std::memory_order_relaxed) - before;
        allocations += made;
        framesWithAllocations += made > 0;
        ++frames;
        if (game::Global::m_GameOver) {
            // Keep the clock going so play stays steady.
            state.PauseTiming();
            if (game::GameLogic* logic = game::GameLogic::instance.Get()) {
                logic->currentTime = 60.0f;
                game::Global::m_GameOver = false;
            }
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
    state.counters["frames_allocating"] = frames ? static_cast<double>(framesWithAllocations) / frames : 0.0;
}
BENCHMARK(BM_SteadyPlayAllocations)->Iterations(3000);

// The whole program, as a player or the CI runs it: a headless 60 s time-attack match played by
// the bot, from exec to exit, in turn with the floor program (bench/floor/floor_match.cpp: the
// match's own physics steps on Bullet alone) and, when CURLSHOT_BENCH_BASELINE names another build
// folder, that build's game: the same match before a change. Counters, from medians of the runs:
// times faster than real time, the ratio to the floor (goal: at most 2.5) and to the baseline
// build, and the process's peak resident memory (goal: at most 25 MB) beside the floor's (which
// reads as this benchmark's own size, about 14 MiB, see bench/Spawn.h; /usr/bin/time gives it).
using bench::ProcessRun;
using bench::RunQuietly;

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

std::filesystem::path BuildFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path().parent_path();
}

void BM_HeadlessTimeAttackProcess(benchmark::State& state) {
    const std::filesystem::path build = BuildFolder();
    const std::filesystem::path program = build / "app" / "curlshot", floorProgram = build / "bench" / "bench_floor_match";
    if (build.empty() || !std::filesystem::exists(program) || !std::filesystem::exists(floorProgram)) {
        state.SkipWithError("the curlshot program or the floor program is not built beside the benchmarks");
        return;
    }
    const char* baselineEnv = std::getenv("CURLSHOT_BENCH_BASELINE");
    const std::filesystem::path baseline = baselineEnv && *baselineEnv ? std::filesystem::path(baselineEnv) / "app" / "curlshot" : "";
    Folder folder, baselineFolder;
    auto match = [&](const std::filesystem::path& exe, const Folder& data) {
        return std::vector<std::string>{exe.string(), "--headless", "--scene", "1", "--game-type", "TimeAttack", "--autoplay",
                                        "--seed", "11", "--frames", std::to_string(kMatchFrames), "--log-level", "error",
                                        "--data-dir", data.path.string()};
    };
    std::vector<double> game, floor, before, gameCpu, floorCpu, beforeCpu;
    long peakKb = 0, floorPeakKb = 0;
    for (auto _ : state) {
        const ProcessRun g = RunQuietly(match(program, folder));
        const ProcessRun f = RunQuietly({floorProgram.string()});
        if (!g.ok || !f.ok) {
            state.SkipWithError("the match or the floor program did not end cleanly");
            return;
        }
        game.push_back(g.seconds);
        floor.push_back(f.seconds);
        gameCpu.push_back(g.cpu);
        floorCpu.push_back(f.cpu);
        peakKb = std::max(peakKb, g.peakKb);
        floorPeakKb = std::max(floorPeakKb, f.peakKb);
        if (!baseline.empty()) {
            const ProcessRun b = RunQuietly(match(baseline, baselineFolder));
            if (b.ok) {
                before.push_back(b.seconds);
                beforeCpu.push_back(b.cpu);
            }
        }
    }
    const double median = Median(game);
    state.counters["x_real_time"] = median > 0 ? 60.0 / median : 0.0;
    state.counters["x_floor"] = Median(floor) > 0 ? median / Median(floor) : 0.0;
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["floor_peak_rss_MB"] = static_cast<double>(floorPeakKb) / 1024.0;
    state.counters["x_floor_cpu"] = Median(floorCpu) > 0 ? Median(gameCpu) / Median(floorCpu) : 0.0;
    if (!before.empty()) {
        state.counters["x_baseline"] = median / Median(before);
        state.counters["x_baseline_cpu"] = Median(gameCpu) / Median(beforeCpu);
    }
}
BENCHMARK(BM_HeadlessTimeAttackProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
