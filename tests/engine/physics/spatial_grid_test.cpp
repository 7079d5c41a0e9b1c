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
