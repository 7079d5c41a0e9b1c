// Both stores against one table of cases: what a behaviour reads back after its writes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "engine/store/memory_store.hpp"
#include "engine/store/sqlite_store.hpp"
#include "tests/engine/store/scratch.hpp"

using namespace engine;

namespace {

// One table of writes and reads runs against a store in memory and one in a SQLite file, so both
// must give the same answers. Each case writes its pairs in order, reads one key as a chosen type
// with a default, and checks both the value and whether the key is present. A store that can be
// reopened is then opened again on the same folder and asked the same questions. Two further tests
// cover listing the entries and the reset.
struct KeyValue {
    std::string key;
    StoreValue value;
};

struct ReadCase {
    const char* what;
    std::vector<KeyValue> writes;  // in this order
    std::string key;
    StoreValue asked;  // the type read, holding the default
    StoreValue expected;
    // Concerns the key alone, whatever type it holds: an int 3 read as a float gives the default
    // 9.5, yet the key is present.
    bool present;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Pasted into a quoted SQL literal, this key would end the literal and drop the table. One case
// reads the key itself back, another reads Coins to show that the other rows survived.
const std::string kDrop = "'; DROP TABLE prefs; --";

// Where a read must fall back, the default differs from what a conversion would give: the string
// "12" read as an int must be -1, so a store that parsed the text into 12 would fail.
const ReadCase kCases[] = {
    {"int", {{"Coins", 250}}, "Coins", 0, 250, true},
    {"negative int", {{"Coins", -17}}, "Coins", 0, -17, true},
    {"largest int",
     {{"n", std::numeric_limits<int>::max()}},
     "n",
     0,
     std::numeric_limits<int>::max(),
     true},
    {"smallest int",
     {{"n", std::numeric_limits<int>::min()}},
     "n",
     0,
     std::numeric_limits<int>::min(),
     true},
    {"float that is not exact in decimal", {{"bonus", 0.1f}}, "bonus", 0.f, 0.1f, true},
    {"negative float", {{"bonus", -2.75f}}, "bonus", 0.f, -2.75f, true},
    {"infinite float", {{"bonus", kInf}}, "bonus", 0.f, kInf, true},
    {"float that is not a number", {{"bonus", kNaN}}, "bonus", 0.f, kNaN, true},
    {"string",
     {{"reg_day", std::string("12/23/26")}},
     "reg_day",
     std::string(),
     std::string("12/23/26"),
     true},
    {"empty string is present",
     {{"s", std::string()}},
     "s",
     std::string("def"),
     std::string(),
     true},
    {"long string",
     {{"s", std::string(100000, 'x')}},
     "s",
     std::string(),
     std::string(100000, 'x'),
     true},
    {"missing int gives its default", {}, "Coins", 7, 7, false},
    {"missing float gives its default", {}, "bonus", 1.5f, 1.5f, false},
    {"missing string gives its default",
     {},
     "reg_day",
     std::string("none"),
     std::string("none"),
     false},
    {"int read as float gives the default", {{"k", 3}}, "k", 9.5f, 9.5f, true},
    {"int read as string gives the default",
     {{"k", 3}},
     "k",
     std::string("d"),
     std::string("d"),
     true},
    {"float read as int gives the default", {{"k", 3.0f}}, "k", -1, -1, true},
    {"string read as int gives the default", {{"k", std::string("12")}}, "k", -1, -1, true},
    {"overwrite keeps the last value",
     {{"Coins", 1}, {"Coins", 2}, {"Coins", 3}},
     "Coins",
     0,
     3,
     true},
    {"overwrite with another type replaces the type",
     {{"k", 5}, {"k", std::string("five")}},
     "k",
     std::string(),
     std::string("five"),
     true},
    {"old type reads as default after a type change", {{"k", 5}, {"k", 5.5f}}, "k", 0, 0, true},
    {"unicode key", {{"Пицца_Маргарита🍕", 4}}, "Пицца_Маргарита🍕", 0, 4, true},
    {"keys differ by case", {{"coins", 1}, {"Coins", 2}}, "coins", 0, 1, true},
    {"key with quotes", {{"it's \"quoted\"", 6}}, "it's \"quoted\"", 0, 6, true},
    {"key that is SQL", {{kDrop, 8}}, kDrop, 0, 8, true},
    {"SQL key leaves the other keys", {{"Coins", 5}, {kDrop, 8}}, "Coins", 0, 5, true},
    {"empty key", {{"", 11}}, "", 0, 11, true},
};

// The type held by `asked` picks the getter, and its value is passed as the default. For example,
// 1.5f calls GetFloat with 1.5f.
StoreValue ReadAs(Store& store, const std::string& key, const StoreValue& asked) {
    if (const int* i = std::get_if<int>(&asked)) return store.GetInt(key, *i);
    if (const float* f = std::get_if<float>(&asked)) return store.GetFloat(key, *f);
    return store.GetString(key, std::get<std::string>(asked));
}

// NaN never equals itself, so two NaN floats are matched by hand first. Everything else uses the
// variant's own comparison, which also compares the types: an int 3 and a float 3 differ, and
// floats must match exactly, with no tolerance.
bool Same(const StoreValue& a, const StoreValue& b) {
    const float* fa = std::get_if<float>(&a);
    const float* fb = std::get_if<float>(&b);
    if (fa && fb && std::isnan(*fa) && std::isnan(*fb)) return true;
    return a == b;
}

// The type name comes first because a mismatch may lie in the type alone. The text is cut to 40
// bytes, so the 100,000-character case does not flood a failure message.
std::string Show(const StoreValue& v) {
    std::string text = StoreValueText(v);
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return std::string(StoreTypeName(v)) + " " + text;
}

struct StoreKind {
    const char* name;
    // A store in `folder`; a second call reopens the same one (the file for SQLite).
    std::function<std::unique_ptr<Store>(const std::filesystem::path& folder)> open;
    // False where a second call gives a new, empty store, for which the checks after reopening
    // would fail.
    bool reopens;
};

class EveryStore : public ::testing::TestWithParam<StoreKind> {
  protected:
    std::unique_ptr<Store> Open() { return GetParam().open(scratch.path()); }
    cafe_test::ScratchFolder scratch;
};

TEST_P(EveryStore, ReadsBackWhatWasWrittenAsItsOwnTypeOnly) {
    int n = 0;
    for (const ReadCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, numbered 0, 1, 2 and so on, because many cases share keys such
        // as Coins and k, and a value left by one would otherwise show up in the next.
        const std::filesystem::path folder = scratch / std::to_string(n++);
        {
            // This store is destroyed at the end of the block, before the folder is opened again,
            // so the later reads come from what reached the file.
            auto store = GetParam().open(folder);
            for (const KeyValue& w : c.writes) store->Write(w.key, w.value);
            const StoreValue got = ReadAs(*store, c.key, c.asked);
            EXPECT_TRUE(Same(got, c.expected))
                << "read " << Show(got) << ", expected " << Show(c.expected);
            EXPECT_EQ(store->HasKey(c.key), c.present);
        }
        if (GetParam().reopens) {
            auto store = GetParam().open(folder);
            const StoreValue got = ReadAs(*store, c.key, c.asked);
            EXPECT_TRUE(Same(got, c.expected)) << "after reopening: read " << Show(got);
            EXPECT_EQ(store->HasKey(c.key), c.present) << "after reopening";
        }
    }
}

// Coins is written twice but must be listed once, with its last value. The keys are written out of
// order, and the expected order goes by character: '1' before 'C', and "Cashier" before "Coins"
// because 'a' comes before 'o'. The text of 1.1f must be the short "1.1", not a longer expansion
// of the stored float.
TEST_P(EveryStore, EntriesListEveryKeySortedWithTypeAndText) {
    auto store = Open();
    store->SetString("reg_day", "12/23/26");
    store->SetInt("Coins", 1200);
    store->SetFloat("Cashier_profit_Bonus", 1.1f);
    store->SetInt("12_cost", -5);
    store->SetInt("Coins", 1300);
    const std::vector<StoreEntry> expected = {
        {"12_cost", "int", "-5"},
        {"Cashier_profit_Bonus", "float", "1.1"},
        {"Coins", "int", "1300"},
        {"reg_day", "string", "12/23/26"},
    };
    EXPECT_EQ(store->Entries(), expected);
}

TEST_P(EveryStore, DeleteAllForgetsEveryKeyAndTheStoreStaysUsable) {
    auto store = Open();
    store->SetInt("Coins", 5);
    store->SetString("reg_day", "today");
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_FALSE(store->HasKey("reg_day"));
    EXPECT_TRUE(store->Entries().empty());
    // A write after the reset shows that only the contents went, and that the store still accepts
    // and returns values.
    store->SetInt("Coins", 9);
    EXPECT_EQ(store->GetInt("Coins"), 9);
}

// The folder is ignored, and every call makes an independent store.
std::unique_ptr<Store> OpenMemory(const std::filesystem::path&) {
    return std::make_unique<MemoryStore>();
}
std::unique_ptr<Store> OpenSqlite(const std::filesystem::path& folder) {
    return std::make_unique<SqliteStore>(folder / "save.db");
}

// The last argument names each run after its store, so a failure reads as ending in /Memory or
// /Sqlite and not in an index.
INSTANTIATE_TEST_SUITE_P(Stores, EveryStore,
                         ::testing::Values(StoreKind{"Memory", OpenMemory, false},
                                           StoreKind{"Sqlite", OpenSqlite, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
