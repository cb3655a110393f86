// Cost of one profile save (JSON text, sealing, one SQLite transaction with a synced commit)
// for a profile of 40 balls, 4 stadiums and 8 obstacle skins, in a scratch data folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "game/profile/InventoryController.h"

namespace {

using game::InventoryController;

struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
        engine::DataFolder::Set(path);
    }
    ~ScratchFolder() {
        engine::Storage::CloseAll(false);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_InventorySave(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    ScratchFolder folder;
    std::vector<int> balls(40), stadiums(4), obstacles(8);
    for (int i = 0; i < 40; ++i) balls[i] = i * 150;
    for (int i = 0; i < 4; ++i) stadiums[i] = i * 1000;
    for (int i = 0; i < 8; ++i) obstacles[i] = i * 300;
    InventoryController::SetPrices(balls, stadiums, obstacles);
    InventoryController::Load();
    for (auto _ : state) {
        ++InventoryController::m_ObsCoins;  // every save carries a change, as in the game
        benchmark::DoNotOptimize(InventoryController::Save());
    }
    state.SetLabel("40 balls, 4 stadiums, 8 skins");
}
BENCHMARK(BM_InventorySave)->Unit(benchmark::kMicrosecond);

void BM_PlayerDataToJson(benchmark::State& state) {
    game::PlayerData data;
    InventoryController::PriceInit(std::vector<int>(40, 150), data.m_Balls);
    InventoryController::PriceInit(std::vector<int>(4, 1000), data.m_Stadiums);
    InventoryController::PriceInit(std::vector<int>(8, 300), data.m_Obstacles);
    for (auto _ : state) benchmark::DoNotOptimize(data.ToJson());
}
BENCHMARK(BM_PlayerDataToJson)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
