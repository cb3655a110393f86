// Under Xvfb: the cold start to the first drawn menu frame (window, renderer, scenes, the
// menu's build and one frame) and the switch from the menu to a stadium's first drawn frame.
// Goals here: 300 ms and 150 ms. Beside them, a bare window's first frame, the cold start's
// baseline. Without a display the program says so and exits cleanly.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/GameSession.h"
#include "bench/RawWindow.h"
#include "bench/Spawn.h"
#include "engine/core/Core.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/services/Analytics.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/UiSystem.h"
#include "game/profile/InventoryController.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"

using namespace engine;

namespace {

using bench::Session;

void BM_ColdStartToFirstMenuFrame(benchmark::State& state) {
    for (auto _ : state) {
        Session s;
        s.Open();
        s.engine->LoadSceneNow(0);
        s.engine->Frame(1.0f / 60.0f);
        state.PauseTiming();
        s.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdStartToFirstMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_MenuToStadiumFirstFrame(benchmark::State& state) {
    Session s;
    s.Open();
    for (auto _ : state) {
        state.PauseTiming();
        s.engine->LoadSceneNow(0);
        s.engine->RunFrames(3, 1.0f / 60.0f);
        state.ResumeTiming();
        s.engine->LoadSceneNow(1);
        s.engine->Frame(1.0f / 60.0f);
    }
    s.Close();
}
BENCHMARK(BM_MenuToStadiumFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The baseline of the cold start: a bare window's first frame with the same GL setup, by its
// multisampling (the game's window has none on a software rasteriser, 4x elsewhere). Goal: the
// cold start at most 1.5 times this.
void BM_BareWindowFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<bench::RawWindow>(static_cast<int>(state.range(0)));
        if (!window->Ok()) {
            state.SkipWithError("no OpenGL 3.3 window with these samples");
            return;
        }
        window->Frame();
        state.PauseTiming();
        window.reset();  // closing is not part of a start
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareWindowFirstFrame)->ArgName("samples")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A first stadium entry in a fresh process, as a player meets it: the game program opens its
// window on the menu, a script takes the daily gift and presses PRACTICE, and the recording of
// the run gives every frame's length. Counter: the longest frame from the stadium's load on
// (goal: none over 100 ms), the median over the runs; with CURLSHOT_BENCH_BASELINE naming
// another build folder, that build's game runs in turn with this one's, the same way.
std::filesystem::path BuildFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path().parent_path();
}

// The longest frame, in milliseconds, from the stadium's load on; negative when the run failed.
double FirstEntryLongestFrame(const std::filesystem::path& program, const std::filesystem::path& work) {
    std::error_code ec;
    const std::filesystem::path data = work / "data", script = work / "entry.json", record = work / "entry.rec",
                                report = work / "entry.report.json";
    std::filesystem::remove_all(data, ec);
    std::filesystem::create_directories(data, ec);
    {
        std::ofstream out(script);
        out << R"({ "actions": [ { "frame": 90, "do": "click", "path": "Canvas/DailyQuests/ClaimMenu/Body/Btn_Claim" },)"
            << R"( { "frame": 120, "do": "click", "path": "Canvas/Menu/Btn_Practice" } ] })";
    }
    if (!bench::RunQuietly({program.string(), "--input", script.string(), "--frames", "220", "--record", record.string(),
                            "--report", report.string(), "--data-dir", data.string(), "--log-level", "error"})
             .ok)
        return -1;
    long long entered = -1;
    try {
        std::ifstream in(report);
        const nlohmann::json r = nlohmann::json::parse(in);
        for (const auto& e : r.at("events"))
            if (e.at("kind") == "scene" && e.at("name") == "main") entered = e.at("frame").get<long long>();
    } catch (const std::exception&) {
        return -1;
    }
    if (entered < 0) return -1;
    // A frame's line holds its own length as the time since the frame before began: the frame
    // that loads and first draws the stadium shows in the lines after it.
    double longest = 0;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("frame") || !j.contains("dt")) continue;
        const long long frame = j["frame"].get<long long>();
        if (frame >= entered && frame <= entered + 30) longest = std::max(longest, j["dt"].get<double>() * 1000.0);
    }
    return longest;
}

// The cold start as a player meets it, whole process: the game program from exec to its first
// menu frame and out again (--frames 1), in turn with the floor program bench_bare_window (a
// window with the game's GL setup, one cleared frame; no multisampling, as the game's window on
// a software rasteriser) and, with CURLSHOT_BENCH_BASELINE naming another build folder, that
// build's game. Counters: the ratio of the wall medians (goal: at most 1.5), and of the CPU
// medians, steadier on a shared machine.
void BM_ColdStartFreshProcess(benchmark::State& state) {
    const std::filesystem::path build = BuildFolder();
    const std::filesystem::path program = build / "app" / "curlshot", bare = build / "bench" / "bench_bare_window";
    if (!std::filesystem::exists(program) || !std::filesystem::exists(bare)) {
        state.SkipWithError("the curlshot program or bench_bare_window is not built beside the benchmarks");
        return;
    }
    const char* baselineEnv = std::getenv("CURLSHOT_BENCH_BASELINE");
    const std::filesystem::path baseline = baselineEnv && *baselineEnv ? std::filesystem::path(baselineEnv) / "app" / "curlshot" : "";
    const std::filesystem::path data = DataFolder::Path() / "cold", baselineData = DataFolder::Path() / "cold-baseline";
    auto start = [](const std::filesystem::path& exe, const std::filesystem::path& folder) {
        return std::vector<std::string>{exe.string(), "--frames", "1", "--data-dir", folder.string(), "--log-level", "error"};
    };
    std::vector<double> game, floor, before, gameCpu, floorCpu, beforeCpu;
    for (auto _ : state) {
        const bench::ProcessRun g = bench::RunQuietly(start(program, data));
        const bench::ProcessRun f = bench::RunQuietly({bare.string(), "0"});
        if (!g.ok || !f.ok) {
            state.SkipWithError("the game or the bare window did not end cleanly");
            return;
        }
        game.push_back(g.seconds);
        floor.push_back(f.seconds);
        gameCpu.push_back(g.cpu);
        floorCpu.push_back(f.cpu);
        if (!baseline.empty())
            if (const bench::ProcessRun b = bench::RunQuietly(start(baseline, baselineData)); b.ok) {
                before.push_back(b.seconds);
                beforeCpu.push_back(b.cpu);
            }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["game_ms"] = median(game) * 1000.0;
    state.counters["bare_window_ms"] = median(floor) * 1000.0;
    state.counters["x_bare_window"] = median(game) / median(floor);
    state.counters["game_cpu_ms"] = median(gameCpu) * 1000.0;
    state.counters["x_bare_window_cpu"] = median(gameCpu) / median(floorCpu);
    if (!before.empty()) {
        state.counters["baseline_ms"] = median(before) * 1000.0;
        state.counters["x_baseline"] = median(game) / median(before);
        state.counters["x_baseline_cpu"] = median(gameCpu) / median(beforeCpu);
    }
}
BENCHMARK(BM_ColdStartFreshProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_FirstStadiumEntryFreshProcess(benchmark::State& state) {
    const std::filesystem::path program = BuildFolder() / "app" / "curlshot";
    if (!std::filesystem::exists(program)) {
        state.SkipWithError("the curlshot program is not built beside the benchmarks");
        return;
    }
    const char* baselineEnv = std::getenv("CURLSHOT_BENCH_BASELINE");
    const std::filesystem::path baseline = baselineEnv && *baselineEnv ? std::filesystem::path(baselineEnv) / "app" / "curlshot" : "";
    const std::filesystem::path work = DataFolder::Path() / "entry";
    std::vector<double> now, before;
    for (auto _ : state) {
        const double ms = FirstEntryLongestFrame(program, work);
        if (ms < 0) {
            state.SkipWithError("the game did not enter the stadium and end cleanly");
            return;
        }
        now.push_back(ms);
        if (!baseline.empty())
            if (const double b = FirstEntryLongestFrame(baseline, work); b >= 0) before.push_back(b);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["longest_frame_ms"] = median(now);
    if (!before.empty()) state.counters["baseline_longest_frame_ms"] = median(before);
}
BENCHMARK(BM_FirstStadiumEntryFreshProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsoleLevel(LogLevel::Warning);
    if (!Window::DisplayAvailable()) {
        std::printf("bench_menu: no display; run it under xvfb-run to measure (skipped)\n");
        return 0;
    }
    if (!Window::Open(WindowSettings{})) {
        std::printf("bench_menu: no OpenGL 3.3 window (skipped)\n");
        return 0;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-bench-menu-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    DataFolder::Set(folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DataFolder::Reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
