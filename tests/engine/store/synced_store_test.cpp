// The web build's save is copied to the browser's storage when the store says it changed: every
// write and reset of a save that keeps its writes says so, once; a store in memory never does.
#include "engine/store/synced_store.hpp"

#include <gtest/gtest.h>

#include "engine/store/memory_store.hpp"
#include "engine/store/sqlite_store.hpp"
#include "tests/engine/store/scratch.hpp"

namespace {

using engine::SyncedStore;

TEST(SyncedStore, EachWriteOfASaveIsReportedOnceAfterItReachedTheFile) {
    cafe_test::ScratchFolder scratch;
    const auto file = scratch / "save.db";
    int changes = 0;
    bool written = false;
    SyncedStore store(std::make_unique<engine::SqliteStore>(file), [&] {
        ++changes;
        // What the page copies at this moment must already hold the write.
        engine::SqliteStore look(file, engine::SqliteStore::Mode::Look);
        written = look.GetInt("Coins") == 120;
    });
    store.SetInt("Coins", 120);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(written);
    store.SetString("PlayerHubPlace", "1");
    store.SetFloat("Music", 0.5f);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(store.GetInt("Coins"), 120);
    EXPECT_TRUE(store.HasKey("Music"));
    store.DeleteAll();
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(store.HasKey("Coins"));
}

TEST(SyncedStore, AStoreInMemoryHasNothingToCopy) {
    int changes = 0;
    SyncedStore store(std::make_unique<engine::MemoryStore>(), [&] { ++changes; });
    store.SetInt("Coins", 5);
    store.DeleteAll();
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(store.persistent());
}

}  // namespace
