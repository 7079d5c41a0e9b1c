// The drawing's own work before the GL driver sees a frame of the whole cafe: the soft shadow
// of every shape (each caster finding the flat top under it) and the shadows out of the
// camera's sight left out; and the floor that is painted first. The argument is the number of
// shapes (2,300 is the whole cafe with both halls, the drive-thru and the staff at work; the
// others show how the cost grows).
// Built when the window front end is.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <glm/trigonometric.hpp>
#include <vector>

#include "render/camera_math.hpp"
#include "render/floor_plan.hpp"
#include "render/shadow_blobs.hpp"
#include "render/view_volume.hpp"

using namespace render;

namespace {

// A deterministic spread of numbers in [0, 1).
float Spread(int i, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 0x9E3779B9u ^
                      static_cast<std::uint32_t>(salt) * 0x85EBCA6Bu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return float(h % 100000u) / 100000.0f;
}

// Two halls' floors, then tables and counters in rows with items on them, as in the cafe: a
// quarter of the shapes are the furniture, the rest rest on it or walk about.
std::vector<ShapeItem> Cafe(int shapes) {
    const glm::vec4 solid(0.8f, 0.7f, 0.6f, 1.0f);
    std::vector<ShapeItem> list = {
        {Shape::Box, Trs({0, -0.1f, 0}, {1, 0, 0, 0}, {30, 0.2f, 30}), solid, false},
        {Shape::Box, Trs({32, -0.1f, 0}, {1, 0, 0, 0}, {30, 0.2f, 30}), solid, false}};
    const int furniture = shapes / 4;
    for (int i = 0; i < furniture; ++i) {
        const glm::vec3 at(-14 + 60 * Spread(i, 1), 0.45f, -14 + 28 * Spread(i, 2));
        list.push_back({Shape::Box, Trs(at, {1, 0, 0, 0}, {1.5f, 0.9f, 1}), solid, true});
    }
    for (int i = 0; int(list.size()) < shapes; ++i) {
        const ShapeItem& under = list[2 + std::size_t(i % furniture)];
        const glm::vec3 top(under.world[3]);
        const Shape kind = i % 3 == 0 ? Shape::Capsule : Shape::Cylinder;
        list.push_back(
            {kind,
             Trs(top + glm::vec3(0.3f * Spread(i, 3), 0.6f, 0), {1, 0, 0, 0}, glm::vec3(0.2f)),
             solid, true});
    }
    return list;
}

void BM_ShadowsOfTheWholeCafe(benchmark::State& state) {
    const std::vector<ShapeItem> shapes = Cafe(int(state.range(0)));
    Camera camera;
    camera.position = {0, 13, -9.1f};
    camera.rotation = glm::angleAxis(glm::radians(55.0f), glm::vec3(1, 0, 0));
    camera.fieldOfView = 40;
    const ViewVolume sight(ProjectionMatrix(camera, 1080.0f / 1920.0f) * ViewMatrix(camera));
    std::vector<ShadowBlob> blobs;
    std::size_t seen = 0;
    for (auto _ : state) {
        PlaceShadowBlobs(shapes, {0.3f, -1, 0.2f}, 0.35f, blobs);
        LeaveOutUnseenBlobs(sight, blobs);
        seen = blobs.size();
        benchmark::DoNotOptimize(blobs.data());
    }
    state.counters["shadows_seen"] = double(seen);
}
BENCHMARK(BM_ShadowsOfTheWholeCafe)->Arg(300)->Arg(2300)->Arg(6000)->Unit(benchmark::kMicrosecond);

// The floor painted first, worked out for every frame: the cafe's ground 15 cm under the two
// halls' floors, which it leaves unpainted but for a rim, with the shapes above as before. The
// counter is how many pieces paint the floor.
void BM_FloorOfTheWholeCafe(benchmark::State& state) {
    std::vector<ShapeItem> shapes = Cafe(int(state.range(0)));
    shapes.push_back(
        {Shape::Box, Trs({0, -0.2f, 0}, {1, 0, 0, 0}, {240, 0.1f, 240}), {0.6f, 0.6f, 0.6f, 1}});
    std::vector<Bounds> bounds;
    bounds.reserve(shapes.size());
    for (const ShapeItem& s : shapes) bounds.push_back(ShapeBounds(s));
    const std::vector<std::uint8_t> drawn(shapes.size(), 1);
    FloorPlan plan;
    for (auto _ : state) {
        PlanFloor(shapes, bounds, drawn, {0, 13, -9.1f}, plan);
        benchmark::DoNotOptimize(plan.pieces.data());
    }
    state.counters["floor_pieces"] = double(plan.pieces.size());
}
BENCHMARK(BM_FloorOfTheWholeCafe)->Arg(300)->Arg(2300)->Arg(6000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
