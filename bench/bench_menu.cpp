// Under Xvfb: the cold start to the first drawn menu frame (window, renderer, scenes, the
// menu's build and one frame) and the switch from the menu to a stadium's first drawn frame.
// Goals here: 300 ms and 150 ms. Beside them, a bare window's first frame, the cold start's
// baseline. Without a display the program says so and exits cleanly.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/RawWindow.h"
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

struct Session {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> renderer;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<UiSystem> ui;

    void Open() {
        engine = std::make_unique<Engine>();
        WindowSettings ws;
        ws.vsync = false;
        window = Window::Open(ws);
        renderer = std::make_unique<RenderSystem>(*window);
        engine->AddSystem(renderer.get());
        input = std::make_unique<InputSystem>(*engine);
        ui = std::make_unique<UiSystem>(*engine);
        scenes::RegisterAll(*engine);
    }
    void Close() {
        Analytics::WaitForPendingChecks();
        engine->RemoveSystem(renderer.get());
        ui.reset();
        input.reset();
        renderer.reset();
        window.reset();
        engine.reset();
        Storage::CloseAll(false);
        game::InventoryController::m_PlayerData.reset();
        game::InventoryController::m_IsInventoryLoaded = false;
        game::Global::m_IsNewStartup = true;
    }
};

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
