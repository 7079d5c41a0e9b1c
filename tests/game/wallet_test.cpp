// The wallet: the balance saved at every change, the counter written at once or counted in ten
// steps of three physics steps, the compact thousands form, and a counter that never ends on
// a stale value when changes overlap.
#include "game/economy/wallet.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/text.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Points the global Prefs at a store in memory, so each test begins with no saved balance. The
// store is declared before the engine and therefore outlives it, as members are destroyed in
// reverse order.
class WalletCounter : public ::testing::Test {
  protected:
    WalletCounter() {
        Prefs::Use(&store);
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    // Prefs must let go of the store here, before the member it points to is destroyed.
    ~WalletCounter() override { Prefs::Use(nullptr); }

    // A counter label and a wallet showing it; the start step runs in the first frame.
    Wallet& MakeWallet(bool active = true) {
        // The counter is a child of the wallet's object, so switching that object off hides both.
        // It is switched off before the wallet is added, and CoinsPan is set before the first
        // frame, in time for the start step.
        GameObject& hud = engine.scene().Create("MoneyCounter");
        GameObject& label = engine.scene().Create("Count", &hud.transform());
        counter = &label.AddComponent<Text>();
        if (!active) hud.SetActive(false);
        Wallet& wallet = hud.AddComponent<Wallet>();
        wallet.CoinsPan = counter;
        return wallet;
    }
    // The balance must be saved before the first frame, because the wallet's start step reads it
    // there.
    Wallet& StartedWallet(int savedCoins) {
        Prefs::SetInt("Coins", savedCoins);
        Wallet& wallet = MakeWallet();
        engine.Frame();
        return wallet;
    }
    void RunPhysicsSteps(int steps) {
        const auto target = engine.clock().fixedStepCount + static_cast<std::uint64_t>(steps);
        while (engine.clock().fixedStepCount < target) engine.Frame();
    }
    // What the counter shows after each group of three physics steps, `groups` times.
    std::vector<std::string> CounterEveryThreeSteps(int groups) {
        // Groups of three steps match the pace of a count, so each entry is one of its ten values.
        std::vector<std::string> shown;
        for (int i = 0; i < groups; ++i) {
            RunPhysicsSteps(3);
            shown.push_back(counter->text);
        }
        return shown;
    }

    MemoryStore store;
    Engine engine;
    Text* counter = nullptr;
};

// Adding the wallet writes nothing yet; the start step does. The default of -1 tells a stored 0
// from a missing value.
TEST_F(WalletCounter, FirstStartStoresZeroAndShowsIt) {
    MakeWallet();
    EXPECT_FALSE(store.HasKey("Coins"));
    engine.Frame();
    ASSERT_TRUE(store.HasKey("Coins"));
    EXPECT_EQ(store.GetInt("Coins", -1), 0);
    EXPECT_EQ(counter->text, "0");
}

TEST_F(WalletCounter, StartReadsTheSavedBalanceAndShowsItCompactAboveAThousand) {
    Wallet& wallet = StartedWallet(12345);
    EXPECT_EQ(wallet.coins, 12345);
    EXPECT_EQ(counter->text, "12.3K");
}

// A second wallet does not take over the instance, neither when it is added nor when the first one
// is destroyed: the instance becomes null although the other wallet still exists.
TEST_F(WalletCounter, FirstWalletKeepsTheInstanceUntilItIsDestroyed) {
    Wallet& first = MakeWallet();
    GameObject& other = engine.scene().Create("Other");
    other.AddComponent<Wallet>();
    EXPECT_EQ(Wallet::Instance, &first);
    engine::Destroy(first.gameObject());
    engine.Frame();
    EXPECT_EQ(Wallet::Instance, nullptr);
}

// The balance and the store change inside the call, while the label waits for its first count
// step. A game closed in the middle of a count therefore loses no coins.
TEST_F(WalletCounter, ChangeCoinSavesAtOnceBeforeTheCounterHasCaughtUp) {
    Wallet& wallet = StartedWallet(300);
    wallet.ChangeCoin(-250);
    EXPECT_EQ(wallet.coins, 50);
    EXPECT_EQ(store.GetInt("Coins", -1), 50);
    EXPECT_EQ(counter->text, "300");
}

// A case with a single entry in `shown` is one written at once; ten entries are the ten steps of a
// count.
struct CountCase {
    const char* name;
    int from;
    int added;
    std::vector<std::string> shown;  // after each group of three physics steps
};

// Found by the test library when it prints a parameter, so failures show the case's name.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CounterSteps : public WalletCounter, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CounterSteps, CounterShowsEachStepAfterThreePhysicsSteps) {
    const CountCase& c = GetParam();
    Wallet& wallet = StartedWallet(c.from);
    wallet.ChangeCoin(c.added);
    // Nothing is written between the steps of a count.
    RunPhysicsSteps(2);
    // Tells the two kinds apart: a change written at once is on the label already, while a count
    // still shows the old balance in its compact form, such as 1.5K for 1500.
    const std::string before = c.shown.size() == 1 ? c.shown[0] : Wallet::CompactForm(c.from);
    EXPECT_EQ(counter->text, before);
    RunPhysicsSteps(1);
    std::vector<std::string> shown{counter->text};
    const auto rest = CounterEveryThreeSteps(static_cast<int>(c.shown.size()) - 1);
    shown.insert(shown.end(), rest.begin(), rest.end());
    EXPECT_EQ(shown, c.shown);
    // And nothing more afterwards.
    RunPhysicsSteps(6);
    EXPECT_EQ(counter->text, c.shown.back());
}

// Step i shows from + added x i / 10 with the fraction dropped. From 45 with 255 added, the first
// step is 70.5, shown as 70, and the second 96. From 5 with -25 added, the third is -2.5, shown as
// -2. Changes under ten coins and balances ending above a thousand skip the count.
INSTANTIATE_TEST_SUITE_P(
    Wallet, CounterSteps,
    ::testing::Values(
        CountCase{"SpendingCountsDown",
                  300,
                  -250,
                  {"275", "250", "225", "200", "175", "150", "125", "100", "75", "50"}},
        CountCase{"EarningCountsUpTruncatingEachStep",
                  45,
                  255,
                  {"70", "96", "121", "147", "172", "198", "223", "249", "274", "300"}},
        CountCase{"CountFromAboveAThousandIsInPlainDigits",
                  1500,
                  -600,
                  {"1440", "1380", "1320", "1260", "1200", "1140", "1080", "1020", "960", "900"}},
        CountCase{"NegativeStepsTruncateTowardZero",
                  5,
                  -25,
                  {"2", "0", "-2", "-5", "-7", "-10", "-12", "-15", "-17", "-20"}},
        CountCase{"SmallChangeIsWrittenAtOnce", 40, 5, {"45"}},
        CountCase{"ChangeOfNineIsWrittenAtOnce", 40, -9, {"31"}},
        CountCase{"EndAboveAThousandIsWrittenAtOnce", 995, 10, {"1.0K"}}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// 995 + 10 = 1005 is above a thousand and is written in compact form; 1005 - 6 = 999 is below it
// and returns to plain digits.
TEST_F(WalletCounter, SmallChangeAndCompactBalanceAreOnTheCounterInTheSameCall) {
    Wallet& wallet = StartedWallet(995);
    wallet.ChangeCoin(10);
    EXPECT_EQ(counter->text, "1.0K");
    EXPECT_EQ(store.GetInt("Coins", -1), 1005);
    wallet.ChangeCoin(-6);
    EXPECT_EQ(counter->text, "999");
}

struct CompactCase {
    int value;
    const char* text;
};

void PrintTo(const CompactCase& c, std::ostream* os) { *os << c.value << " -> " << c.text; }

class CompactForms : public ::testing::TestWithParam<CompactCase> {};

TEST_P(CompactForms, ThousandsThenTheHundredsDigitWithoutRounding) {
    EXPECT_EQ(Wallet::CompactForm(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Wallet, CompactForms,
                         ::testing::Values(CompactCase{0, "0"}, CompactCase{999, "999"},
                                           CompactCase{1000, "1000"}, CompactCase{1001, "1.0K"},
                                           CompactCase{1099, "1.0K"}, CompactCase{1300, "1.3K"},
                                           CompactCase{1999, "1.9K"}, CompactCase{12345, "12.3K"},
                                           CompactCase{1234567, "1234.5K"},
                                           CompactCase{INT_MAX, "2147483.6K"},
                                           CompactCase{-5000, "-5000"}),
                         [](const ::testing::TestParamInfo<CompactCase>& info) {
                             const int v = info.param.value;
                             // Test names may not contain a minus sign, so the sign becomes a
                             // word. Negating v is fine for the values listed, though it would
                             // overflow for INT_MIN.
                             return (v < 0 ? "Minus" : "Of") + std::to_string(v < 0 ? -v : v);
                         });

// After six steps the first count has shown two of its ten values. If it went on after the
// immediate write, it would end by putting 995 over 1.0K; the 40 steps are more than the 30 it
// needs.
TEST_F(WalletCounter, ImmediateWriteIsNotOverwrittenByAnOlderCount) {
    Wallet& wallet = StartedWallet(50);
    wallet.ChangeCoin(945);  // counts toward 995
    RunPhysicsSteps(6);
    wallet.ChangeCoin(10);
    EXPECT_EQ(counter->text, "1.0K");
    RunPhysicsSteps(40);
    EXPECT_EQ(counter->text, "1.0K");
    EXPECT_EQ(wallet.coins, 1005);
}

// A new change arrives each frame, sooner than the three physics steps a count needs for its next
// value. If each change began that wait anew, the label would stay at 0 until the last pack; it
// has to keep moving and still end on 12 x 20 = 240.
TEST_F(WalletCounter, PacksPickedUpOneAFrameRollTheCountAndEndOnTheBalance) {
    Wallet& wallet = StartedWallet(0);
    std::vector<std::string> shown;
    for (int pack = 0; pack < 12; ++pack) {
        wallet.ChangeCoin(20);
        engine.Frame();
        shown.push_back(counter->text);
    }
    RunPhysicsSteps(40);
    EXPECT_EQ(wallet.coins, 240);
    EXPECT_EQ(counter->text, "240");
    // The label moved while the packs came in, before the last count was done.
    EXPECT_NE(shown.back(), "0");
    EXPECT_NE(shown.back(), "240");
}

// The change comes before the start step has read the saved 500, so ChangeCoin has to read it
// first. The start step must then neither lose the 10 nor add them again.
TEST_F(WalletCounter, ChangeBeforeTheStartStepKeepsTheSavedBalance) {
    Prefs::SetInt("Coins", 500);
    Wallet& wallet = MakeWallet();
    wallet.ChangeCoin(10);  // a start step earlier in the same frame pays out
    EXPECT_EQ(store.GetInt("Coins", -1), 510);
    engine.Frame();
    EXPECT_EQ(wallet.coins, 510);
    EXPECT_EQ(counter->text, "510");
}

// The sum is held at the limits of int instead of overflowing: INT_MAX - 5 + 100 stays INT_MAX,
// and INT_MIN + 3 - 100 stays INT_MIN. The counter must end on the limited value too.
TEST_F(WalletCounter, BalanceStopsAtTheEndsOfItsRange) {
    Wallet& wallet = StartedWallet(INT_MAX - 5);
    wallet.ChangeCoin(100);
    EXPECT_EQ(wallet.coins, INT_MAX);
    EXPECT_EQ(store.GetInt("Coins", -1), INT_MAX);
    wallet.coins = INT_MIN + 3;
    wallet.ChangeCoin(-100);
    EXPECT_EQ(wallet.coins, INT_MIN);
    RunPhysicsSteps(40);
    EXPECT_EQ(counter->text, std::to_string(INT_MIN));
}

// A hidden wallet cannot run a count and has not had its start step, so the change reads the saved
// 100 and writes 350 to the label directly.
TEST_F(WalletCounter, HiddenCounterShowsTheBalanceWhenItComesBack) {
    Prefs::SetInt("Coins", 100);
    Wallet& wallet = MakeWallet(/*active=*/false);
    wallet.ChangeCoin(250);
    EXPECT_EQ(store.GetInt("Coins", -1), 350);
    EXPECT_EQ(counter->text, "350");
}

// A count from 0 to 500 moves by 50, so six steps show 100. Switching the object off breaks the
// count there, and coming back must put the full balance on the label, not resume or keep 100.
TEST_F(WalletCounter, CounterHiddenMidCountShowsTheBalanceWhenItComesBack) {
    Wallet& wallet = StartedWallet(0);
    wallet.ChangeCoin(500);
    RunPhysicsSteps(6);
    ASSERT_EQ(counter->text, "100");
    wallet.gameObject().SetActive(false);
    RunPhysicsSteps(40);
    wallet.gameObject().SetActive(true);
    engine.Frame();
    EXPECT_EQ(counter->text, "500");
}

// Only the label is destroyed; the wallet on its parent lives on. The running count must notice
// the missing label and end, leaving the balance untouched.
TEST_F(WalletCounter, CounterThatGoesAwayMidCountEndsTheCountQuietly) {
    Wallet& wallet = StartedWallet(0);
    wallet.ChangeCoin(500);
    engine::Destroy(counter->gameObject());
    RunPhysicsSteps(40);
    EXPECT_EQ(wallet.coins, 500);
    EXPECT_EQ(wallet.runningRoutines(), 0);
}

// 16777217 is 2^24 + 1, the first whole number a float cannot hold, so the tenth step has to
// return the end value itself and not a computed one.
TEST(WalletCountStep, TenthStepIsExactlyTheEndEvenWhereSinglePrecisionIsNot) {
    EXPECT_EQ(Wallet::CountStep(0, 16777217, 10), 16777217);
    // Near the top of the range a step rounds up to 2^31 in single precision.
    EXPECT_GE(Wallet::CountStep(INT_MAX - 1, INT_MAX, 9), INT_MAX - 1);
}

}  // namespace
