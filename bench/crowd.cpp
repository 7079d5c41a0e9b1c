// The cost of a crowd: customers standing in their lines (arrived, an idle clip playing on a
// two-layer character model) and passers-by walking to random places over a hall with
// counters, each passer-by's model running while it walks. The arguments are how many stand
// and how many walk; `per_agent` is the frame's cost divided by everyone, so that a crowd of a
// thousand can be set against one of twenty.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/nav/navsystem.hpp"

using namespace engine;

namespace {

constexpr float kHalf = 40;  // an 80 x 80 m hall

AnimatorState Clip(const char* name, float length, int layer = 0) {
    AnimatorState s;
    s.name = name;
    s.length = length;
    s.loop = true;
    s.layer = layer;
    return s;
}

// A character model as the cafe's: idle and run on "isRunning", a carrying layer over them.
void AddModel(GameObject& o) {
    auto& a = o.AddComponent<Animator>();
    a.layerCount = 2;
    a.states = {Clip("Idle", 2), Clip("Run", 0.8f), Clip("Hold", 1, 1)};
    a.transitions = {{"Idle", "Run", "isRunning", true, "", 0.1f},
                     {"Run", "Idle", "isRunning", false, "", 0.1f}};
    a.defaultState = "Idle";
}

// Tells the model whether its agent walks, as the characters' animation managers do.
struct Legs : Behaviour {
    Ref<NavAgent> agent;
    Ref<Animator> model;
    void Update() override { model->SetBool("isRunning", agent->velocity() != Vector3(0)); }
};

// Picks a new random place whenever its agent has arrived.
struct Passerby : Behaviour {
    Ref<NavAgent> agent;
    void Update() override {
        if (agent->pathPending() || agent->velocity() != Vector3(0)) return;
        Random& r = Random::Get();
        agent->SetDestination({r.Float(-kHalf, kHalf), 0, r.Float(-kHalf, kHalf)});
    }
};

std::unique_ptr<Engine> MakeHall(int standing, int walking) {
    auto engine = std::make_unique<Engine>();
    engine->SetFixedFrameTime(1.0f / 60.0f);
    engine->random().Seed(11);
    Scene& scene = engine->scene();
    GameObject& floor = scene.Create("Floor");
    NavFloor& f = floor.AddComponent<NavFloor>();
    f.center = {0, -0.05f, 0};
    f.size = {2 * kHalf, 0.1f, 2 * kHalf};
    Random& r = engine->random();
    for (int i = 0; i < 30; ++i) {
        GameObject& counter = scene.Create("Counter");
        counter.transform().set_position(
            {r.Float(-kHalf + 4, kHalf - 4), 0.5f, r.Float(-kHalf + 4, kHalf - 4)});
        NavStatic& s = counter.AddComponent<NavStatic>();
        s.size = {r.Float(1, 4), 1, 0.8f};
    }
    auto person = [&](Vector3 at) -> GameObject& {
        GameObject& o = scene.Create("Person");
        o.transform().set_position(at);
        NavAgent& a = o.AddComponent<NavAgent>();
        a.radius = 0.3f;
        AddModel(o);
        Legs& legs = o.AddComponent<Legs>();
        legs.agent = &a;
        legs.model = o.GetComponent<Animator>();
        return o;
    };
    // Lines of twenty-five, half a metre apart, along the south wall.
    for (int i = 0; i < standing; ++i) {
        const int line = i / 25, place = i % 25;
        person({-kHalf + 2 + static_cast<float>(line) * 1.5f, 0,
                -kHalf + 1 + static_cast<float>(place) * 0.5f});
    }
    for (int i = 0; i < walking; ++i) {
        GameObject& o = person({r.Float(-kHalf + 1, kHalf - 1), 0, r.Float(-kHalf + 1, kHalf - 1)});
        o.AddComponent<Passerby>().agent = o.GetComponent<NavAgent>();
    }
    // Until every passer-by walks (a crowd that asks at once is planned over some frames).
    engine->RunSeconds(5);
    return engine;
}

void BM_CrowdFrame(benchmark::State& state) {
    const int standing = static_cast<int>(state.range(0));
    const int walking = static_cast<int>(state.range(1));
    std::unique_ptr<Engine> engine = MakeHall(standing, walking);
    for (auto _ : state) engine->Frame();
    int moving = 0;
    for (NavAgent* a : engine->scene().FindObjectsOfType<NavAgent>())
        moving += a->velocity() != Vector3(0) ? 1 : 0;
    state.counters["walking"] = moving;
    state.counters["per_agent"] = benchmark::Counter(
        static_cast<double>(standing + walking),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdFrame)
    ->ArgNames({"standing", "walking"})
    ->Args({10, 10})
    ->Args({100, 100})
    ->Args({500, 500})
    ->Args({1000, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
