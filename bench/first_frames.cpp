// The frames that open a whole cafe: thousands of behaviours (the looks of meals and panels,
// colliders, the food on shelves) run their first frame, where each is found to have no
// steps of its own and is left out of them. The argument is the number of such behaviours;
// one with all three steps runs for every fifty of them. The first frame's cost should grow in
// step with the argument, not with its square.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.hpp"
#include "engine/core/engine.hpp"

using namespace engine;
using bench::Look;
using bench::Stepper;

namespace {

void FirstFrameOfManyLooks(benchmark::State& state) {
    const auto looks = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        engine->SetFixedFrameTime(1.0f / 60.0f);
        Scene& scene = engine->scene();
        for (int i = 0; i < looks; ++i) {
            scene.Create("Look").AddComponent<Look>();
            if (i % 50 == 0) scene.Create("Runner").AddComponent<Stepper>();
        }
        state.ResumeTiming();
        engine->Frame();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["looks"] = static_cast<double>(looks);
}
BENCHMARK(FirstFrameOfManyLooks)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
