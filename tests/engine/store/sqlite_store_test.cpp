// The save file: what survives a killed process, what happens to a file that is not a save,
// and that trouble with the file never stops the game.
#include "engine/store/sqlite_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "tests/engine/store/faulty_disk.hpp"
#include "tests/engine/store/scratch.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs SQL on a file with a plain connection, to make files the store did not write.
void RawSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Every file of a folder with its bytes: what a look at a save must leave as it was.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = cafe_test::ReadFile(e.path());
    return files;
}

// The names and sizes of those files, for a failure message.
std::string Described(const std::map<std::string, std::string>& files) {
    std::string text;
    for (const auto& [name, bytes] : files)
        text += name + " (" + std::to_string(bytes.size()) + " bytes) ";
    return text;
}

// Runs `check` where file permissions hold: as root, in a child process that has given up
// root for the user nobody (the folders it uses must let that user in).
void WherePermissionsHold(const std::function<void()>& check) {
    if (geteuid() != 0) {
        check();
        return;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        check();
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the check failed as the user nobody (see above); status " << status;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SaveFile : public ::testing::Test {
  protected:
    cafe_test::ScratchFolder scratch;
    fs::path path = scratch / "save.db";
};

enum class Ending { Killed, ExitWithoutClosing };

class KilledProcess : public SaveFile, public ::testing::WithParamInterface<Ending> {};

TEST_P(KilledProcess, LosesNothingItHadWritten) {
    constexpr int kKeys = 300;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Never closed: the store's destructor does not run on either ending.
        auto* store = new SqliteStore(path);
        for (int i = 0; i < kKeys; ++i) store->SetInt("key" + std::to_string(i), i * 3);
        store->SetFloat("bonus", 1.25f);
        store->SetString("reg_day", "12/23/26");
        store->SetInt("key0", -1);
        if (GetParam() == Ending::Killed) kill(getpid(), SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (GetParam() == Ending::Killed) {
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    SqliteStore store(path);
    EXPECT_FALSE(store.setAside());
    EXPECT_EQ(store.GetInt("key0"), -1);
    for (int i = 1; i < kKeys; ++i)
        ASSERT_EQ(store.GetInt("key" + std::to_string(i), -99), i * 3) << i;
    EXPECT_EQ(store.GetFloat("bonus"), 1.25f);
    EXPECT_EQ(store.GetString("reg_day"), "12/23/26");
}

INSTANTIATE_TEST_SUITE_P(Endings, KilledProcess,
                         ::testing::Values(Ending::Killed, Ending::ExitWithoutClosing),
                         [](const auto& info) {
                             return info.param == Ending::Killed ? "Killed" : "ExitWithoutClosing";
                         });

// A game killed while it first makes its save writes the table and the first values with a
// rollback journal, before the switch to the log: it leaves a journal beside a half-made file.
// Whatever write it is killed after, a look changes nothing and finds no damage, and the next
// start opens a good save that keeps what is written to it.
TEST_F(SaveFile, KilledWhileTheSaveIsFirstMadeOpensAsAGoodSaveNextTime) {
    int lastKilled = 0;
    for (int write = 1; write <= 64 && !HasFailure(); ++write) {
        SCOPED_TRACE("killed after write " + std::to_string(write));
        std::error_code ec;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            fs::remove(path.string() + suffix, ec);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            cafe_test::FaultyDisk disk;
            disk.KillAfterWrites(write);
            new SqliteStore(path);  // never closed
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) break;  // the save was made before this write
        ASSERT_TRUE(WIFSIGNALED(status));
        lastKilled = write;

        const auto left = FolderBytes(scratch.path());
        {
            SqliteStore look(path, SqliteStore::Mode::Look);
            EXPECT_FALSE(look.damage());
            EXPECT_FALSE(look.failure());
        }
        const auto after = FolderBytes(scratch.path());
        EXPECT_TRUE(after == left)
            << "a look changes nothing: " << Described(left) << "became " << Described(after);

        ::testing::internal::CaptureStderr();
        {
            SqliteStore store(path);
            EXPECT_TRUE(store.persistent());
            EXPECT_FALSE(store.setAside());
            store.SetInt("Coins", 300);
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(SqliteStore(path).GetInt("Coins"), 300);
    }
    EXPECT_GE(lastKilled, 3) << "the kills came while the save was being made";
}

struct DamageCase {
    const char* what;
    std::function<void(const fs::path&)> make;
};

std::string Garbage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

const DamageCase kDamaged[] = {
    {"garbage bytes", [](const fs::path& p) { cafe_test::WriteFile(p, Garbage(8192, 1)); }},
    {"garbage with a stale log beside it",
     [](const fs::path& p) {
         cafe_test::WriteFile(p, Garbage(4096, 2));
         cafe_test::WriteFile(p.string() + "-wal", Garbage(1000, 3));
     }},
    {"a text file",
     [](const fs::path& p) { cafe_test::WriteFile(p, "Coins=500\nPlayerLevel=3\n"); }},
    {"a database header followed by garbage",
     [](const fs::path& p) {
         cafe_test::WriteFile(p, std::string("SQLite format 3\0", 16) + Garbage(4080, 4));
     }},
    {"a database of another schema",
     [](const fs::path& p) {
         RawSql(p, "CREATE TABLE players(name, score); INSERT INTO players VALUES ('a', 1);");
     }},
    {"a table of the store's name with other columns",
     [](const fs::path& p) {
         RawSql(p, "CREATE TABLE prefs(k TEXT, v INTEGER); INSERT INTO prefs VALUES ('Coins', 5);");
     }},
    {"another program's database",
     [](const fs::path& p) {
         RawSql(p,
                "PRAGMA application_id = 1234; CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT, "
                "value);");
     }},
    {"a save cut short",
     [](const fs::path& p) {
         {
             SqliteStore store(p);
             for (int i = 0; i < 3000; ++i)
                 store.SetString("key" + std::to_string(i), std::string(40, 'v'));
         }
         fs::resize_file(p, fs::file_size(p) / 2);
         // A save with no last good copy beside it (good_copy_test.cpp has the ones with one).
         fs::remove(GoodCopyOf(p));
     }},
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.what; }

class DamagedSave : public SaveFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSave, IsSetAsideWithBothPathsReportedAndAFreshSaveStarts) {
    GetParam().make(path);
    const std::string original = cafe_test::ReadFile(path);
    const bool hadLog = fs::exists(path.string() + "-wal");
    const std::string originalLog = hadLog ? cafe_test::ReadFile(path.string() + "-wal") : "";

    ::testing::internal::CaptureStderr();
    std::optional<fs::path> aside;
    {
        SqliteStore store(path);
        ASSERT_TRUE(store.setAside());
        aside = store.setAside();
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.Entries().empty());
        store.SetInt("Coins", 42);
        EXPECT_EQ(store.GetInt("Coins"), 42);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(aside->parent_path(), path.parent_path());
    EXPECT_EQ(aside->filename().string().rfind("save.db.damaged-", 0), 0u) << *aside;
    EXPECT_TRUE(cafe_test::ReadFile(*aside) == original)
        << "the damaged file keeps its bytes under the new name";
    if (hadLog) {
        EXPECT_TRUE(cafe_test::ReadFile(aside->string() + "-wal") == originalLog)
            << "the log moves with it";
    }
    int reportLines = 0;
    for (const std::string& line : Lines(err))
        if (line.find(path.string()) != std::string::npos &&
            line.find(aside->string()) != std::string::npos)
            ++reportLines;
    EXPECT_EQ(reportLines, 1) << err;

    ::testing::internal::CaptureStderr();
    SqliteStore reopened(path);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(reopened.setAside()) << "the fresh save is a good save";
    EXPECT_EQ(reopened.GetInt("Coins"), 42);
}

TEST_P(DamagedSave, LookingReportsTheDamageAndChangesNothing) {
    GetParam().make(path);
    const auto before = FolderBytes(scratch.path());
    ::testing::internal::CaptureStderr();
    {
        SqliteStore look(path, SqliteStore::Mode::Look);
        EXPECT_TRUE(look.damage());
        EXPECT_FALSE(look.setAside());
        EXPECT_FALSE(look.persistent());
        EXPECT_TRUE(look.Entries().empty());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const auto after = FolderBytes(scratch.path());
    EXPECT_TRUE(after == before) << "the damaged save stays where it is: " << Described(before)
                                 << "became " << Described(after);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSave, ::testing::ValuesIn(kDamaged), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST_F(SaveFile, TwoDamagedSavesInOneSecondBothKeepTheirBytes) {
    cafe_test::WriteFile(path, "first");
    ::testing::internal::CaptureStderr();
    fs::path first = *SqliteStore(path).setAside();
    fs::remove(path);
    cafe_test::WriteFile(path, "second");
    fs::path second = *SqliteStore(path).setAside();
    ::testing::internal::GetCapturedStderr();
    EXPECT_NE(first, second);
    EXPECT_EQ(cafe_test::ReadFile(first), "first");
    EXPECT_EQ(cafe_test::ReadFile(second), "second");
}

TEST_F(SaveFile, EmptyFileIsAFreshSaveNotADamagedOne) {
    cafe_test::WriteFile(path, "");
    ::testing::internal::CaptureStderr();
    SqliteStore store(path);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(store.setAside());
    store.SetInt("Coins", 3);
    EXPECT_EQ(SqliteStore(path).GetInt("Coins"), 3);
}

TEST_F(SaveFile, MissingParentFoldersAreCreated) {
    const fs::path deep = scratch / "a" / "b" / "c" / "save.db";
    SqliteStore(deep).SetString("reg_day", "today");
    EXPECT_TRUE(fs::exists(deep));
    EXPECT_EQ(SqliteStore(deep).GetString("reg_day"), "today");
}

TEST_F(SaveFile, UnusableLocationKeepsTheGameRunningInMemory) {
    cafe_test::WriteFile(scratch / "file", "not a folder");
    const fs::path impossible = scratch / "file" / "save.db";
    ::testing::internal::CaptureStderr();
    SqliteStore store(impossible);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store.persistent());
    EXPECT_FALSE(store.setAside());
    EXPECT_NE(err.find(impossible.string()), std::string::npos) << err;
    store.SetInt("Coins", 10);
    EXPECT_EQ(store.GetInt("Coins"), 10);
    EXPECT_EQ(cafe_test::ReadFile(scratch / "file"), "not a folder");
}

// A save the game may not write, a read-only file or a file in a read-only folder, is read and
// played from memory with a word that progress is not kept; the file stays as it was.
TEST_F(SaveFile, SaveThatCannotBeWrittenIsReadAndPlayedFromMemory) {
    fs::permissions(scratch.path(), fs::perms::all);
    for (const bool folderLocked : {false, true}) {
        SCOPED_TRACE(folderLocked ? "a read-only folder" : "a read-only file");
        WherePermissionsHold([&] {
            const fs::path folder = scratch / (folderLocked ? "folder" : "file");
            const fs::path save = folder / "save.db";
            fs::create_directory(folder);
            {
                SqliteStore store(save);
                store.SetInt("Coins", 120);
                store.SetString("reg_day", "12/23/26");
            }
            const fs::path locked = folderLocked ? folder : save;
            const fs::perms was = fs::status(locked).permissions();
            fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::others_read);
            const std::string bytes = cafe_test::ReadFile(save);

            ::testing::internal::CaptureStderr();
            {
                SqliteStore store(save);
                EXPECT_FALSE(store.persistent());
                EXPECT_TRUE(store.readOnly());
                EXPECT_FALSE(store.setAside());
                EXPECT_FALSE(store.damage());
                EXPECT_EQ(store.GetInt("Coins"), 120);
                EXPECT_EQ(store.GetString("reg_day"), "12/23/26");
                store.SetInt("Coins", 130);
                EXPECT_EQ(store.GetInt("Coins"), 130) << "the game plays on in memory";
            }
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find(save.string()), std::string::npos) << err;
            EXPECT_NE(err.find("will not be kept"), std::string::npos) << err;
            EXPECT_TRUE(cafe_test::ReadFile(save) == bytes) << "the save is left as it was";

            fs::permissions(locked, was);
            EXPECT_EQ(SqliteStore(save).GetInt("Coins"), 120);
        });
    }
}

// Another connection that keeps the file locked for itself, as a second copy of the game might.
class ExclusiveHolder {
  public:
    explicit ExclusiveHolder(const fs::path& file) {
        sqlite3_open(file.c_str(), &db_);
        sqlite3_exec(db_, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                     nullptr);
    }
    ~ExclusiveHolder() {
        sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

  private:
    sqlite3* db_ = nullptr;
};

TEST_F(SaveFile, LockedSaveIsNotTakenForADamagedOne) {
    SqliteStore(path).SetInt("Coins", 77);
    {
        ExclusiveHolder holder(path);
        ::testing::internal::CaptureStderr();
        SqliteStore store(path);
        ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(store.setAside());
        EXPECT_FALSE(store.persistent());
    }
    EXPECT_EQ(SqliteStore(path).GetInt("Coins"), 77);
}

TEST_F(SaveFile, ReadThatFailsLaterIsReportedAndGivesTheDefault) {
    cafe_test::FaultyDisk disk;
    SqliteStore store(path);
    store.SetInt("Coins", 77);
    // Another connection's commit makes the first read the file again rather than its cache.
    SqliteStore(path).SetInt("PlayerLevel", 2);
    disk.FailReads(true);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store.GetInt("Coins", -1), -1);
    EXPECT_EQ(store.GetString("reg_day", "none"), "none");
    EXPECT_FALSE(store.HasKey("Coins"));
    store.SetInt("Coins", 5);
    EXPECT_TRUE(store.Entries().empty());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("reading 'Coins'"), std::string::npos) << err;
    EXPECT_NE(err.find("writing 'Coins'"), std::string::npos) << err;
    EXPECT_NE(err.find(path.string()), std::string::npos) << err;
    disk.FailReads(false);
    EXPECT_EQ(store.GetInt("Coins", -1), 77) << "reads work again once the disk does";
    EXPECT_EQ(store.GetInt("PlayerLevel"), 2);
}

// The game's reads between two of its writes share one look at the file; what another process
// commits meanwhile is read at the game's next write, or a moment later without one.
TEST_F(SaveFile, ChangesOfAnotherProcessAreReadAfterTheGamesNextWriteOrAMomentLater) {
    SqliteStore store(path);
    store.SetInt("Coins", 10);
    EXPECT_EQ(store.GetInt("Coins"), 10);
    const auto writeElsewhere = [&](const std::string& key, int value) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SqliteStore(path).SetInt(key, value);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };

    writeElsewhere("Coins", 20);
    store.SetInt("PlayerLevel", 3);
    EXPECT_EQ(store.GetInt("Coins"), 20) << "read after the game's own write";
    EXPECT_EQ(store.GetInt("PlayerLevel"), 3);

    writeElsewhere("Coins", 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(store.GetInt("Coins"), 30) << "read a moment later with no write between";
    EXPECT_TRUE(store.HasKey("Coins"));

    // And a look from another process sees every write the game has made.
    store.SetInt("Coins", 40);
    EXPECT_EQ(store.GetInt("Coins"), 40);
    EXPECT_EQ(SqliteStore(path, SqliteStore::Mode::Look).GetInt("Coins"), 40);
}

// Reads held between writes must not keep the log from being copied into the save: the log
// stays the size of SQLite's checkpoints however long the game plays.
TEST_F(SaveFile, LogStaysSmallWhileTheGameReadsBetweenItsWrites) {
    SqliteStore store(path);
    for (int i = 0; i < 3000; ++i) {
        store.SetInt("Coins", i);
        ASSERT_EQ(store.GetInt("Coins"), i);
        ASSERT_EQ(store.GetInt("PlayerLevel", -1), -1);
    }
    std::error_code ec;
    const auto logBytes = fs::file_size(fs::path(path.string() + "-wal"), ec);
    ASSERT_FALSE(ec) << ec.message();
    // A checkpoint every 1,000 pages of 4 KiB: without them, 3,000 commits log 12 MB or more.
    EXPECT_LT(logBytes, 5u << 20);
}

}  // namespace

// Two copies of the game on one save would each write their own progress over the other's:
// while one plays from it, another process's copy reads it and keeps nothing; once the first
// has closed, the next plays from it.
TEST_F(SaveFile, AnotherCopyOfTheGamePlayingFromTheSaveLeavesItReadOnlyUntilItCloses) {
    SqliteStore(path).SetInt("Coins", 120);
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        char go = 0;
        {
            SqliteStore playing(path);
            playing.SetInt("Coins", 200);
            (void)!write(toParent[1], "p", 1);
            (void)!read(toChild[0], &go, 1);  // plays on until the parent has looked
        }
        (void)!write(toParent[1], "c", 1);
        _exit(0);
    }
    char said = 0;
    ASSERT_EQ(read(toParent[0], &said, 1), 1);

    ::testing::internal::CaptureStderr();
    {
        SqliteStore second(path);
        EXPECT_TRUE(second.readOnly());
        EXPECT_FALSE(second.persistent());
        EXPECT_EQ(second.GetInt("Coins"), 200) << "it plays from what the save holds";
        second.SetInt("Coins", 5);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("another copy of the game"), std::string::npos) << err;

    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    ASSERT_EQ(read(toParent[0], &said, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);

    SqliteStore after(path);
    EXPECT_TRUE(after.persistent()) << "the first copy has closed";
    EXPECT_EQ(after.GetInt("Coins"), 200) << "the second copy's progress was not kept";
}
