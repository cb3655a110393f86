// Making every sound of the game at start: goal under 50 ms for the whole bank.
#include <benchmark/benchmark.h>

#include "scenes/SoundBank.h"

static void BM_BuildSoundBank(benchmark::State& state) {
    std::size_t samples = 0;
    for (auto _ : state) {
        scenes::SoundBank bank = scenes::BuildSoundBank();
        samples = 0;
        for (const auto& e : bank.All()) samples += e.clip->Samples().size();
        benchmark::DoNotOptimize(bank);
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["audio_seconds"] = static_cast<double>(samples) / scenes::SoundBank::kSampleRate;
}
BENCHMARK(BM_BuildSoundBank)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
