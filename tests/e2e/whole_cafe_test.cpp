// The whole cafe from a fresh store: the bot buys the unlock chain to its end (the second
// pizza, the pasta hall, the drive-thru), and the next start restores every bought building at
// once, quietly: no purchase notification, no lock animation, no pop-up, no camera show.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/store/sqlite_store.hpp"
#include "game/core/player_movement.hpp"
#include "game/stations/building.hpp"
#include "game/stations/drive_thru.hpp"
#include "game/stations/pasta_hall.hpp"
#include "tests/e2e/cafe_run.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

using cafe_test::CafeRun;

bool AllBought(engine::Scene& scene) {
    for (cafe::Building* b : scene.FindObjectsOfType<cafe::Building>(true))
        if (b->buildingId >= 0 && b->buildingLevel == 0) return false;
    return true;
}

// Counts the two big unlocks' notifications while it lives.
struct UnlockCounter {
    UnlockCounter() {
        hall = cafe::PastaHall::doorTo2HallAction.Subscribe([this] { ++halls; });
        drive = cafe::DriveThru::driveThruBoughtAction.Subscribe([this] { ++drives; });
    }
    ~UnlockCounter() {
        cafe::PastaHall::doorTo2HallAction.Unsubscribe(hall);
        cafe::DriveThru::driveThruBoughtAction.Unsubscribe(drive);
    }
    UnlockCounter(const UnlockCounter&) = delete;
    UnlockCounter& operator=(const UnlockCounter&) = delete;
    int halls = 0;
    int drives = 0;
    engine::Notification::Id hall = 0;
    engine::Notification::Id drive = 0;
};

TEST(WholeCafe, BotBuysTheChainAndARestartRestoresItQuietly) {
#if defined(__SANITIZE_ADDRESS__)
    // Game hours of the whole cafe take the sanitizers' build past any test's time limit; the
    // other builds run it, and the sanitizer soak plays the bot for a game hour.
    GTEST_SKIP() << "hours of game time: left to the builds without sanitizers";
#endif
    cafe_test::ScratchFolder folder("whole-cafe");
    const auto save = folder / "save.db";
    {
        UnlockCounter unlocks;
        CafeRun run(std::make_unique<engine::SqliteStore>(save));
        run.AddBot();
        ASSERT_TRUE(run.hasBot());
        // A player who keeps playing buys it all in a few hours.
        const int frames = 4 * 60 * 60 * 60;
        int frame = 0;
        for (; frame < frames && !AllBought(run.scene()); ++frame) run.Frame();
        ASSERT_TRUE(AllBought(run.scene())) << "the chain was not bought in four game hours";
        EXPECT_EQ(unlocks.halls, 1);
        EXPECT_EQ(unlocks.drives, 1);
        // The drive-thru's pop-up and its first car's camera show run to their end.
        run.RunSeconds(5);
        EXPECT_EQ(run.store().GetInt("DriveThruValue", 0), 1);
        EXPECT_TRUE(run.store().HasKey("CarClientPointed"));
    }

    UnlockCounter unlocks;
    CafeRun run(std::make_unique<engine::SqliteStore>(save));
    engine::Scene& scene = run.scene();
    auto* hall = scene.FindObjectOfType<cafe::PastaHall>(true);
    auto* drive = scene.FindObjectOfType<cafe::DriveThru>(true);
    auto* movement = scene.FindObjectOfType<cafe::PlayerMovement>(true);
    ASSERT_TRUE(hall && drive && movement);
    EXPECT_FALSE(hall->popUp);
    EXPECT_FALSE(drive->popUp);
    // Right after the start: every building shown, the kiosk at its full size, no lane blocker.
    for (cafe::Building* b : scene.FindObjectsOfType<cafe::Building>(true)) {
        if (b->buildingId < 0) continue;
        EXPECT_GT(b->buildingLevel, 0) << b->gameObject().name;
        if (b->mainObject) {
            EXPECT_TRUE(b->mainObject->activeInHierarchy()) << b->gameObject().name;
        }
    }
    ASSERT_TRUE(drive->mainObject);
    const engine::Vector3 size = drive->mainObject->transform().localScale();
    EXPECT_NEAR(size.x, 1.0f, 1e-4f);
    EXPECT_NEAR(size.z, 1.0f, 1e-4f);
    if (drive->blocker) {
        EXPECT_FALSE(drive->blocker->activeInHierarchy());
    }
    // The lock is gone within 0.2 s, and the doorway is open.
    run.RunSeconds(0.25);
    EXPECT_FALSE(hall->lockDoor) << "the lock is still on the door";
    ASSERT_TRUE(hall->door);
    EXPECT_TRUE(hall->door->enabled());
    // Nothing announced, counted or shown again: no camera show holds the player.
    for (int i = 0; i < 5 * 60; ++i) {
        run.Frame();
        ASSERT_TRUE(movement->enabled()) << "a camera show took the player at frame " << i;
    }
    EXPECT_EQ(unlocks.halls, 0);
    EXPECT_EQ(unlocks.drives, 0);
    EXPECT_EQ(run.store().GetInt("DriveThruValue", 0), 1);
}

}  // namespace
