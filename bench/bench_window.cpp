// Under Xvfb: a frame of the game's stadium in its window, against a bare window's frame with
// the same GL setup (goal: at most 12 times that). The game's window has no multisampling on a
// software rasteriser and 4x elsewhere, and there blob shadows instead of the shadow map; the
// bare one is measured both ways. Without a display
// the program says so and exits cleanly.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/GameSession.h"
#include "bench/RawWindow.h"
#include "engine/core/Core.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/services/Analytics.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/profile/InventoryController.h"
#include "game/ui/MenuController.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"

using namespace engine;

namespace {

void BM_EmptyWindowFrame(benchmark::State& state) {
    bench::RawWindow window(static_cast<int>(state.range(0)));
    if (!window.Ok()) {
        state.SkipWithError("no OpenGL 3.3 window with these samples");
        return;
    }
    for (int i = 0; i < 10; ++i) window.Frame();
    for (auto _ : state) window.Frame();
}
BENCHMARK(BM_EmptyWindowFrame)->ArgName("samples")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The practice stadium as the game shows it, ball on the spot, crowd, net and HUD.
void BM_StadiumFrame(benchmark::State& state) {
    bench::Session s;
    if (!s.Open(true)) {
        state.SkipWithError("no OpenGL 3.3 window");
        return;
    }
    game::Global::m_GameType = game::GameType::Practice;
    s.engine->LoadSceneNow(1);
    s.engine->RunFrames(30, 1.0f / 60.0f);  // past the uploads and the first level
    for (auto _ : state) s.engine->Frame(1.0f / 60.0f);
    // The frame's budget in the kicker's view: at most 10,000 triangles and 40 draws.
    const auto& f = s.renderer->LastFrameStats();
    state.counters["meshes"] = f.meshes;
    state.counters["drawCalls"] = f.drawCalls;
    state.counters["triangles"] = f.triangles;
    state.counters["shadowDraws"] = f.shadowDrawCalls;
    state.counters["shadowTris"] = f.shadowTriangles;
    state.counters["stateChanges"] = f.stateChanges;
    // Software GL's shadows: a patch each under the figures, the keeper and the ball, no map.
    state.counters["blobShadows"] = f.blobShadows;
    s.Close();
}
BENCHMARK(BM_StadiumFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The main menu and its shop as the game shows them (goal: the shop's frame at most 1.1 times
// the menu's, at most 10 draws a panel). Counters: the UI's draws, quads and buffer uploads,
// the pictures copied into its atlas that frame and the atlas's pages.
void MenuFrame(benchmark::State& state, bool shop) {
    bench::Session s;
    if (!s.Open(true)) {
        state.SkipWithError("no OpenGL 3.3 window");
        return;
    }
    s.engine->LoadSceneNow(0);
    s.engine->RunFrames(30, 1.0f / 60.0f);
    if (GameObject* daily = GameObject::Find("DailyQuests")) daily->SetActive(false);  // a fresh profile's gift
    if (shop)
        if (game::MenuController* menu = game::MenuController::instance.Get()) menu->OpenShop_Invoke();
    s.engine->RunFrames(60, 1.0f / 60.0f);  // the panel's glide in, its pictures painted
    for (auto _ : state) s.engine->Frame(1.0f / 60.0f);
    s.engine->Frame(1.0f / 60.0f);
    const auto& f = s.renderer->LastFrameStats();
    state.counters["uiDraws"] = f.uiDrawCalls;
    state.counters["uiQuads"] = f.uiQuads;
    state.counters["uiUploads"] = f.uiUploads;
    state.counters["atlasCopies"] = f.uiAtlasCopies;
    state.counters["atlasPages"] = f.uiAtlasPages;
    s.Close();
}
void BM_MenuFrame(benchmark::State& state) { MenuFrame(state, false); }
void BM_ShopFrame(benchmark::State& state) { MenuFrame(state, true); }
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ShopFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsoleLevel(LogLevel::Warning);
    if (!Window::DisplayAvailable()) {
        std::printf("bench_window: no display; run it under xvfb-run to measure (skipped)\n");
        return 0;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-bench-window-XXXXXX").string();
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
