// Navigation cost: one frame of N agents walking to random destinations over a large floor
// with obstacles (also with each asking its distance left every frame, as the customers do);
// building the mesh; building again the tiles a switched static obstacle reaches; switching
// an obstacle on and off; the path line drawn to a player on the move.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/fx/sprite_renderer.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/nav/navobstacle.hpp"
#include "engine/nav/navsystem.hpp"
#include "engine/nav/navworld.hpp"
#include "game/customers/line_controller.hpp"

using namespace engine;

namespace {

constexpr float kHalf = 50;  // a 100 x 100 m floor

// Picks a new random destination whenever its agent has arrived.
struct Wanderer : Behaviour {
    Ref<NavAgent> agent;
    bool asksDistance = false;  // reads the distance left every frame
    float left = 0;
    void Update() override {
        if (asksDistance) left = agent->remainingDistance();
        if (agent->pathPending() || agent->velocity() != Vector3(0, 0, 0)) return;
        Random& r = Random::Get();
        agent->SetDestination({r.Float(-kHalf, kHalf), 0, r.Float(-kHalf, kHalf)});
    }
};

void AddObstacles(Scene& scene, Random& r, int count) {
    for (int i = 0; i < count; ++i) {
        GameObject& o = scene.Create("Obstacle");
        o.transform().set_position(
            {r.Float(-kHalf + 5, kHalf - 5), 0.5f, r.Float(-kHalf + 5, kHalf - 5)});
        o.transform().set_eulerAngles({0, r.Float(0, 90), 0});
        NavObstacle& ob = o.AddComponent<NavObstacle>();
        if (i % 4 == 3) {
            ob.shape = NavShapeKind::Cylinder;
            ob.radius = r.Float(0.5f, 1.5f);
            ob.height = 1;
        } else {
            ob.size = {r.Float(1, 6), 1, r.Float(0.5f, 3)};
        }
    }
}

std::unique_ptr<Engine> MakeCafe(int agents, bool asksDistance = false) {
    auto engine = std::make_unique<Engine>();
    engine->SetFixedFrameTime(1.0f / 60.0f);
    engine->random().Seed(7);
    Scene& scene = engine->scene();
    GameObject& floor = scene.Create("Floor");
    NavFloor& f = floor.AddComponent<NavFloor>();
    f.center = {0, -0.05f, 0};
    f.size = {2 * kHalf, 0.1f, 2 * kHalf};
    Random& r = engine->random();
    AddObstacles(scene, r, 40);
    for (int i = 0; i < agents; ++i) {
        GameObject& o = scene.Create("Agent");
        o.transform().set_position(
            {r.Float(-kHalf + 1, kHalf - 1), 0, r.Float(-kHalf + 1, kHalf - 1)});
        NavAgent& a = o.AddComponent<NavAgent>();
        a.speed = r.Float(2, 5.5f);
        Wanderer& w = o.AddComponent<Wanderer>();
        w.agent = &a;
        w.asksDistance = asksDistance;
    }
    // Until every agent walks (a crowd that asks at once is planned over some frames).
    engine->RunSeconds(5);
    return engine;
}

void BM_NavAgentsFrame(benchmark::State& state) {
    const int agents = static_cast<int>(state.range(0));
    std::unique_ptr<Engine> engine = MakeCafe(agents, state.range(1) != 0);
    for (auto _ : state) engine->Frame();
    int walking = 0;
    for (NavAgent* a : engine->scene().FindObjectsOfType<NavAgent>())
        walking += a->velocity() != Vector3(0, 0, 0) ? 1 : 0;
    state.counters["walking"] = walking;
    // Seconds of frame per agent.
    state.counters["per_agent"] = benchmark::Counter(
        static_cast<double>(agents),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NavAgentsFrame)
    ->ArgNames({"agents", "asking"})
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

NavBuildInput Hall(float half) {
    Random r(3);
    NavBuildInput input;
    input.floors.push_back(NavShape::Box({0, -0.05f, 0}, {2 * half, 0.1f, 2 * half}));
    for (int i = 0; i < 40; ++i)
        input.obstacles.push_back(NavShape::Box({r.Float(-half, half), 0.5f, r.Float(-half, half)},
                                                {r.Float(1, 4), 1, r.Float(0.5f, 2)},
                                                r.Float(0, 90)));
    return input;
}

void BM_NavBuild(benchmark::State& state) {
    const NavBuildInput input = Hall(static_cast<float>(state.range(0)) / 2);
    NavWorld world;
    for (auto _ : state) benchmark::DoNotOptimize(world.Build(input));
    state.counters["tiles"] = world.tileCount();
    state.counters["polys"] = world.polyCount();
}
BENCHMARK(BM_NavBuild)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

// The same build at a later start: its layers read from the cache folder instead of rasterized.
void BM_NavBuildCached(benchmark::State& state) {
    const NavBuildInput input = Hall(static_cast<float>(state.range(0)) / 2);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cafe-bench-nav-" + std::to_string(::getpid()));
    NavWorld world;
    world.KeepBuilds(NavBuildCache(folder, "Hall"));
    world.Build(input);  // keeps the layers
    for (auto _ : state) benchmark::DoNotOptimize(world.Build(input));
    if (!world.builtFromCache()) state.SkipWithError("the layers were not read from the cache");
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(NavBuildCache(folder, "Hall").path()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_NavBuildCached)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

// The hall built, with twenty obstacles carved at random places.
void BuildWithCarvedObstacles(NavWorld& world, const NavBuildInput& hall, float half) {
    world.Build(hall);
    Random r(5);
    for (int i = 0; i < 20; ++i)
        world.AddObstacle(
            NavShape::Box({r.Float(-half, half), 0.5f, r.Float(-half, half)}, {1.8f, 1, 1.8f}));
    world.Update();
}

// A counter put up and taken down again in a built hall with carved obstacles, as when a
// bought building shows its static obstacles: the tiles it reaches are built again.
void BM_NavRebuildTiles(benchmark::State& state) {
    const float half = static_cast<float>(state.range(0)) / 2;
    const NavBuildInput hall = Hall(half);
    NavBuildInput withCounter = hall;
    withCounter.obstacles.push_back(NavShape::Box({3, 0.5f, 2}, {3, 1, 0.8f}));
    NavWorld world;
    BuildWithCarvedObstacles(world, hall, half);
    int tiles = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.Rebuild(withCounter));
        tiles += world.rebuiltTiles();
        benchmark::DoNotOptimize(world.Rebuild(hall));
        tiles += world.rebuiltTiles();
    }
    state.counters["tiles"] = benchmark::Counter(tiles, benchmark::Counter::kAvgIterations);
    state.counters["of"] = world.tileCount();
}
BENCHMARK(BM_NavRebuildTiles)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

// The same switches built a slice at a time, as the frame steps do: each iteration is one
// frame's slice (one tile, its carved obstacles with it), the most a frame pays for a purchase.
void BM_NavRebuildSlice(benchmark::State& state) {
    const float half = static_cast<float>(state.range(0)) / 2;
    const NavBuildInput hall = Hall(half);
    NavBuildInput withCounter = hall;
    withCounter.obstacles.push_back(NavShape::Box({3, 0.5f, 2}, {3, 1, 0.8f}));
    NavWorld world;
    BuildWithCarvedObstacles(world, hall, half);
    bool on = false;
    for (auto _ : state) {
        if (world.waitingTiles() == 0) {
            state.PauseTiming();
            on = !on;
            world.BeginRebuild(on ? withCounter : hall);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(world.StepRebuild(1));
    }
}
BENCHMARK(BM_NavRebuildSlice)->Arg(40)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_NavObstacleSwitch(benchmark::State& state) {
    NavWorld world;
    world.Build({{NavShape::Box({0, -0.05f, 0}, {40, 0.1f, 40})}, {}});
    const NavShape building = NavShape::Box({3, 1, 2}, {4, 2, 3});
    for (auto _ : state) {
        NavWorld::ObstacleId id = world.AddObstacle(building);
        world.Update();
        world.RemoveObstacle(id);
        world.Update();
    }
}
BENCHMARK(BM_NavObstacleSwitch)->Unit(benchmark::kMillisecond);

// A physics step of the path line while the player walks: the line from beside a target in one
// corner of the floor to a player crossing it (a search of the mesh, its 40 carved obstacles
// brought up to date, the segments laid), as the way pointers draw it.
void BM_PathLineWalk(benchmark::State& state) {
    std::unique_ptr<Engine> engine = MakeCafe(0);
    Scene& scene = engine->scene();
    GameObject& line = scene.Create("PathLine");
    auto& controller = line.AddComponent<cafe::LineController>();
    for (int i = 0; i < 16; ++i) {
        GameObject& s = scene.Create("Segment", &line.transform());
        s.AddComponent<SpriteRenderer>();
        s.SetActive(false);
    }
    Transform& target = scene.Create("Target").transform();
    target.set_position({-kHalf + 3, 0, -kHalf + 3});
    Transform& player = scene.Create("Player").transform();
    controller.SetEnds(player, target);
    float x = -kHalf + 10;
    for (auto _ : state) {
        // Five centimetres a step (a player at 3 m/s drawn at 60 frames a second), to and fro.
        x += 0.05f;
        if (x > kHalf - 10) x = -kHalf + 10;
        player.set_position({x, 0, kHalf - 8});
        const auto steps = engine->clock().fixedStepCount;
        while (engine->clock().fixedStepCount == steps) engine->Frame();
    }
    state.counters["corners"] = static_cast<double>(controller.corners.size());
}
BENCHMARK(BM_PathLineWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
