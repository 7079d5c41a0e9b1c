// The broadphase grid: a query finds exactly the filed boxes that overlap it, through moves,
// removals, reused ids and boxes too large or too far for the cells.
#include "engine/physics/spatial_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace engine;

namespace {

class GridAgainstBruteForce : public ::testing::Test {
  protected:
    Aabb RandomBox(float spread, float maxSize) {
        std::uniform_real_distribution<float> pos(-spread, spread), size(0.01f, maxSize);
        const Vector3 c(pos(rng), pos(rng) * 0.2f, pos(rng));
        const Vector3 h(size(rng), size(rng), size(rng));
        return {c - h, c + h};
    }
    void Put(int id, const Aabb& box) {
        grid.Update(id, box);
        boxes[id] = box;
    }
    void Drop(int id) {
        grid.Remove(id);
        boxes.erase(id);
    }
    void ExpectSameAsBruteForce(int queries) {
        for (int q = 0; q < queries; ++q) {
            const Aabb probe = RandomBox(30, q % 10 == 0 ? 25.0f : 3.0f);
            std::set<int> expected, got;
            for (auto& [id, box] : boxes)
                if (box.Overlaps(probe)) expected.insert(id);
            std::vector<int> order;
            grid.Query(probe, [&](int id) { order.push_back(id); });
            got.insert(order.begin(), order.end());
            ASSERT_EQ(order.size(), got.size()) << "a box was reported twice";
            ASSERT_EQ(expected, got) << "query " << q;
        }
    }
    std::mt19937 rng{7};
    SpatialGrid grid{2.0f, 64};
    std::map<int, Aabb> boxes;
};

}  // namespace

TEST_F(GridAgainstBruteForce, QueriesFindExactlyTheOverlappingBoxes) {
    for (int id = 0; id < 400; ++id) Put(id, RandomBox(30, id % 50 == 0 ? 40.0f : 1.5f));
    EXPECT_GT(grid.oversizedCount(), 0) << "some boxes are too big for the cells";
    ExpectSameAsBruteForce(300);

    // Small moves (mostly the same cells) and long ones.
    std::uniform_real_distribution<float> nudge(-0.3f, 0.3f);
    for (int id = 0; id < 400; id += 3) {
        Aabb b = boxes[id];
        const Vector3 d =
            id % 2 ? Vector3(nudge(rng), 0, nudge(rng)) : Vector3(nudge(rng) * 40, 0, 0);
        Put(id, {b.min + d, b.max + d});
    }
    ExpectSameAsBruteForce(300);

    // Removals, then the freed ids filed again somewhere else.
    for (int id = 1; id < 400; id += 4) Drop(id);
    EXPECT_EQ(static_cast<int>(boxes.size()), grid.count());
    ExpectSameAsBruteForce(200);
    for (int id = 1; id < 400; id += 8) Put(id, RandomBox(30, 1.0f));
    ExpectSameAsBruteForce(200);

    // A big box shrinking into the cells, a small one growing out of them.
    Put(0, RandomBox(5, 0.5f));
    Put(2, RandomBox(5, 60.0f));
    ExpectSameAsBruteForce(200);
}

TEST_F(GridAgainstBruteForce, BoxesFarAwayOrNotANumberAreHandled) {
    Put(0, {{1e9f, 0, 0}, {1e9f + 1, 1, 1}});
    Put(1, {{0, 0, 0}, {1, 1, 1}});
    const float nan = std::nanf("");
    grid.Update(2, {{nan, 0, 0}, {nan, 1, 1}});
    std::vector<int> near, far;
    grid.Query({{-1, -1, -1}, {2, 2, 2}}, [&](int id) { near.push_back(id); });
    grid.Query({{1e9f - 5, -1, -1}, {1e9f + 5, 2, 2}}, [&](int id) { far.push_back(id); });
    EXPECT_EQ(std::vector<int>{1}, near);
    EXPECT_EQ(std::vector<int>{0}, far);
    grid.Remove(2);
    EXPECT_EQ(2, grid.count());
}

// A zone asks about the same box every step through a cell cache: it must see what a plain
// query sees, in the same order, while boxes move into cells that did not exist before, are
// removed, and the cell table is rebuilt after a long trail of emptied cells.
TEST_F(GridAgainstBruteForce, CachedQueriesMatchPlainQueriesAsTheGridChanges) {
    std::vector<Aabb> zones;
    for (int z = 0; z < 12; ++z) zones.push_back(RandomBox(20, z % 4 == 0 ? 9.0f : 3.0f));
    std::vector<SpatialGrid::CellCache> caches(zones.size());
    auto expectSame = [&](const char* when) {
        for (std::size_t z = 0; z < zones.size(); ++z) {
            std::vector<int> plain, cached;
            grid.Query(zones[z], [&](int id) { plain.push_back(id); });
            grid.Query(zones[z], caches[z], [&](int id) { cached.push_back(id); });
            ASSERT_EQ(plain, cached) << when << ", zone " << z;
        }
    };
    for (int id = 0; id < 60; ++id) Put(id, RandomBox(10, 1.0f));
    expectSame("first look");
    expectSame("second look");
    // Boxes walking out to where no cell was made yet, some of them through the zones.
    for (int id = 60; id < 120; ++id) Put(id, RandomBox(25, 1.5f));
    expectSame("after new cells");
    for (int id = 0; id < 60; id += 2) Drop(id);
    expectSame("after removals");
    // A trail long enough that the emptied cells are dropped and the table rebuilt.
    Aabb walker{{-1000, 0, 0}, {-999.5f, 0.5f, 0.5f}};
    for (int step = 0; step < 9000; ++step) {
        walker = {walker.min + Vector3(0.25f, 0, 0), walker.max + Vector3(0.25f, 0, 0)};
        Put(500, walker);
    }
    for (int id = 1; id < 60; id += 2) Put(id, RandomBox(20, 1.0f));
    expectSame("after the table was rebuilt");
    ExpectSameAsBruteForce(50);

    // A cache filled from one grid is not taken for another's.
    SpatialGrid other{2.0f, 64};
    other.Insert(0, zones[0]);
    std::vector<int> seen;
    other.Query(zones[0], caches[0], [&](int id) { seen.push_back(id); });
    EXPECT_EQ(std::vector<int>{0}, seen);
}
