// What the desktop's steering takes from Detour as given, checked against the library the
// build links (the web build has no Detour of its own to read).
#include <gtest/gtest.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/nav/navworld.hpp"

using namespace engine;

namespace {

TEST(DetourTest, TheStraightPathStartsWhereTheWalkerStandsWhereverTheInsideTestSaysSo) {
    // A walker's straight path starts at its nearest point on its polygon's edges, or where it
    // stands when it is inside: walkers look with Detour's inside test first and ask for the
    // edges only when it says outside. That holds while Detour's nearest edge point says the
    // same: points inside, on and just beside every polygon's edges and corners.
    NavWorld world;
    NavBuildInput input;
    input.floors.push_back(NavShape::Box({0, -0.05f, 0}, {20, 0.1f, 20}));
    input.obstacles.push_back(NavShape::Box({2, 0.5f, -1}, {3, 1, 1.5f}, 30));
    input.obstacles.push_back(NavShape::Box({-4, 0.5f, 3}, {1, 1, 4}, 45));
    ASSERT_TRUE(world.Build(input));
    const dtNavMesh& mesh = *world.mesh();
    Random r(9);
    int inside = 0, outside = 0;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            const NavPolyRef ref = mesh.getPolyRefBase(tile) | static_cast<NavPolyRef>(i);
            float verts[DT_VERTS_PER_POLYGON * 3];
            const int n = poly.vertCount;
            for (int v = 0; v < n; ++v) dtVcopy(&verts[v * 3], &tile->verts[poly.verts[v] * 3]);
            std::vector<std::array<float, 3>> points;
            for (int v = 0; v < n; ++v) {
                const float* a = &verts[v * 3];
                const float* b = &verts[((v + 1) % n) * 3];
                for (const float f : {0.0f, 0.5f, 0.25f, r.Float(0, 1)})
                    for (const float nudge : {0.0f, 1e-6f, -1e-6f, 1e-3f, -1e-3f})
                        points.push_back({a[0] + (b[0] - a[0]) * f + nudge, a[1],
                                          a[2] + (b[2] - a[2]) * f - nudge});
            }
            for (const auto& p : points) {
                float closest[3];
                ASSERT_TRUE(dtStatusSucceed(
                    world.query()->closestPointOnPolyBoundary(ref, p.data(), closest)));
                if (!dtPointInPolygon(p.data(), verts, n)) {
                    ++outside;
                    continue;
                }
                ++inside;
                EXPECT_TRUE(std::equal(closest, closest + 3, p.begin()))
                    << p[0] << " " << p[1] << " " << p[2];
            }
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
}

}  // namespace
