// The cafe's south walls turn see-through while the player stands behind them as the camera
// sees it, and turn solid again once the player walks on; walls beside or beyond the player
// stay as they are. Played on the cafe scene itself, with its own camera and walls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "game/core/cam_controller.hpp"

using namespace engine;
using namespace cafe;

namespace {

class CafeWalls : public ::testing::Test {
  protected:
    CafeWalls() : files(SceneFiles::DefaultContentDir()) {
        Log::SetEcho(false);
        Prefs::Use(&store);
        Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
        files.LoadFile(engine.NewScene("cafe"), files.contentDir() / "scenes" / "cafe.json");
        engine.Frame();
    }
    ~CafeWalls() override { Prefs::Use(nullptr); }

    Scene& scene() { return engine.scene(); }
    Animator* Wall(const std::string& id) {
        GameObject* wall = scene().FindByFileId(id);
        return wall ? wall->GetComponent<Animator>() : nullptr;
    }
    // Puts the player there and lets the camera settle behind it.
    void StandAt(Vector3 at) {
        GameObject* player = scene().FindByFileId("player");
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->GetComponent<NavAgent>()->Warp(at));
        engine.RunSeconds(2);
    }
    bool SeeThrough(Animator& wall) const {
        return wall.GetBool("ToTrans") && wall.currentState() == "SeeThrough";
    }
    bool Solid(Animator& wall) const {
        return !wall.GetBool("ToTrans") && wall.currentState() == "Solid";
    }

    Engine engine;
    SceneFiles files;
    MemoryStore store;
};

TEST_F(CafeWalls, SouthWallsAreSeeThroughSceneryWithACollider) {
    for (const char* id : {"wallSouthW", "wallSouthE"}) {
        SCOPED_TRACE(id);
        GameObject& wall = *scene().FindByFileId(id);
        EXPECT_EQ(wall.layer(), CamFadeTrigger::kFadeLayer);
        const Collider* collider = wall.GetComponent<Collider>();
        ASSERT_NE(collider, nullptr) << "the camera's fade trigger meets colliders";
        EXPECT_FALSE(collider->isTrigger());
        ASSERT_NE(Wall(id), nullptr) << "the fade trigger sets \"ToTrans\" on its animator";
        EXPECT_TRUE(Solid(*Wall(id)));
    }
}

struct StandCase {
    const char* name;
    Vector3 at;
    std::vector<const char*> faded;  // the walls see-through there
};

void PrintTo(const StandCase& c, std::ostream* os) { *os << c.name; }

class CafeWallsWhereThePlayerStands : public CafeWalls,
                                      public ::testing::WithParamInterface<StandCase> {};

TEST_P(CafeWallsWhereThePlayerStands, FadeOnlyTheWallBetweenCameraAndPlayerAndComeBack) {
    const StandCase& c = GetParam();
    StandAt(c.at);
    for (const char* id : {"wallSouthW", "wallSouthE"}) {
        SCOPED_TRACE(id);
        Animator* wall = Wall(id);
        ASSERT_NE(wall, nullptr);
        bool faded = false;
        for (const char* f : c.faded) faded = faded || std::string(f) == id;
        EXPECT_TRUE(faded ? SeeThrough(*wall) : Solid(*wall));
    }

    // Back in the kitchen, nothing stands between the camera and the player.
    StandAt({-3.5f, 0, 7.5f});
    for (const char* id : {"wallSouthW", "wallSouthE"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Solid(*Wall(id))) << "solid again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cafe, CafeWallsWhereThePlayerStands,
    ::testing::Values(
        StandCase{"JustInsideTheWestPartOfTheSouthWall", {-7, 0, -5.5f}, {"wallSouthW"}},
        StandCase{"JustInsideTheEastPartOfTheSouthWall", {6, 0, -5.5f}, {"wallSouthE"}},
        StandCase{"InTheMiddleOfTheDiningRoom", {-7, 0, -2}, {}},
        StandCase{"OnTheStreetWithTheWallBeyond", {-7, 0, -7.5f}, {}},
        StandCase{"InTheDoorway", {-0.5f, 0, -6.15f}, {}}),
    [](const ::testing::TestParamInfo<StandCase>& info) { return std::string(info.param.name); });

}  // namespace
