// Milliseconds to paint the stadium's people: a stand's crowd picture with its five poses, and
// one figure's kit picture (face, shirt and number). They are painted on first draw, so this is
// what a stadium's first frame pays for them; no window needed.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "scenes/art/ArtKit.h"

using namespace engine;
namespace art = scenes::art;

namespace {

void BM_PaintCrowd(benchmark::State& state) {
    for (auto _ : state) {
        ImageRef crowd = art::Crowd(512, 256);
        crowd->Realize();
        benchmark::DoNotOptimize(crowd->pixels.data());
    }
}
BENCHMARK(BM_PaintCrowd)->Unit(benchmark::kMillisecond);

void BM_PaintKit(benchmark::State& state) {
    int number = 1;
    for (auto _ : state) {
        ImageRef kit = art::Kit({0xC62828, 0xFAFAFA, 0xE0AC82, 0xC62828, 0x212121, 0x4E342E, 0xE0AC82, number++ % 99 + 1});
        kit->Realize();
        benchmark::DoNotOptimize(kit->pixels.data());
    }
}
BENCHMARK(BM_PaintKit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsoleLevel(LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
