// What the save costs a frame: one committed write, one read, a frame's reads around a write,
// and opening a save at start-up.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/store/memory_store.hpp"
#include "engine/store/sqlite_store.hpp"

namespace {

std::filesystem::path ScratchSave() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cafe-bench-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data())) / "save.db";
}

void FillShopKeys(engine::Store& store, int count) {
    for (int i = 0; i < count; ++i)
        store.SetInt("Shelf" + std::to_string(i) + "Pizza_MargarittaIngBoxCount", i);
}

void SqliteWriteInt(benchmark::State& state) {
    const auto path = ScratchSave();
    {
        engine::SqliteStore store(path);
        FillShopKeys(store, 500);
        int coins = 0;
        for (auto _ : state) store.SetInt("Coins", ++coins);
    }
    std::filesystem::remove_all(path.parent_path());
}
BENCHMARK(SqliteWriteInt);

void SqliteReadInt(benchmark::State& state) {
    const auto path = ScratchSave();
    {
        engine::SqliteStore store(path);
        FillShopKeys(store, 500);
        store.SetInt("Coins", 1200);
        for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("Coins"));
    }
    std::filesystem::remove_all(path.parent_path());
}
BENCHMARK(SqliteReadInt);

// A frame's use of the save in the whole cafe: a write, each after a read of what the key held
// (as `cafe sim` counts what changed), and the bot's reads of the keys it decides by.
void SqliteFrameOfReadsAndAWrite(benchmark::State& state) {
    const auto path = ScratchSave();
    {
        engine::SqliteStore store(path);
        FillShopKeys(store, 500);
        int coins = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(store.GetInt("Coins"));
            store.SetInt("Coins", ++coins);
            for (int i = 0; i < 8; ++i)
                benchmark::DoNotOptimize(
                    store.GetInt("Shelf" + std::to_string(i) + "Pizza_MargarittaIngBoxCount"));
        }
    }
    std::filesystem::remove_all(path.parent_path());
}
BENCHMARK(SqliteFrameOfReadsAndAWrite);

void MemoryReadInt(benchmark::State& state) {
    engine::MemoryStore store;
    FillShopKeys(store, 500);
    store.SetInt("Coins", 1200);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("Coins"));
}
BENCHMARK(MemoryReadInt);

// The last good copy, taken in the frame of the first write after its time (a save of the
// whole cafe holds about 300 keys).
void SqliteKeepGoodCopy(benchmark::State& state) {
    const auto path = ScratchSave();
    {
        engine::SqliteStore store(path);
        FillShopKeys(store, 300);
        for (auto _ : state) benchmark::DoNotOptimize(store.KeepGoodCopy());
    }
    std::filesystem::remove_all(path.parent_path());
}
BENCHMARK(SqliteKeepGoodCopy)->Unit(benchmark::kMicrosecond);

// Opening checks the whole file, so its cost grows with the number of keys.
void SqliteOpen(benchmark::State& state) {
    const auto path = ScratchSave();
    {
        engine::SqliteStore store(path);
        FillShopKeys(store, static_cast<int>(state.range(0)));
    }
    for (auto _ : state) {
        engine::SqliteStore store(path);
        benchmark::DoNotOptimize(store.persistent());
    }
    std::filesystem::remove_all(path.parent_path());
}
BENCHMARK(SqliteOpen)->Arg(100)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
