// The cost of one frame of a busy cafe: objects with a per-frame step, and colliders of which
// a tenth are trigger zones, a fifth walk about on kinematic bodies, a tenth are items resting
// in piles on dynamic bodies and the rest are static shelves and walls. The argument is the
// number of colliders (500 is the cafe's size; the others show how the cost grows); there are
// twice as many objects with a per-frame step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench/bench_support.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

using namespace engine;
using bench::Spread;

namespace {

struct Ticker : Behaviour {
    int frames = 0;
    void Update() override { ++frames; }
};

// Walks its kinematic body round a circle, as a customer or worker moves.
struct Wanderer : Behaviour {
    Rigidbody* body = nullptr;
    Vector3 centre{0, 0, 0};
    float radius = 2, speed = 1, phase = 0;
    void Update() override {
        phase += speed * Time::deltaTime();
        body->MovePosition(centre + Vector3(std::cos(phase) * radius, 0, std::sin(phase) * radius));
    }
};

void BuildCafe(Scene& scene, int colliders) {
    const float size =
        10 * std::sqrt(static_cast<float>(colliders) / 50.0f);  // same density at every scale
    auto place = [&](int i, int salt) { return (Spread(i, salt) - 0.5f) * size; };
    GameObject& floor = scene.Create("Floor");
    floor.transform().set_position({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().set_size({size + 4, 1, size + 4});
    const int zones = colliders / 10, walkers = colliders / 5, items = colliders / 10;
    const int shelves = colliders - 1 - zones - walkers - items;
    for (int i = 0; i < zones; ++i) {
        GameObject& o = scene.Create("Zone");
        o.transform().set_position({place(i, 1), 1, place(i, 2)});
        auto& c = o.AddComponent<BoxCollider>();
        c.set_size({2, 2, 2});
        c.set_isTrigger(true);
        o.AddComponent<Ticker>();
    }
    for (int i = 0; i < walkers; ++i) {
        const Vector3 centre(place(i, 3), 1, place(i, 4));
        Rigidbody& body = bench::AddWalkerBody(scene, centre + Vector3(2, 0, 0));
        auto& w = body.gameObject().AddComponent<Wanderer>();
        w.body = &body;
        w.centre = centre;
        w.speed = 0.5f + Spread(i, 5);
    }
    for (int i = 0; i < shelves; ++i) {
        GameObject& o = scene.Create("Shelf");
        o.transform().set_position({place(i, 6), 0.5f, place(i, 7)});
        o.AddComponent<BoxCollider>().set_size({1, 1, 0.5f});
        o.AddComponent<Ticker>();
    }
    // Piles of five items, each on a table of its own.
    for (int i = 0; i < items; ++i) {
        const int pile = i / 5;
        GameObject& o = scene.Create("Item");
        o.transform().set_position(
            {place(pile, 8), 0.2f + 0.45f * static_cast<float>(i % 5), place(pile, 9)});
        o.AddComponent<BoxCollider>().set_size({0.4f, 0.4f, 0.4f});
        auto& body = o.AddComponent<Rigidbody>();
        body.constraints = RigidbodyConstraints::FreezePositionX |
                           RigidbodyConstraints::FreezePositionZ |
                           RigidbodyConstraints::FreezeRotation;
        body.drag = 1;
        o.AddComponent<Ticker>();
    }
    // Every object but the floor has a per-frame step: 2 x colliders of them in all.
    for (int i = 0; i < colliders + 1; ++i) scene.Create("Prop").AddComponent<Ticker>();
}

void RunCafe(benchmark::State& state, float frameTime) {
    Engine engine;
    engine.SetFixedFrameTime(frameTime);
    BuildCafe(engine.scene(), static_cast<int>(state.range(0)));
    engine.RunSeconds(3);  // the piles settle and fall asleep
    const auto steps = engine.clock().fixedStepCount;
    for (auto _ : state) engine.Frame();
    const PhysicsSystem::Stats& s = engine.scene().System<PhysicsSystem>().stats();
    state.counters["steps/frame"] = static_cast<double>(engine.clock().fixedStepCount - steps) /
                                    static_cast<double>(state.iterations());
    state.counters["colliders"] = s.colliders;
    state.counters["awake bodies"] = s.simulatedBodies;
    state.counters["trigger pairs"] = s.triggerPairs;
    state.counters["shape tests"] = s.exactTests;
    state.counters["objects"] = engine.scene().objectCount();
}

// The same number of objects with a per-frame step and no colliders: what the frame costs
// without the physics.
void BM_FrameWithoutColliders(benchmark::State& state) {
    Engine engine;
    engine.SetFixedFrameTime(1.0f / 60.0f);
    for (int i = 0; i < 2 * state.range(0); ++i)
        engine.scene().Create("Prop").AddComponent<Ticker>();
    engine.RunSeconds(1);
    for (auto _ : state) engine.Frame();
    state.counters["objects"] = engine.scene().objectCount();
}

// 60 frames a second: most frames take one physics step, some none.
void BM_Frame(benchmark::State& state) { RunCafe(state, 1.0f / 60.0f); }
// Frames of exactly one physics step: the cost with physics in every frame.
void BM_FrameWithPhysicsStep(benchmark::State& state) { RunCafe(state, 0.02f); }

}  // namespace

BENCHMARK(BM_Frame)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithPhysicsStep)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithoutColliders)->Arg(500)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
