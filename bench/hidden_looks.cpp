// The cost of one frame's steps with many behaviours on objects that are switched off: the
// looks of items a blank does not show, panels that are hidden, the segments of a path line
// not in use. A whole cafe holds about 1,800 such behaviours beside a few dozen that run. The
// argument is the number of switched-off behaviours; 40 behaviours with all three steps run
// in every frame. The frame's cost should not grow with the argument.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.hpp"
#include "engine/core/engine.hpp"

using namespace engine;
using bench::Look;
using bench::Stepper;

namespace {

void HiddenLooks(benchmark::State& state) {
    Engine engine;
    engine.SetFixedFrameTime(1.0f / 60.0f);
    Scene& scene = engine.scene();
    for (int i = 0; i < 40; ++i) scene.Create("Runner").AddComponent<Stepper>();
    std::vector<GameObject*> looks;
    const auto hidden = static_cast<int>(state.range(0));
    looks.reserve(static_cast<std::size_t>(hidden));
    for (int i = 0; i < hidden; ++i) {
        GameObject& o = scene.Create("Look");
        o.AddComponent<Look>();
        looks.push_back(&o);
    }
    // Woken while on and switched off before their first frame, as the look a new item does
    // not show: they never run a step, so nothing tells that they have none.
    for (GameObject* o : looks) o->SetActive(false);
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.counters["hidden"] = static_cast<double>(hidden);
}
BENCHMARK(HiddenLooks)->Arg(0)->Arg(2000)->Arg(8000);

}  // namespace

BENCHMARK_MAIN();
