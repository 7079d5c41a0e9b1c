// The report's time line recorder on the cafe scene: hires and upgrades read off the workers'
// level keys with the wallet's drop of the same frame as their price, and the entry points the
// game's hooks call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/sim_timeline.hpp"
#include "app/watched_store.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "tests/e2e/cafe_run.hpp"

namespace {

using cafe::app::SimTimeline;
using cafe::app::TimelineRecorder;

class Timeline : public ::testing::Test {
  protected:
    Timeline() {
        auto watched =
            std::make_unique<cafe::app::WatchedStore>(std::make_unique<engine::MemoryStore>());
        store_ = watched.get();
        run_ = std::make_unique<cafe_test::CafeRun>(std::move(watched));
        store_->SetListener([this](const std::string& key,
                                   const std::optional<engine::StoreValue>& before,
                                   const engine::StoreValue& after) {
            recorder_.StoreWritten(key, before, after);
        });
        recorder_.Begin(run_->engine());
    }
    ~Timeline() override { store_->SetListener(nullptr); }

    SimTimeline timeline_;
    TimelineRecorder recorder_{timeline_};
    cafe::app::WatchedStore* store_ = nullptr;
    std::unique_ptr<cafe_test::CafeRun> run_;
};

TEST_F(Timeline, WorkerLevelKeysAreHiresAndUpgradesPricedByTheWalletsDropInTheirFrame) {
    engine::Prefs::SetInt("Coins", 500);
    run_->Frame();
    engine::Prefs::SetInt("Coins", 450);
    engine::Prefs::SetInt("worker_Cook_level", 1);
    run_->Frame();
    engine::Prefs::SetInt("worker_Cook_level", 2);  // no drop in this frame
    run_->Frame();
    engine::Prefs::SetInt("Coins", 370);
    engine::Prefs::SetInt("worker_Cook_level", 3);
    engine::Prefs::SetInt("worker_Cook_level", 3);  // the same level again is nothing new
    run_->Frame();
    engine::Prefs::SetInt("Coins", 300);  // a drop with no level after it is no hire
    run_->Frame();
    engine::Prefs::SetInt("worker_Waiter_level", 1);

    ASSERT_EQ(timeline_.hires.size(), 2u);
    EXPECT_EQ(timeline_.hires[0].name, "Cook");
    EXPECT_EQ(timeline_.hires[0].price, 50);
    EXPECT_EQ(timeline_.hires[1].name, "Waiter");
    EXPECT_EQ(timeline_.hires[1].price, 0) << "the wallet fell in an earlier frame";
    ASSERT_EQ(timeline_.upgrades.size(), 2u);
    EXPECT_EQ(timeline_.upgrades[0].name, "Cook (level 2)");
    EXPECT_EQ(timeline_.upgrades[0].price, 0);
    EXPECT_EQ(timeline_.upgrades[1].name, "Cook (level 3)");
    EXPECT_EQ(timeline_.upgrades[1].price, 80);
    EXPECT_GT(timeline_.upgrades[1].t, timeline_.hires[0].t);
}

TEST_F(Timeline, EntryPointsRecordAtTheGameTimeOfTheCallUntilTheRunIsOver) {
    run_->RunSeconds(2);
    recorder_.CarPaid(12.5, 24);
    recorder_.Hired("Cashier", 90);
    cafe::app::SimFigures figures;
    recorder_.Fill(run_->engine(), figures);
    recorder_.CarPaid(1, 1);  // after the run: the scene's teardown is no part of it
    engine::Prefs::SetInt("worker_Cook_level", 1);

    ASSERT_EQ(timeline_.cars.size(), 1u);
    EXPECT_NEAR(timeline_.cars[0].t, 2.0, 0.02);
    EXPECT_EQ(timeline_.cars[0].wait, 12.5);
    EXPECT_EQ(timeline_.cars[0].sum, 24);
    ASSERT_EQ(timeline_.hires.size(), 1u);
    EXPECT_EQ(timeline_.hires[0].name, "Cashier");
    EXPECT_NEAR(timeline_.seconds, 2.0, 0.02);
    // The time line reads back as it was written.
    const SimTimeline back = SimTimeline::FromJson(timeline_.ToJson());
    EXPECT_EQ(back.ToJson(), timeline_.ToJson());
}

}  // namespace
