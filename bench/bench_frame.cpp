// The frame loop's own cost: 1,000 objects, each with a per-frame component and a pending
// scheduled call, at a fixed 1/60 s frame. Also counts heap allocations per steady frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Core.h"

// The counting operator new below pairs with free(); GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

class Spinner : public Component {
public:
    float angle = 0;
    int pings = 0;
    void OnStart() override { InvokeRepeating("Ping", 0.5f, 0.5f); }
    void OnUpdate() override {
        angle += 90.0f * Time::DeltaTime();
        GetTransform().SetLocalEulerAngles({0, angle, 0});
    }
    void Ping() { ++pings; }
    const OperationTable& Operations() const override {
        static const OperationTable t = OperationTable::For<Spinner>().Add("Ping", &Spinner::Ping);
        return t;
    }
};

struct World {
    Engine engine;
    World() {
        Log::SetConsoleLevel(LogLevel::Warning);
        for (int i = 0; i < 1000; ++i) GameObject::Create("Spinner").AddComponent<Spinner>();
        engine.RunFrames(120, 1.0f / 60.0f);  // past every start and a few call rounds
    }
};

void BM_FrameWith1000Objects(benchmark::State& state) {
    World world;
    long long frames = 0;
    long long before = g_allocations.load();
    for (auto _ : state) {
        world.engine.Frame(1.0f / 60.0f);
        ++frames;
    }
    long long allocations = g_allocations.load() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["pending_calls"] = static_cast<double>(world.engine.PendingCallCount());
}
BENCHMARK(BM_FrameWith1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
