// The commands and their saves: `cafe keys` only looks (a damaged save is reported and left
// where it is), `cafe sim` never touches the player's own save unless told to, a --save in a
// folder that does not exist is refused, and each save has its own analytics log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/keys.hpp"
#include "app/session.hpp"
#include "app/sim.hpp"
#include "engine/services/service_settings.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/sqlite_store.hpp"
#include "tests/e2e/cafe_run.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/scratch_folder.hpp"

namespace fs = std::filesystem;
using namespace cafe::app;

namespace {

// Binary mode keeps the bytes as they are on disk, so a comparison shows any change. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the folder's direct entries, subfolders included, without going into them.
int FilesIn(const fs::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST(KeysCommand, ReportsADamagedSaveAndLeavesItWhereItIs) {
    cafe_test::ScratchFolder scratch;
    const fs::path save = scratch / "save.db";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // command opens the file.
    std::ofstream(save, std::ios::binary) << "Coins=500\nPlayerLevel=3\n";
    StoreOptions options;
    options.save = save.string();

    ::testing::internal::CaptureStderr();
    // With no good copy beside the save there is nothing to list, so the result is 1; DamagedSave
    // below covers the case with a copy, which gives 0.
    const int rc = RunKeysCommand(options);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find(save.string()), std::string::npos) << err;
    EXPECT_NE(err.find("not a usable save"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(save), "Coins=500\nPlayerLevel=3\n");
    EXPECT_EQ(FilesIn(scratch.path()), 1) << "nothing set aside, nothing made beside it";
}

TEST(KeysCommand, MemoryStoreIsSaidToBeEmpty) {
    StoreOptions options;
    options.memory = true;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunKeysCommand(options), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("holds no keys"), std::string::npos) << err;
}

TEST(SimCommand, PlaysInMemoryUnlessASaveIsNamed) {
    cafe_test::ScratchFolder scratch;
    // Points the data folder at the scratch folder, so the check for a cafe folder below would see
    // a save made there.
    cafe_test::ScopedEnv dataHome("XDG_DATA_HOME", scratch.path().string());
    SimOptions options;
    options.minutes = 0.01;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(RunSimCommand(options), 0);
    EXPECT_FALSE(fs::exists(scratch / "cafe")) << "the player's own save was not touched";

    // The same options run again with only the save named, so the file is the one difference
    // between the two runs.
    options.store.save = (scratch / "bot.db").string();
    ASSERT_EQ(RunSimCommand(options), 0);
    ::testing::internal::GetCapturedStdout();
    // Opens the file anew after the command has returned, so the key is found only if it reached
    // the disk.
    EXPECT_TRUE(engine::SqliteStore(scratch / "bot.db").HasKey("Coins"));
}

TEST(SaveOption, NamesAFileInAFolderThatExists) {
    cafe_test::ScratchFolder scratch;
    struct Case {
        const char* name;
        std::string file;
        std::string problem;  // a part of the message; "" for none
    };
    const Case cases[] = {
        {"a file in an existing folder", (scratch / "save.db").string(), ""},
        {"a bare file name", "save.db", ""},
        {"a folder that does not exist", (scratch / "nowhere" / "save.db").string(),
         "there is no folder " + (scratch / "nowhere").string()},
        {"a folder, not a file", scratch.path().string(), "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = SaveFileProblem(c.file);
        // An empty expectation needs its own branch: searching for an empty string succeeds at
        // position 0 in any text, so an unexpected problem would pass.
        if (c.problem.empty())
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    // Asking about a path must not create its missing folder.
    EXPECT_FALSE(fs::exists(scratch / "nowhere"));
}

TEST(SaveOption, EachSaveHasItsOwnAnalyticsLog) {
    cafe_test::ScratchFolder scratch;
    cafe_test::ScopedEnv noFile("CAFE_ANALYTICS_FILE", std::nullopt);
    StoreOptions first, second;
    first.save = (scratch / "save.db").string();
    second.save = (scratch / "other.db").string();
    // The log sits beside the save with the extension replaced: save.db gives
    // save.analytics.jsonl, so two saves in one folder do not share a log.
    EXPECT_EQ(ServicesFor(first).analyticsFile, (scratch / "save.analytics.jsonl").string());
    EXPECT_EQ(ServicesFor(second).analyticsFile, (scratch / "other.analytics.jsonl").string());
}

TEST(SaveOption, WindowSaysSoWhileProgressIsNotSaved) {
    cafe_test::ScratchFolder scratch;
    engine::MemoryStore memory;
    EXPECT_NE(MemoryOnlyNotice(memory), "");
    engine::SqliteStore save(scratch / "save.db");
    // Checked first, because the empty notice below is only expected of a store that really keeps
    // its data.
    ASSERT_TRUE(save.persistent());
    EXPECT_EQ(MemoryOnlyNotice(save), "");
}

TEST(SaveOption, WindowSaysWhatBecameOfADamagedSave) {
    cafe_test::ScratchFolder scratch;
    const fs::path save = scratch / "save.db";
    std::ofstream(save, std::ios::binary) << "not a save";
    ::testing::internal::CaptureStderr();
    // Opening the store is what meets the damage, so the capture surrounds the constructor and
    // keeps its messages out of the test output.
    engine::SqliteStore fresh(save);
    ::testing::internal::GetCapturedStderr();
    // Must stop the test on failure, since the next line indexes the first notice.
    ASSERT_EQ(SaveNotices(fresh).size(), 1u);
    EXPECT_NE(SaveNotices(fresh)[0].find("set aside"), std::string::npos) << SaveNotices(fresh)[0];

    engine::MemoryStore memory;
    EXPECT_EQ(SaveNotices(memory), std::vector<std::string>{MemoryOnlyNotice(memory)});
    engine::SqliteStore good(scratch / "good.db");
    EXPECT_TRUE(SaveNotices(good).empty());
}

// A save damaged on disk between two plays: the next start sets it aside and plays on from the
// copy the game kept when it closed, and `cafe keys` shows that copy meanwhile.
TEST(DamagedSave, NextStartGetsTheProgressOfTheLastGoodCopyBack) {
    cafe_test::ScratchFolder scratch;
    const fs::path save = scratch / "save.db";
    int coins = 0;
    {
        // The inner scope ends the run before the file is damaged: closing is what leaves the good
        // copy, and the coins outlive it in the variable outside.
        cafe_test::CafeRun run(std::make_unique<engine::SqliteStore>(save));
        run.AddBot();
        ASSERT_TRUE(run.hasBot());
        run.RunSeconds(90);
        coins = run.store().GetInt("Coins");
        ASSERT_EQ(run.store().GetInt("0"), 1) << "the bot bought the storage room";
    }
    ASSERT_TRUE(fs::exists(engine::GoodCopyOf(save))) << "closing the game keeps a copy";
    std::string bytes = ReadFile(save);
    // Overwrites the first 100 bytes, which hold the SQLite header, and keeps the length, so the
    // file is no longer recognised as a database. The save must be at least that long.
    for (std::size_t i = 0; i < 100; ++i) bytes[i] = 'x';
    std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes;

    StoreOptions options;
    options.save = save.string();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Runs before the restart, while the damaged file is still in place. It must leave the damage
    // there, or the start below would have nothing to put back.
    EXPECT_EQ(RunKeysCommand(options), 0);
    const std::string listed = ::testing::internal::GetCapturedStdout();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(engine::GoodCopyOf(save).string()), std::string::npos) << said;
    EXPECT_NE(listed.find("Coins"), std::string::npos) << listed;

    ::testing::internal::CaptureStderr();
    // No frame is run after this start, so the coins are compared as restored, before any play
    // could change them.
    cafe_test::CafeRun again(std::make_unique<engine::SqliteStore>(save));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("put back its last good copy"), std::string::npos) << err;
    EXPECT_EQ(again.store().GetInt("Coins"), coins);
    EXPECT_EQ(again.store().GetInt("0"), 1);
    const std::vector<std::string> notices = SaveNotices(again.store());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("restored"), std::string::npos) << notices[0];
}

}  // namespace
