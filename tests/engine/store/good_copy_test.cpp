// The last good copy of the save: taken at the first write, then at most every few minutes and
// when the game closes, always whole; put back when the save is found damaged at opening, with
// a word saying how old it is; read instead of a damaged save by a look.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "engine/store/sqlite_store.hpp"
#include "tests/engine/store/scratch.hpp"

using namespace engine;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Members are initialised in the order they are declared, so `scratch` must stay ahead of the two
// paths built from it.
class GoodCopy : public ::testing::Test {
  protected:
    cafe_test::ScratchFolder scratch;
    fs::path path = scratch / "save.db";
    fs::path copy = GoodCopyOf(scratch / "save.db");

    // Makes the copy look `age` old, as if the game had taken it then.
    void AgeCopy(std::chrono::seconds age) {
        // The store judges a copy's age by the file's modification time, so moving that back
        // stands in for minutes of waiting.
        fs::last_write_time(copy, fs::file_time_type::clock::now() - age);
    }
};

// Ways a save is found damaged on disk, each after the game had played on past its copy.
struct Damage {
    const char* what;
    // Called with the save's path after the store that wrote it has been closed, so no open
    // connection sees the file change beneath it.
    std::function<void(const fs::path&)> make;
};
// Found by the test framework through the argument's type; it makes a failing case print its
// description instead of raw bytes.
void PrintTo(const Damage& d, std::ostream* out) { *out << d.what; }

// The kinds differ in how much still looks like a database: no valid header, a file cut to 1000
// bytes, or an intact header with a ruined page behind it. The last can be noticed only by looking
// past the start of the file.
const Damage kDamage[] = {
    {"overwritten with text", [](const fs::path& p) { cafe_test::WriteFile(p, "Coins=999"); }},
    {"header zeroed",
     [](const fs::path& p) {
         std::string bytes = cafe_test::ReadFile(p);
         // The first 100 bytes are SQLite's database header. The bound on the size keeps a shorter
         // file from being overrun.
         for (std::size_t i = 0; i < 100 && i < bytes.size(); ++i) bytes[i] = 0;
         cafe_test::WriteFile(p, bytes);
     }},
    {"cut short", [](const fs::path& p) { fs::resize_file(p, 1000); }},
    {"a page scribbled over",
     [](const fs::path& p) {
         std::string bytes = cafe_test::ReadFile(p);
         // Overwrites offsets 4104 to 6143, inside the second 4096-byte page, and leaves the first
         // page alone. The pattern is the offset times 7, cut to a byte: 4104 gives 28728, stored
         // as 56.
         for (std::size_t i = 4096 + 8; i < bytes.size() && i < 4096 + 2048; ++i)
             bytes[i] = static_cast<char>(i * 7);
         cafe_test::WriteFile(p, bytes);
     }},
};

// Each block closes its store at the end, so the next one opens the save as a restarted game
// would.
TEST_F(GoodCopy, IsTakenAtTheFirstWriteAndThenNotBeforeItsTime) {
    {
        SqliteStore store(path);
        EXPECT_FALSE(fs::exists(copy)) << "opening alone writes nothing";
        store.SetInt("Coins", 10);
        ASSERT_TRUE(fs::exists(copy)) << "the first write of a save with no copy takes one";
        store.SetInt("Coins", 20);
        // Opens the copy itself as a save, in the mode that writes nothing, so checking it cannot
        // alter it.
        SqliteStore look(copy, SqliteStore::Mode::Look);
        EXPECT_EQ(look.GetInt("Coins"), 10) << "the next copy waits its few minutes";
    }
    {
        // The wait is measured from the copy on disk and not from the start of the program;
        // otherwise each restart would renew the copy.
        SqliteStore store(path);
        store.SetInt("Coins", 30);
        SqliteStore look(copy, SqliteStore::Mode::Look);
        EXPECT_EQ(look.GetInt("Coins"), 10) << "a copy made just before still counts at restart";
    }
    AgeCopy(10min);
    {
        SqliteStore store(path);
        store.SetInt("Coins", 40);
        SqliteStore look(copy, SqliteStore::Mode::Look);
        EXPECT_EQ(look.GetInt("Coins"), 40) << "an old copy is renewed at the next write";
    }
    // A copy is complete under its final name, so no file with "-new" in its name may be left
    // beside it.
    for (const auto& e : fs::directory_iterator(scratch.path()))
        EXPECT_EQ(e.path().string().find("-new"), std::string::npos) << e.path();
}

TEST_F(GoodCopy, KeepCopyTakesItAtOnceAndALookTakesNone) {
    SqliteStore store(path);
    store.SetInt("Coins", 10);
    // The first write has taken a copy holding 10, and this one falls within the wait. Finding 25
    // in the copy therefore proves that KeepCopy does not wait.
    store.SetInt("Coins", 25);
    store.KeepCopy();
    EXPECT_EQ(SqliteStore(copy, SqliteStore::Mode::Look).GetInt("Coins"), 25);

    // A look writes nothing, a copy least of all.
    fs::create_directory(scratch / "looked");
    // There is no save in this folder, so the look has nothing to read; it must still not create a
    // database or a copy.
    SqliteStore look(scratch / "looked" / "save.db", SqliteStore::Mode::Look);
    EXPECT_FALSE(look.KeepGoodCopy());
    EXPECT_TRUE(fs::is_empty(scratch / "looked"));
}

class DamagedOnDisk : public GoodCopy, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedOnDisk, IsSetAsideAndTheCopyIsPutBackSayingHowOldItIs) {
    {
        SqliteStore store(path);
        store.SetInt("Coins", 500);
        store.SetInt("12", 1);
        store.SetString("reg_day", "12/25/26");
        // The first write already made a copy, but with Coins alone. Without this call the other
        // two values would be missing after the restore.
        store.KeepCopy();
        store.SetInt("Coins", 900);  // progress after the copy, lost with the damaged save
    }
    // Done before the save is opened again, because the age is reported at that opening.
    AgeCopy(12min);
    GetParam().make(path);
    // Read after the damage, so it is the broken file's bytes that the set-aside file has to
    // match.
    const std::string damaged = cafe_test::ReadFile(path);

    ::testing::internal::CaptureStderr();
    SqliteStore store(path);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store.setAside());
    // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
    EXPECT_TRUE(cafe_test::ReadFile(*store.setAside()) == damaged) << "kept as it was found";
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.GetInt("Coins"), 500);
    EXPECT_EQ(store.GetInt("12"), 1);
    EXPECT_EQ(store.GetString("reg_day"), "12/25/26");
    ASSERT_TRUE(store.copyAge());
    // Twelve minutes are 720 seconds; the tolerance of 60 allows for the time the test itself
    // takes.
    EXPECT_NEAR(static_cast<double>(store.copyAge()->count()), 720, 60);
    EXPECT_NE(err.find("12 minutes ago"), std::string::npos) << err;
    EXPECT_NE(err.find(copy.string()), std::string::npos) << err;
    ASSERT_EQ(store.notices().size(), 1u);
    EXPECT_NE(store.notices()[0].find("12 minutes"), std::string::npos) << store.notices()[0];
    // No half-finished restore may stay behind under this name once the save is back in place.
    EXPECT_FALSE(fs::exists(path.string() + ".restoring"));

    // Writes to the restored save and opens it a second time, to show that it takes new progress
    // and is not judged damaged again.
    store.SetInt("Coins", 520);
    ::testing::internal::CaptureStderr();
    SqliteStore reopened(path);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(reopened.setAside()) << "the restored save is a good save";
    EXPECT_EQ(reopened.GetInt("Coins"), 520);
}

TEST_P(DamagedOnDisk, ALookReadsTheCopyAndChangesNothing) {
    {
        SqliteStore store(path);
        // This first write is enough to create the copy, so no KeepCopy is needed here.
        store.SetInt("Coins", 500);
    }
    GetParam().make(path);
    const std::string damaged = cafe_test::ReadFile(path);
    SqliteStore look(path, SqliteStore::Mode::Look);
    EXPECT_TRUE(look.damage());
    EXPECT_FALSE(look.setAside());
    // The look reports the damage but reads elsewhere, and says from which file, while the damaged
    // save keeps its bytes and its name.
    EXPECT_EQ(look.readFrom(), copy);
    EXPECT_TRUE(look.copyAge());
    EXPECT_EQ(look.GetInt("Coins"), 500);
    EXPECT_TRUE(cafe_test::ReadFile(path) == damaged);
}

// Test names may hold only letters, digits and underscores, so each other character of the
// description is replaced: "cut short" becomes "cut_short". Two descriptions must not end up the
// same.
INSTANTIATE_TEST_SUITE_P(Saves, DamagedOnDisk, ::testing::ValuesIn(kDamage), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST_F(GoodCopy, ADamagedCopyIsSetAsideTooAndAFreshSaveStarts) {
    {
        SqliteStore store(path);
        store.SetInt("Coins", 500);
    }
    // Both files are ruined after the store has closed, so neither the save nor its copy can
    // supply the 500.
    cafe_test::WriteFile(path, "not a save");
    cafe_test::WriteFile(copy, "not a save either");
    ::testing::internal::CaptureStderr();
    SqliteStore store(path);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.setAside());
    EXPECT_FALSE(store.copyAge());
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_NE(err.find("cannot be used either"), std::string::npos) << err;
    EXPECT_NE(err.find("started a fresh save"), std::string::npos) << err;
    // Counts by the start of the name, because the ending after "damaged-" is chosen by the store.
    // Exactly one must exist: none would mean the bytes were lost.
    int asideCopies = 0;
    for (const auto& e : fs::directory_iterator(scratch.path()))
        if (e.path().filename().string().rfind("save.db.backup.damaged-", 0) == 0) ++asideCopies;
    EXPECT_EQ(asideCopies, 1) << "the damaged copy keeps its bytes under another name";
}

TEST(AgeText, ReadsAsAPlayerSaysIt) {
    // The limits lie past the round numbers: 89 seconds stay seconds, while 90, a minute and a
    // half, round up to 2 minutes. One hour is still told as 60 minutes, and 2 hours as hours. A
    // negative age, as when the clock has been set back, reads as 0 seconds.
    const std::pair<std::chrono::seconds, const char*> cases[] = {
        {0s, "0 seconds"},       {1s, "1 second"},      {89s, "89 seconds"},
        {90s, "2 minutes"},      {12min, "12 minutes"}, {2h, "2 hours"},
        {1h + 0s, "60 minutes"}, {48h, "2 days"},       {-5s, "0 seconds"},
    };
    for (const auto& [age, text] : cases) EXPECT_EQ(AgeText(age), text) << age.count();
}

}  // namespace
