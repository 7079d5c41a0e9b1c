// What the slicer and the renderers cost: bounds of cut shapes, one cut, a blade's check.
#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"
#include "engine/fx/blade.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/fx/sliceable.hpp"

using namespace engine;

namespace {

MeshRenderer& Look(Scene& scene, MeshShape shape, Transform* parent = nullptr) {
    GameObject& o = scene.Create("look", parent);
    auto& r = o.AddComponent<MeshRenderer>();
    r.shape = shape;
    r.size = Vector3(1, 0.2f, 1);
    o.transform().set_eulerAngles(Vector3(10, 30, 0));
    return r;
}

// A sphere cut twice, its bounds asked for again and again (the hull is kept).
void BM_BoundsOfCutSphere(benchmark::State& state) {
    Engine engine;
    MeshRenderer& r = Look(engine.scene(), MeshShape::Sphere);
    r.clipPlanes = {Plane(Vector3(1, 0, 0), Vector3(0.1f, 0, 0)),
                    Plane(Vector3(0, 0, 1), Vector3(0))};
    for (auto _ : state) benchmark::DoNotOptimize(r.bounds());
}
BENCHMARK(BM_BoundsOfCutSphere);

// The same with the hull rebuilt each time (a clip plane changed).
void BM_CutSphereHullRebuilt(benchmark::State& state) {
    Engine engine;
    MeshRenderer& r = Look(engine.scene(), MeshShape::Sphere);
    r.clipPlanes = {Plane(Vector3(1, 0, 0), Vector3(0.1f, 0, 0)),
                    Plane(Vector3(0, 0, 1), Vector3(0))};
    float shift = 0;
    for (auto _ : state) {
        shift = shift > 0.2f ? 0 : shift + 0.01f;
        r.clipPlanes[0].distance = -shift;
        benchmark::DoNotOptimize(r.bounds());
    }
}
BENCHMARK(BM_CutSphereHullRebuilt);

// One cut of a pizza (a cylinder with a topping child) into two pieces, copies included.
void BM_SliceOnePizza(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.scene();
    GameObject& holder = scene.Create("holder");
    for (auto _ : state) {
        state.PauseTiming();
        MeshRenderer& base = Look(scene, MeshShape::Cylinder, &holder.transform());
        Look(scene, MeshShape::Cylinder, &base.transform());
        auto& s = base.gameObject().AddComponent<Sliceable>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            s.Slice(Plane(Vector3(1, 0, 0.3f), base.transform().position()), 0));
        state.PauseTiming();
        engine.Frame();  // the original goes
        for (Transform* t : holder.transform().children()) scene.Destroy(t->gameObject());
        engine.Frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SliceOnePizza);

// A blade's contact check over a board of N cut pieces it does not touch.
void BM_BladeCheck(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.scene();
    GameObject& board = scene.Create("board");
    for (int i = 0; i < state.range(0); ++i) {
        MeshRenderer& r = Look(scene, MeshShape::Sphere, &board.transform());
        r.transform().set_position(
            Vector3(static_cast<float>(i % 10), 0, static_cast<float>(i / 10)));
        r.clipPlanes = {Plane(Vector3(1, 0, 0), Vector3(0))};
        r.gameObject().AddComponent<Sliceable>();
    }
    GameObject& k = scene.Create("knife");
    auto& blade = k.AddComponent<Blade>();
    blade.area = &board;
    k.transform().set_position(Vector3(0, 5, 0));
    for (auto _ : state) blade.Check();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BladeCheck)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
