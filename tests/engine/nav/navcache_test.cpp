// The first build's layers kept in a cache folder: a build that reads them makes the same mesh
// as one that rasterizes, and a file that is damaged, cut short, of another scene or not ours
// is built over, never trusted.
#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMesh.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/nav/navworld.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A hall of two floors with a wall, a turned counter and a pillar: several tiles, one of them
// with two layers (the gallery over the west floor).
const NavShape kWest = NavShape::Box({-8, -0.05f, 0}, {16, 0.1f, 20});
const NavShape kEast = NavShape::Box({8, -0.05f, 0}, {16, 0.1f, 20});
const NavShape kGallery = NavShape::Box({-10, 3, 2}, {6, 0.1f, 6});
const NavShape kWall = NavShape::Box({-4, 1, -3}, {0.4f, 2, 9});
const NavShape kCounter = NavShape::Box({6, 0.5f, 4}, {3, 1, 0.8f}, 30);
const NavShape kPillar = NavShape::Cylinder({9, 1, -5}, 0.6f, 2);
const NavBuildInput kHall{{kWest, kEast, kGallery}, {kWall, kCounter, kPillar}};

// Why two meshes differ, or empty when every tile holds the same bytes at the same place.
std::string MeshBytesDiffer(NavWorld& a, NavWorld& b) {
    const dtNavMesh& ma = *a.mesh();
    const dtNavMesh& mb = *b.mesh();
    if (ma.getMaxTiles() != mb.getMaxTiles()) return "tile slots differ";
    for (int i = 0; i < ma.getMaxTiles(); ++i) {
        const dtMeshTile* ta = ma.getTile(i);
        const dtMeshTile* tb = mb.getTile(i);
        const bool ha = ta && ta->header, hb = tb && tb->header;
        if (ha != hb) return "tile " + std::to_string(i) + " is in one mesh only";
        if (!ha) continue;
        if (ma.getTileRef(ta) != mb.getTileRef(tb)) return "tile " + std::to_string(i) + " ref";
        if (ta->dataSize != tb->dataSize ||
            std::memcmp(ta->data, tb->data, static_cast<std::size_t>(ta->dataSize)) != 0)
            return "tile " + std::to_string(i) + " bytes";
    }
    return {};
}

std::vector<char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const std::vector<char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class NavCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::path(testing::TempDir()) /
                 ("navcache-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        ASSERT_TRUE(fresh.Build(kHall)) << fresh.error();
        ASSERT_FALSE(fresh.builtFromCache());
    }
    void TearDown() override { fs::remove_all(folder); }
    NavBuildCache Cache() const { return NavBuildCache(folder, "Cafe Hall"); }

    fs::path folder;
    NavWorld fresh;  // built without a cache
};

}  // namespace

TEST_F(NavCacheTest, ACachedLoadMakesTheMeshAFreshBuildMakes) {
    NavWorld first;
    first.KeepBuilds(Cache());
    ASSERT_TRUE(first.Build(kHall)) << first.error();
    EXPECT_FALSE(first.builtFromCache());
    ASSERT_TRUE(fs::exists(Cache().path()));
    EXPECT_EQ(MeshBytesDiffer(first, fresh), "");

    NavWorld second;
    second.KeepBuilds(Cache());
    ASSERT_TRUE(second.Build(kHall)) << second.error();
    EXPECT_TRUE(second.builtFromCache());
    EXPECT_EQ(MeshBytesDiffer(second, fresh), "");
    EXPECT_GT(second.tileCount(), 4);

    // The kept layers carve as the rasterized ones: the same obstacle, the same mesh.
    const NavShape box = NavShape::Box({2, 0.5f, 2}, {1.5f, 1, 1.5f}, 20);
    ASSERT_NE(second.AddObstacle(box), 0u);
    ASSERT_NE(fresh.AddObstacle(box), 0u);
    second.Update();
    fresh.Update();
    EXPECT_EQ(MeshBytesDiffer(second, fresh), "");
    // And a tile built again after a switch comes out the same too.
    NavBuildInput less = kHall;
    less.obstacles.pop_back();
    ASSERT_TRUE(second.Rebuild(less));
    ASSERT_TRUE(fresh.Rebuild(less));
    EXPECT_EQ(MeshBytesDiffer(second, fresh), "");
}

TEST_F(NavCacheTest, ADamagedOrForeignFileIsBuiltOver) {
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
    };
    const std::vector<Case> cases = {
        {"cut short", [](std::vector<char>& b) { b.resize(b.size() / 2); }},
        {"cut inside its header", [](std::vector<char>& b) { b.resize(12); }},
        {"empty", [](std::vector<char>& b) { b.clear(); }},
        {"a byte of a layer flipped", [](std::vector<char>& b) { b[b.size() - 100] ^= 0x10; }},
        {"a byte added", [](std::vector<char>& b) { b.push_back('x'); }},
        {"the key changed", [](std::vector<char>& b) { b[16] ^= 1; }},
        {"a wild payload size", [](std::vector<char>& b) { b[31] = 0x7f; }},
        {"not ours", [](std::vector<char>& b) { std::fill(b.begin(), b.begin() + 40, 'A'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        NavWorld keeper;
        keeper.KeepBuilds(Cache());
        ASSERT_TRUE(keeper.Build(kHall));
        std::vector<char> bytes = ReadAll(Cache().path());
        ASSERT_GT(bytes.size(), 200u);
        c.damage(bytes);
        WriteAll(Cache().path(), bytes);

        NavWorld world;
        world.KeepBuilds(Cache());
        ASSERT_TRUE(world.Build(kHall)) << world.error();
        EXPECT_FALSE(world.builtFromCache());
        EXPECT_EQ(MeshBytesDiffer(world, fresh), "");
        // Built over: the next start reads it again.
        NavWorld next;
        next.KeepBuilds(Cache());
        ASSERT_TRUE(next.Build(kHall));
        EXPECT_TRUE(next.builtFromCache());
        EXPECT_EQ(MeshBytesDiffer(next, fresh), "");
    }
}

TEST_F(NavCacheTest, AnotherSceneOrOtherSettingsAreBuiltAfresh) {
    NavWorld keeper;
    keeper.KeepBuilds(Cache());
    ASSERT_TRUE(keeper.Build(kHall));

    struct Case {
        const char* what;
        NavBuildInput input;
        NavBuildSettings settings;
    };
    NavBuildInput movedPillar = kHall;
    movedPillar.obstacles[2].center.x += 0.25f;
    NavBuildInput noGallery = kHall;
    noGallery.floors.pop_back();
    NavBuildSettings wider;
    wider.agentRadius = 0.5f;
    NavBuildSettings taller;
    taller.agentHeight = 1.5f;
    const std::vector<Case> cases = {
        {"an obstacle moved a quarter metre", movedPillar, {}},
        {"a floor taken away", noGallery, {}},
        {"a wider agent", kHall, wider},
        {"a lower clearance", kHall, taller},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavWorld world;
        world.KeepBuilds(Cache());
        ASSERT_TRUE(world.Build(c.input, c.settings)) << world.error();
        EXPECT_FALSE(world.builtFromCache());
        NavWorld plain;
        ASSERT_TRUE(plain.Build(c.input, c.settings));
        EXPECT_EQ(MeshBytesDiffer(world, plain), "");
        // Put back as the hall was (the file is now the other build's).
        ASSERT_TRUE(keeper.Build(kHall));
    }
}

TEST_F(NavCacheTest, AFolderThatCannotBeWrittenStillBuilds) {
    // A plain file where the folder should be.
    fs::create_directories(folder.parent_path());
    WriteAll(folder, {'n', 'o'});
    NavWorld world;
    world.KeepBuilds(Cache());
    ASSERT_TRUE(world.Build(kHall)) << world.error();
    EXPECT_FALSE(world.builtFromCache());
    EXPECT_EQ(MeshBytesDiffer(world, fresh), "");
    fs::remove(folder);
}

TEST_F(NavCacheTest, TilesASwitchBuildsAgainAreKeptForTheSameSwitchAtTheNextStart) {
    NavBuildInput more = kHall;
    more.obstacles.push_back(NavShape::Box({3, 0.5f, -4}, {2, 1, 1}));
    ASSERT_TRUE(fresh.Rebuild(more));
    auto tileFiles = [&] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".tiles") files.push_back(entry.path());
        return files;
    };

    NavWorld first;
    first.KeepBuilds(Cache());
    ASSERT_TRUE(first.Build(kHall));
    ASSERT_TRUE(first.Rebuild(more));
    const int tiles = first.rebuiltTiles();
    ASSERT_GT(tiles, 0);
    EXPECT_EQ(first.tilesReadFromCache(), 0);
    EXPECT_EQ(MeshBytesDiffer(first, fresh), "");
    ASSERT_EQ(tileFiles().size(), 1u);

    // The next start: the same first build, the same switch, its tiles a slice at a time.
    NavWorld second;
    second.KeepBuilds(Cache());
    ASSERT_TRUE(second.Build(kHall));
    ASSERT_TRUE(second.BeginRebuild(more));
    int read = 0;
    while (second.waitingTiles() > 0) {
        ASSERT_TRUE(second.StepRebuild(1));
        read += second.tilesReadFromCache();
    }
    EXPECT_EQ(read, tiles);
    EXPECT_EQ(MeshBytesDiffer(second, fresh), "");

    // A damaged file is rasterized over, and the mesh is the same.
    const fs::path file = tileFiles().front();
    std::vector<char> bytes = ReadAll(file);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x40);
    WriteAll(file, bytes);
    NavWorld third;
    third.KeepBuilds(Cache());
    ASSERT_TRUE(third.Build(kHall));
    ASSERT_TRUE(third.Rebuild(more));
    EXPECT_EQ(third.tilesReadFromCache(), 0);
    EXPECT_EQ(MeshBytesDiffer(third, fresh), "");

    // Each other switch keeps its own file; a scene keeps only the newest of them.
    for (int i = 0; i < NavBuildCache::kKeptTileSets + 2; ++i) {
        NavBuildInput other = kHall;
        other.obstacles.push_back(
            NavShape::Box({-12 + 0.3f * static_cast<float>(i), 0.5f, 6}, {1, 1, 1}));
        ASSERT_TRUE(third.Rebuild(other));
    }
    EXPECT_EQ(static_cast<int>(tileFiles().size()), NavBuildCache::kKeptTileSets);
}
