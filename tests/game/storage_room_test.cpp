// The storage room: its main object opens sideways (by absolute X scale thresholds), the
// simplified scenery goes once it has, and the lock swings open over 26 frames and drops away.
#include "game/stations/storage_room.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/anim/skinned_shape.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/stations/unlock_building_manager.hpp"
#include "tests/game/shelf_scene.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Runs the storage room's opening on the shelf tests' scene, with an UnlockBuildingManager created
// before any room. A test makes a room from its template, lets a frame pass, calls UpgradeBuilding
// and then advances physics steps for the scale or frames for the lock. The start-up test instead
// stores a level first and never calls UpgradeBuilding, so the opening there comes from the saved
// value.
class StorageRooms : public cafe::shelftest::ShelfScene {
  protected:
    StorageRooms() { scene().Create("Manager").AddComponent<UnlockBuildingManager>(); }

    StorageRoom& MakeRoom() {
        scene().BeginBatch();
        GameObject& o = Instantiate(Template("StorageRoom"), Vector3{0, 0, 0}, Identity());
        auto& room = *o.GetComponent<StorageRoom>();
        // The id is set before the batch ends. It is also the saved key, so the start-up test
        // writes its level under "3".
        room.buildingId = 3;
        scene().EndBatch();
        return room;
    }
};

TEST_F(StorageRooms, RoomOpensSidewaysToAnAbsolutePeakAndSettlesOnItsOwnScale) {
    for (float start : {1.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "starting scale " << start);
        StorageRoom& room = MakeRoom();
        room.mainObject->transform().set_localScale(Vector3(start));
        engine.Frame();
        room.UpgradeBuilding();
        Transform& main = room.mainObject->transform();
        EXPECT_FLOAT_EQ(main.localScale().x, 0.0f);
        EXPECT_FLOAT_EQ(main.localScale().y, start) << "only X opens";
        std::vector<float> xs;
        // The limit of 200 steps turns an opening that never settles into a failed assertion
        // instead of an endless loop.
        while (!ApproxEqual(main.localScale(), Vector3(start)) && xs.size() < 200) {
            EXPECT_TRUE(room.fakeEnv->activeSelf()) << "the stand-in stays until the room is open";
            RunPhysicsSteps(1);
            xs.push_back(main.localScale().x);
        }
        ASSERT_LT(xs.size(), 200u);
        // The last sample is left out because it is the restored scale: with a start of 2 it would
        // be 2 and hide the real peak.
        const float peak = *std::max_element(xs.begin(), xs.end() - 1);
        EXPECT_GE(peak, 1.2f);
        // Fifteen steps of about 0.0808 first pass 1.2 at about 1.212, then four of about 0.0577
        // bring X to about 0.98, below 1.
        EXPECT_LT(peak, 1.2f + 0.14f) << "the peak is 1.2 whatever the starting scale";
        // 0.14 / sqrt(3) per step up to 1.2, then 0.1 / sqrt(3) down to 1.
        EXPECT_EQ(xs.size(), 15u + 4u) << "the last settling step also restores the scale";
        EXPECT_FALSE(room.fakeEnv->activeSelf());
        Destroy(room.gameObject());
        engine.Frame();
    }
}

TEST_F(StorageRooms, FlatOrFrozenRoomOpensAtOnceInsteadOfNeverEnding) {
    StorageRoom& room = MakeRoom();
    // At speed 0 X would gain nothing per step and stay at 0, so one physics step has to be enough
    // to finish.
    room.popUpSpeedModRoom = 0;
    engine.Frame();
    room.UpgradeBuilding();
    RunPhysicsSteps(1);
    EXPECT_EQ(room.mainObject->transform().localScale(), vec::one);
    EXPECT_FALSE(room.fakeEnv->activeSelf());
}

TEST_F(StorageRooms, LockSwingsOpenOverTwentySixFramesThenDropsAwayAndGoes) {
    StorageRoom& room = MakeRoom();
    engine.Frame();
    // Held from before the upgrade, since the lock leaves the room's hierarchy; the reference
    // turns false once the lock is destroyed, which the last check relies on.
    Ref<GameObject> lock = room.lockDoor;
    ASSERT_TRUE(lock);
    const Vector3 at = lock->transform().position();
    SkinnedShape& shape = *lock->GetComponent<SkinnedShape>();
    room.UpgradeBuilding();
    EXPECT_EQ(lock->transform().parent(), nullptr);
    EXPECT_TRUE(ApproxEqual(lock->transform().position(), at));
    EXPECT_FLOAT_EQ(shape.GetBlendShapeWeight(0), 0.0f);
    // The weight grows by 4 a frame, so frame 25 reaches 100 with the body still frozen, and the
    // 26th frame frees it.
    for (int frame = 1; frame < 26; ++frame) {
        engine.Frame();
        EXPECT_FLOAT_EQ(shape.GetBlendShapeWeight(0), 4.0f * static_cast<float>(frame));
    }
    EXPECT_FLOAT_EQ(shape.GetBlendShapeWeight(0), 100.0f);
    EXPECT_EQ(lock->GetComponent<Rigidbody>()->constraints, RigidbodyConstraints::FreezeAll);
    engine.Frame();
    EXPECT_EQ(lock->GetComponent<Rigidbody>()->constraints, RigidbodyConstraints::None);
    engine.RunSeconds(0.3);
    EXPECT_GT(lock->transform().position().y, at.y) << "pushed up";
    engine.RunSeconds(1.8);
    EXPECT_FALSE(lock);
}

TEST_F(StorageRooms, BoughtRoomOpensAgainAtStartUpWithItsSources) {
    // Must be stored before the room is made, so that the room finds level 1 when it starts.
    Prefs::SetInt("3", 1);
    StorageRoom& room = MakeRoom();
    engine.RunSeconds(3);
    EXPECT_EQ(room.buildingLevel, 1);
    EXPECT_TRUE(room.mainObject->activeSelf());
    EXPECT_FALSE(room.fakeEnv->activeSelf());
    EXPECT_FALSE(room.lockDoor);
    std::vector<IngredientBox*> sources = room.mainObject->GetComponentsInChildren<IngredientBox>();
    ASSERT_EQ(sources.size(), 3u);
    for (IngredientBox* s : sources) EXPECT_TRUE(s->infinite);
}

}  // namespace
