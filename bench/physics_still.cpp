// The physics step of a cafe where almost nothing moves: still colliders (shelves, counters,
// trigger zones, resting packs asleep on their bodies) and a few walkers on kinematic bodies
// passing through the zones. The first argument is the number of still colliders, the second
// the number of walkers; the step should cost what the walkers do, not what stands still.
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

// Walks its kinematic body round a circle, as a customer or worker moves.
struct Walker : Behaviour {
    Rigidbody* body = nullptr;
    Vector3 centre{0, 0, 0};
    float phase = 0;
    void FixedUpdate() override {
        phase += Time::deltaTime();
        body->MovePosition(centre + Vector3(std::cos(phase) * 3, 0, std::sin(phase) * 3));
    }
};

// Heard by the zones: a trigger zone of the cafe has a behaviour that listens.
struct Listener : Behaviour {
    int entered = 0;
    void OnTriggerEnter(Collider&) override { ++entered; }
};

void BuildHall(Scene& scene, int still, int walkers) {
    const float size = 10 * std::sqrt(static_cast<float>(still) / 50.0f);  // the same density
    auto place = [&](int i, int salt) { return (Spread(i, salt) - 0.5f) * size; };
    const int zones = still / 5, packs = still / 5;
    for (int i = 0; i < zones; ++i) {
        GameObject& o = scene.Create("Zone");
        o.transform().set_position({place(i, 1), 1, place(i, 2)});
        auto& c = o.AddComponent<BoxCollider>();
        c.set_size({2, 2, 2});
        c.set_isTrigger(true);
        o.AddComponent<Listener>();
    }
    // Packs resting on their tables: bodies asleep, each pack inside its table's zone.
    for (int i = 0; i < packs; ++i) {
        const int table = i % zones;
        GameObject& o = scene.Create("Pack");
        o.transform().set_position({place(table, 1), 0.5f, place(table, 2)});
        o.AddComponent<BoxCollider>().set_size({0.3f, 0.1f, 0.3f});
        auto& body = o.AddComponent<Rigidbody>();
        body.isKinematic = true;
    }
    // Shelves and walls, some under a parent (a station with its parts).
    Transform* station = nullptr;
    for (int i = zones + packs; i < still; ++i) {
        if (i % 4 == 0) {
            station = &scene.Create("Station").transform();
            station->set_position({place(i, 6), 0, place(i, 7)});
        }
        GameObject& o = scene.Create("Shelf", station);
        o.transform().set_localPosition({Spread(i, 8), 0.5f, Spread(i, 9)});
        o.AddComponent<BoxCollider>().set_size({1, 1, 0.5f});
    }
    for (int i = 0; i < walkers; ++i) {
        const Vector3 centre(place(i, 3), 1, place(i, 4));
        Rigidbody& body = bench::AddWalkerBody(scene, centre + Vector3(3, 0, 0));
        auto& w = body.gameObject().AddComponent<Walker>();
        w.body = &body;
        w.centre = centre;
    }
}

// Frames of exactly one physics step.
void BM_StepWithStillColliders(benchmark::State& state) {
    Engine engine;
    engine.SetFixedFrameTime(0.02f);
    BuildHall(engine.scene(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    engine.RunSeconds(1);
    for (auto _ : state) engine.Frame();
    const PhysicsSystem::Stats& s = engine.scene().System<PhysicsSystem>().stats();
    state.counters["colliders"] = s.colliders;
    state.counters["looked at"] = s.lookedAt;
    state.counters["trigger pairs"] = s.triggerPairs;
    state.counters["shape tests"] = s.exactTests;
}

}  // namespace

BENCHMARK(BM_StepWithStillColliders)
    ->Args({1000, 0})
    ->Args({1000, 5})
    ->Args({1000, 50})
    ->Args({4000, 5})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
