// The second hall and the drive-thru: the double door swinging away from whoever enters, the
// hall's purchase (the lock opening over 26 frames, then thrown off, the doorway opened, the
// notification raised once) and its quiet restore, and the drive-thru's purchases: the
// grow-and-settle on absolute scale values, "DriveThruValue" counting them, the first car sent
// by the first purchase only, and the quiet restore.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/skinned_shape.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/customers/car_client.hpp"
#include "game/customers/car_line.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/door.hpp"
#include "game/stations/drive_thru.hpp"
#include "game/stations/pasta_hall.hpp"
#include "halls_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::hallstest::Counter;
using cafe::hallstest::HallScene;

namespace {

// An angle in -180..180.
float Signed(float degrees) { return std::remainder(degrees, 360.0f); }

// ---- the door ------------------------------------------------------------------------------

class Doors : public HallScene {
  protected:
    // A character that the door's trigger sees: a kinematic body with a box.
    GameObject& Walker(Vector3 at) {
        // The body is kinematic, so it moves only when a test sets its position. Tests create it
        // far from the door, let a moment pass and then move it in, which makes the door see an
        // entry.
        GameObject& w = engine.scene().Create("Walker");
        w.AddComponent<Rigidbody>().isKinematic = true;
        w.AddComponent<BoxCollider>().set_size({0.5f, 1.8f, 0.5f});
        w.transform().set_position(at);
        return w;
    }
    // Euler angles may be reported as 0 to 360, where a leaf at -90 reads 270; Signed turns that
    // back into -90, so both swing directions can be compared with a tolerance.
    float Left() { return Signed(Find("leafL")->transform().localEulerAngles().y); }
    float Right() { return Signed(Find("leafR")->transform().localEulerAngles().y); }
};

TEST_F(Doors, LeavesSwingAwayFromTheSideTheCharacterComesFrom) {
    struct Case {
        const char* what;
        bool vertical;
        Vector3 from;  // where the character steps in
        float left;    // the left leaf's angle once open; the right leaf takes the opposite
    };
    // With the door at (0, 0, 10), each start lies 0.7 to one side of it. The vertical flag
    // selects the axis that counts: X for the first two rows, Z for the last two.
    const Case cases[] = {
        {"from the west, crossed along X", false, {-0.7f, 0, 10}, 90},
        {"from the east, crossed along X", false, {0.7f, 0, 10}, -90},
        {"from the south, crossed along Z", true, {0, 0, 9.3f}, -90},
        {"from the north, crossed along Z", true, {0, 0, 10.7f}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the next case would load a hall that is already bought.
        store.DeleteAll();
        Load();
        Get<PastaHall>("hall").UpgradeBuilding();
        // The lock needs 26 frames at 60 per second, about 0.43 s, and then 2 s of falling, so 2.5
        // s is just past its removal.
        Run(2.5);  // the lock has fallen through the doorway and is gone
        // Set after Load, which builds the door anew from the scene file with its own setting.
        Get<Door>("door").vertical = c.vertical;
        GameObject& w = Walker({-5, 0, 0});
        Run(0.1);
        w.transform().set_position(c.from);
        Run(0.7);
        EXPECT_NEAR(Left(), c.left, 0.5f);
        EXPECT_NEAR(Right(), -c.left, 0.5f);
        // Stepping out must bring both leaves back to 0, whichever way they had opened.
        w.transform().set_position({-5, 0, 0});
        Run(0.7);
        EXPECT_NEAR(Left(), 0, 0.5f);
        EXPECT_NEAR(Right(), 0, 0.5f);
    }
}

// The door keeps no count of who is inside: the latest entry decides the direction, and any exit
// closes the leaves, even with the other character still in the doorway.
TEST_F(Doors, TwoCharactersReAimTheLeavesAndTheFirstToLeaveClosesThem) {
    Load();
    Get<PastaHall>("hall").UpgradeBuilding();
    Run(2.5);  // the falling lock is a collider in the doorway too
    GameObject& a = Walker({-5, 0, 0});
    GameObject& b = Walker({5, 0, 0});
    Run(0.1);
    a.transform().set_position({-0.7f, 0, 10});
    Run(0.7);
    EXPECT_NEAR(Left(), 90, 0.5f);
    // Enters from the east, 0.5 further along Z than the first, so the two boxes do not overlap
    // and the first one stays where it is.
    b.transform().set_position({0.7f, 0, 10.5f});
    Run(0.7);
    EXPECT_NEAR(Left(), -90, 0.5f) << "the second one re-aims them";
    a.transform().set_position({-5, 0, 0});
    Run(0.7);
    EXPECT_NEAR(Left(), 0, 0.5f) << "the first one leaving closes them";
    EXPECT_NEAR(Right(), 0, 0.5f);
}

// The same step from the west opens the left leaf to 90 once the hall is bought. Here nothing is
// bought, so the leaf must not move at all, hence the tighter tolerance.
TEST_F(Doors, StayShutWhileTheHallIsForSale) {
    Load();
    GameObject& w = Walker({-5, 0, 0});
    Run(0.1);
    w.transform().set_position({-0.7f, 0, 10});
    Run(0.7);
    EXPECT_NEAR(Left(), 0, 0.01f);
    EXPECT_TRUE(Find("barrier")->activeSelf());
}

// ---- the second hall -----------------------------------------------------------------------

TEST_F(HallScene, BuyingTheHallOpensTheLockOverTwentySixFramesThenThrowsItOff) {
    Load();
    // Subscribed before the purchase, because the notification is raised inside UpgradeBuilding
    // and not in a later frame.
    Counter raised(PastaHall::doorTo2HallAction);
    auto& hall = Get<PastaHall>("hall");
    Ref<GameObject> lock = Find("lock");
    auto* shape = lock->GetComponent<SkinnedShape>();
    EXPECT_FALSE(Get<BoxCollider>("door").enabled());

    hall.UpgradeBuilding();
    EXPECT_EQ(raised.count, 1);
    EXPECT_TRUE(Find("hallPanel")->activeSelf());
    EXPECT_EQ(lock->transform().parent(), nullptr) << "detached at once";
    // The first sample is taken before any frame. With the 25 frames of the loop that makes 26
    // samples, 0, 4, 8 and so on up to 4 x 25 = 100.
    std::vector<float> weights{shape->GetBlendShapeWeight(0)};
    for (int frame = 1; frame < PastaHall::kLockFrames; ++frame) {
        EXPECT_TRUE(Find("barrier")->activeSelf()) << "frame " << frame;
        engine.Frame();
        weights.push_back(shape->GetBlendShapeWeight(0));
    }
    std::vector<float> expected;
    for (int i = 0; i < PastaHall::kLockFrames; ++i) expected.push_back(4.0f * i);
    EXPECT_EQ(weights, expected);
    EXPECT_TRUE(lock->GetComponent<Rigidbody>()->isKinematic) << "still held at weight 100";

    // The 26th frame after the purchase: the lock is released to fall, the barrier goes and the
    // door's collider comes on, all in the same frame.
    engine.Frame();
    EXPECT_FALSE(lock->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(Find("barrier")->activeSelf());
    EXPECT_TRUE(Get<BoxCollider>("door").enabled());
    // 1.9 s and then 0.2 s bracket the 2 s fall. The Ref tests false once its object has been
    // destroyed, so it can be asked after the removal.
    Run(1.9);
    EXPECT_TRUE(lock) << "it falls for 2 s";
    Run(0.2);
    EXPECT_FALSE(lock);
    EXPECT_EQ(raised.count, 1);
    EXPECT_EQ(store.GetInt(SavedKeys::Building(10)), 1);
}

TEST_F(HallScene, ABoughtHallIsRestoredQuietlyWithTheLockGoneWithinAFifthOfASecond) {
    Load();
    Get<PastaHall>("hall").UpgradeBuilding();
    // Long enough for the whole opening, about 2.43 s, to finish before the restart.
    Run(3);
    // Created after the purchase, so that raise is not counted and any raise during the restore
    // would be.
    Counter raised(PastaHall::doorTo2HallAction);

    Load();
    EXPECT_FALSE(Get<PastaHall>("hall").popUp);
    EXPECT_FALSE(Find("barrier")->activeSelf()) << "open from the first frame";
    EXPECT_TRUE(Get<BoxCollider>("door").enabled());
    EXPECT_TRUE(Find("hallPanel")->activeSelf());
    Ref<GameObject> lock = Find("lock");
    // The lock is still there after the first frame, already detached but with its shape
    // unchanged, and only the following 0.2 s remove it.
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->transform().parent(), nullptr);
    EXPECT_EQ(lock->GetComponent<SkinnedShape>()->GetBlendShapeWeight(0), 0) << "no animation";
    Run(0.2);
    EXPECT_FALSE(lock);
    EXPECT_EQ(raised.count, 0);
}

// ---- the drive-thru ------------------------------------------------------------------------

TEST_F(HallScene, TheFirstDriveThruGrowsOnAbsoluteScalesCountsOneAndSendsTheFirstCar) {
    Load();
    Counter raised(DriveThru::driveThruBoughtAction);
    auto& drive = Get<DriveThru>("drive");
    Transform& main = Find("driveMain")->transform();
    drive.UpgradeBuilding();
    EXPECT_EQ(raised.count, 1);
    EXPECT_FALSE(Find("blocker")->activeSelf());
    EXPECT_FALSE(store.HasKey(SavedKeys::DriveThruValue)) << "written when the pop-up ends";

    // The grow step is 0.14 x (2 / |(2, 1, 1)|), the settle step 0.1 x the same.
    const float n = 2.0f / std::sqrt(6.0f);
    float peak = 0;
    float lowest = 10;
    bool settling = false;
    // The pop-up is over when x is exactly 2 again, the scale from the scene file. That last value
    // is left out of the samples, or it would be taken for the peak.
    while (main.localScale().x != 2.0f) {
        engine.Frame();
        const float x = main.localScale().x;
        if (x == 2.0f) break;
        if (x > peak) peak = x;
        // The first drop below the peak marks the change from growing to settling; only from then
        // on is the lowest value tracked, so the small scales at the beginning do not count.
        if (x < peak) settling = true;
        if (settling && x < lowest) lowest = x;
        ASSERT_LT(engine.clock().time, 5.0) << "the pop-up never ends";
    }
    EXPECT_GE(peak, 1.2f);
    // The peak must lie between 1.2 and about 1.314. Growth relative to the starting scale would
    // reach 2.4 instead.
    EXPECT_LT(peak, 1.2f + 0.14f * n + 1e-4f) << "the peak is 1.2, not 1.2 x the scale";
    // The last step under 1 is put back to the starting scale in the same physics step.
    EXPECT_GT(lowest, 1.0f);
    // The last value seen while settling lies above 1 and at most about 1.082, one step before the
    // jump back to 2.
    EXPECT_LE(lowest, 1.0f + 0.1f * n + 1e-4f) << "it settles to 1, not to the scale";
    EXPECT_EQ(main.localScale().y, 1.0f);
    EXPECT_TRUE(Find("drivePanel")->activeSelf());
    EXPECT_EQ(store.GetInt(SavedKeys::DriveThruValue), 1);
    EXPECT_TRUE(Get<CarLine>("carLine").pizzaCar) << "the first car comes at once";
    EXPECT_EQ(store.GetInt(SavedKeys::CarClientPointed), 1);
    EXPECT_EQ(raised.count, 1);
}

TEST_F(HallScene, ASecondDriveThruPurchaseCountsTwoAndSendsNoCar) {
    // Stands for an earlier purchase, so this one raises the count from 1 to 2 and is no longer
    // the first.
    store.SetInt(SavedKeys::DriveThruValue, 1);
    Load();
    Counter raised(DriveThru::driveThruBoughtAction);
    Get<DriveThru>("drive").UpgradeBuilding();
    // One second outlasts the pop-up, at whose end the count is written.
    Run(1.0);
    EXPECT_EQ(store.GetInt(SavedKeys::DriveThruValue), 2);
    EXPECT_FALSE(Get<CarLine>("carLine").pizzaCar);
    EXPECT_FALSE(store.HasKey(SavedKeys::CarClientPointed));
    EXPECT_EQ(raised.count, 1);
}

TEST_F(HallScene, ABoughtDriveThruIsRestoredWithoutItsPopUp) {
    Load();
    Get<DriveThru>("drive").UpgradeBuilding();
    Run(1.0);
    Counter raised(DriveThru::driveThruBoughtAction);
    Load();
    EXPECT_FALSE(Get<DriveThru>("drive").popUp);
    // Already at full scale after the first frame, where a running pop-up would show a value near
    // 1.
    EXPECT_EQ(Find("driveMain")->transform().localScale().x, 2.0f) << "no pop-up";
    EXPECT_TRUE(Find("driveMain")->activeSelf());
    EXPECT_FALSE(Find("blocker")->activeSelf());
    EXPECT_TRUE(Find("drivePanel")->activeSelf());
    // Gives a wrongly started pop-up time to end; it would then have raised the stored count to 2.
    Run(1.0);
    EXPECT_EQ(store.GetInt(SavedKeys::DriveThruValue), 1);
    EXPECT_EQ(raised.count, 0);
}

}  // namespace
