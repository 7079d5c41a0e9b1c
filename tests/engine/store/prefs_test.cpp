// The facade the behaviours call, and where the save lives by default.
#include "engine/store/prefs.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "engine/store/memory_store.hpp"
#include "engine/store/sqlite_store.hpp"
#include "tests/support/scoped_env.hpp"

using namespace engine;

namespace {

// Calls through Prefs land in the store last handed to Use, and a null store brings back the
// process-wide one with the values it held before. The save path is worked out separately, from
// HOME and XDG_DATA_HOME, by a table of cases that replaces both variables for a scope.
TEST(Prefs, ReachesTheStoreInUseAndFallsBackToTheProcessStore) {
    Prefs::SetInt("Coins", 1);  // the process-wide store
    MemoryStore save;
    Prefs::Use(&save);
    EXPECT_FALSE(Prefs::HasKey("Coins"));
    Prefs::SetInt("Coins", 40);
    Prefs::SetFloat("bonus", 1.5f);
    Prefs::SetString("reg_day", "today");
    EXPECT_EQ(save.GetInt("Coins"), 40);
    EXPECT_EQ(Prefs::GetFloat("bonus"), 1.5f);
    EXPECT_EQ(Prefs::GetString("reg_day"), "today");
    EXPECT_EQ(Prefs::GetInt("missing", 3), 3);
    // Prefs was given the address of a local, so it is switched back before that local is
    // destroyed.
    Prefs::Use(nullptr);
    EXPECT_EQ(Prefs::GetInt("Coins"), 1);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("Coins"));
    EXPECT_EQ(save.GetInt("Coins"), 40) << "a reset of the process store leaves the other alone";
}

using cafe_test::ScopedEnv;

struct PathCase {
    const char* what;
    // nullopt stands for an unset variable, which is not the same as one set to an empty string.
    std::optional<std::string> xdg;
    std::string expected;
};

TEST(DefaultSavePath, FollowsTheDataHomeOrFallsBackToTheHomeFolder) {
    const PathCase cases[] = {
        {"data home set", "/data/home", "/data/home/cafe/save.db"},
        {"data home unset", std::nullopt, "/home/player/.local/share/cafe/save.db"},
        {"data home empty", "", "/home/player/.local/share/cafe/save.db"},
        {"relative data home is ignored", "relative/dir", "/home/player/.local/share/cafe/save.db"},
    };
    // A fixed HOME makes the expected fallback path the same on every machine.
    ScopedEnv home("HOME", "/home/player");
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(DefaultSavePath(), std::filesystem::path(c.expected));
    }
}

}  // namespace
