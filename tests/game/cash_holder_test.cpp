// Cash piles: payments become packs up to the limit with the surplus in the buffer, a pickup
// pays every pack and the buffer into the wallet one pack per frame, fillings and pickups wait
// for each other, the count and the buffer come back after a restart under a key that is the
// same at every start, and the starter pile is picked up once per installation.
#include "game/economy/cash_holder.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/economy/wallet.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Adjacent literals are joined at compile time, so CAFE_SOURCE_DIR has to be defined as a string
// literal.
const char* kFixture = CAFE_SOURCE_DIR "/tests/game/content/cash/cafe.json";

// The store belongs to the fixture and not to a scene, so what a pile saves outlives LoadCafe.
// That is what lets a second LoadCafe in one test stand for a restart, while a new test begins
// with an empty store.
class CashPiles : public ::testing::Test {
  protected:
    // Prefs must point at the store before the scene loads, because piles read their saved count
    // and buffer when they start. The fixed frame of 1/60 s makes timed runs repeatable: 0.1 s is
    // about six frames.
    CashPiles() : files(SceneFiles::DefaultContentDir()) {
        Prefs::Use(&store);
        engine.SetFixedFrameTime(1.0f / 60.0f);
        LoadCafe();
    }
    // The destructor body runs before the members are destroyed, so Prefs lets go of the store
    // while it still exists.
    ~CashPiles() override { Prefs::Use(nullptr); }

    // A fresh scene from the fixture, with the same store: a restart of the game.
    void LoadCafe() {
        // The frame at the end lets the new objects start before a test looks at them. References
        // taken earlier belong to the previous scene, so tests fetch their pile again after this
        // call.
        Scene& scene = engine.NewScene("cash");
        files.LoadFile(scene, kFixture);
        engine.Frame();
    }
    CashHolder& Till() { return *Find("till/pile")->GetComponent<CashHolder>(); }
    GameObject* Find(const std::string& id) { return engine.scene().FindByFileId(id); }
    // The odd fallback makes a missing wallet show up as a failed comparison instead of a null
    // dereference.
    int Coins() { return Wallet::Instance ? Wallet::Instance->coins : -999999; }
    void PlayerAt(const std::string& pileId) {
        Find("player")->transform().set_position(Find(pileId)->transform().position());
    }
    void PlayerAway() { Find("player")->transform().set_position(Vector3{0, 0, 12}); }
    // The limit is in game seconds of the engine's clock. ASSERT_TRUE returns from this helper
    // only, so the calling test goes on after a timeout with the failure recorded.
    void RunUntilReady(CashHolder& pile, double maxSeconds = 30) {
        const double end = engine.clock().time + maxSeconds;
        while (!pile.readyToBePicked && engine.clock().time < end) engine.Frame();
        ASSERT_TRUE(pile.readyToBePicked);
    }
    // Every change of the balance, frame by frame, for `seconds`.
    std::vector<int> WalletRisesFor(double seconds) {
        // One entry is the change over one frame, and frames without a change leave no entry. Two
        // packs paid in the same frame would merge into one larger entry, so comparing the list
        // also checks the pace of one pack a frame.
        std::vector<int> rises;
        const double end = engine.clock().time + seconds;
        int last = Coins();
        while (engine.clock().time < end) {
            engine.Frame();
            if (Coins() != last) rises.push_back(Coins() - last);
            last = Coins();
        }
        return rises;
    }
    std::string PileNumber() { return std::to_string(CashHolder::StableFileNumber("till/pile")); }

    // Members are destroyed in reverse order, so the store declared first outlives the engine and
    // its scene.
    MemoryStore store;
    Engine engine;
    SceneFiles files;
};

// ---- payments, the limit and the buffer ----------------------------------------------------

struct PileCase {
    // A payment counts packs, not coins: 5 with packs worth 2 gives 5 packs holding 10. Packs
    // beyond packLimit go to the buffer. At pickup the buffer is shared out evenly, so perPack is
    // moneyPackValue + buffer / packs in whole numbers and last is buffer % packs. For 17 over a
    // limit of 7 that is 1 + 10 / 7 = 2 a pack, then 3 at the end.
    const char* name;
    int packLimit, moneyPackValue, payment;
    int packs, buffer;
    int perPack, last;  // what each pack pays, then the remainder paid at the end
};

TEST_F(CashPiles, PaymentBecomesPacksAndBufferAndPickupPaysAllOfIt) {
    const PileCase cases[] = {
        {"three hundred over a limit of thirty", 30, 1, 300, 30, 270, 10, 0},
        {"seven packs and a buffer of ten", 7, 1, 17, 7, 10, 2, 3},
        {"packs worth two", 30, 2, 5, 5, 0, 2, 0},
        {"buffer smaller than the packs", 4, 1, 6, 4, 2, 1, 2},
    };
    for (const PileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the store before the reload keeps the previous case's packs and coins out of
        // this one.
        store.DeleteAll();
        LoadCafe();
        CashHolder& pile = Till();
        // The limit and the pack value are changed after the scene has started but before the
        // payment, which is when they matter.
        pile.packLimit = c.packLimit;
        pile.moneyPackValue = c.moneyPackValue;
        pile.LeaveMoney(c.payment);
        RunUntilReady(pile);
        EXPECT_EQ(static_cast<int>(pile.packsRbs.size()), c.packs);
        EXPECT_EQ(pile.cashBuffer, c.buffer);
        EXPECT_EQ(pile.HeldMoney(), c.packs * c.moneyPackValue + c.buffer);

        const int before = Coins();
        PlayerAt("till/pile");
        std::vector<int> rises = WalletRisesFor(3);
        // The remainder is a rise of its own after the last pack, and a remainder of 0 must add no
        // entry. The longest case has 30 packs, about half a second at one a frame, so 3 s covers
        // it.
        std::vector<int> expected(static_cast<std::size_t>(c.packs), c.perPack);
        if (c.last > 0) expected.push_back(c.last);
        EXPECT_EQ(rises, expected);
        EXPECT_EQ(Coins() - before, c.packs * c.moneyPackValue + c.buffer);
        EXPECT_TRUE(pile.packsRbs.empty());
        EXPECT_EQ(pile.cashBuffer, 0);
        EXPECT_FALSE(pile.picking);
        // The default of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(store.GetInt(pile.cashKey, -1), 0);
        PlayerAway();
        engine.Frame();
    }
}

TEST_F(CashPiles, SignShowsTheWholeAmountBeingPickedUpForTwoSeconds) {
    CashHolder& pile = Till();
    pile.LeaveMoney(300);
    RunUntilReady(pile);
    ASSERT_TRUE(pile.indicator);
    EXPECT_FALSE(pile.indicator->activeSelf());
    PlayerAt("till/pile");
    // After 0.1 s only about six of the 30 packs can have been paid, yet the sign must show 30 +
    // 270 = 300, the amount held when the pickup began and not what is left.
    engine.RunSeconds(0.1);
    EXPECT_TRUE(pile.indicator->activeSelf());
    EXPECT_EQ(pile.indicator->GetComponentInChildren<Text>(true)->text, "+300");
    engine.RunSeconds(2.1);
    EXPECT_FALSE(pile.indicator->activeSelf());
}

// With n spots, 2n + 1 packs give the first spot three, the second two, and leave nextHolder at
// (2n + 1) % n = 1. That needs at least two spots, and a packY of 0 would make the height check
// meaningless.
TEST_F(CashPiles, PacksGoToTheSpotsInTurnAndEachStackGrowsByPackY) {
    CashHolder& pile = Till();
    const int spots = static_cast<int>(pile.holders.size());
    ASSERT_GE(spots, 2);
    ASSERT_GT(pile.packY, 0.0f);
    pile.LeaveMoney(2 * spots + 1);
    RunUntilReady(pile);
    Transform& first = *pile.holders[0];
    ASSERT_EQ(first.childCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(first.child(i)->position().y - first.position().y, pile.packY * i, 1e-4f);
    EXPECT_EQ(pile.holders[1]->childCount(), 2);
    EXPECT_EQ(pile.nextHolder, 1);
}

TEST_F(CashPiles, FillingTakesItsTimeEvenWhenEveryPackGoesToTheBuffer) {
    CashHolder& pile = Till();
    // With a limit of 0 no pack is laid and all 40 go to the buffer, but the laying time still has
    // to pass before the pile is ready.
    pile.packLimit = 0;
    pile.LeaveMoney(40);  // 40 x 0.025 s = 1 s at the least
    engine.RunSeconds(0.9);
    EXPECT_TRUE(pile.placing);
    EXPECT_FALSE(pile.readyToBePicked);
    RunUntilReady(pile);
    EXPECT_EQ(pile.cashBuffer, 40);
    EXPECT_TRUE(pile.packsRbs.empty());
    // A pile with no pack is ready but nobody picks it up.
    PlayerAt("till/pile");
    engine.RunSeconds(1);
    // The buffer is paid out along with packs, so without one it stays in the pile, untouched by
    // the player standing there.
    EXPECT_FALSE(pile.picking);
    EXPECT_EQ(pile.cashBuffer, 40);
}

struct BonusCase {
    float profitBonus, boost;
    int payment, packs;
};

TEST_F(CashPiles, PaymentIsMultipliedInSinglePrecisionAndTruncated) {
    const BonusCase cases[] = {
        {1.0f, 1.0f, 15, 15},
        {1.5f, 1.0f, 15, 22},
        {1.0f, 2.0f, 15, 30},
        // 0.7f x 10 is 7 in single precision (6.99... in double).
        {0.7f, 1.0f, 10, 7},
        {1.0f, 1.0f, -5, 0},
        {0.3f, 1.0f, 3, 0},
    };
    for (const BonusCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profitBonus << " x " << c.payment << " x " << c.boost);
        store.DeleteAll();
        LoadCafe();
        CashHolder& pile = Till();
        pile.SetProfitBonus(c.profitBonus);
        pile.profitBonusBoost = c.boost;
        pile.LeaveMoney(c.payment);
        // This also checks that a payment worth nothing still ends with the pile ready.
        RunUntilReady(pile);
        EXPECT_EQ(pile.HeldMoney(), c.packs);
    }
}

TEST_F(CashPiles, ProfitBoostDoublesPaymentsForItsSecondsOnly) {
    CashHolder& pile = Till();
    pile.ProfitBoost(2.0f, 60);
    pile.LeaveMoney(5);
    // At 59 s the boost still holds and the 5 paid have become 10. At 60.1 s it has fallen back to
    // 1, so the next 5 stay 5 and the total is 15, with the money already in the pile left as it
    // was.
    engine.RunSeconds(59);
    EXPECT_EQ(pile.HeldMoney(), 10);
    engine.RunSeconds(1.1);
    EXPECT_EQ(pile.profitBonusBoost, 1.0f);
    pile.LeaveMoney(5);
    RunUntilReady(pile);
    // The ready flag can still stand from the first payment, so this half second gives the second
    // one its 5 x 0.025 s of laying.
    engine.RunSeconds(0.5);
    EXPECT_EQ(pile.HeldMoney(), 15);
}

// ---- fillings and pickups never overlap ----------------------------------------------------

TEST_F(CashPiles, PlayerInTheZoneWaitsForTheFillingToEnd) {
    CashHolder& pile = Till();
    pile.LeaveMoney(10);
    RunUntilReady(pile);
    PlayerAt("till/pile");
    engine.RunSeconds(1);
    ASSERT_TRUE(pile.packsRbs.empty());
    const int before = Coins();
    // A second payment while the player stands there: nothing is picked until it has ended.
    pile.LeaveMoney(20);
    // Laying 20 packs takes at least 20 x 0.025 = 0.5 s, and the balance must not move in a single
    // frame of it.
    while (pile.placing) {
        EXPECT_FALSE(pile.picking);
        EXPECT_EQ(Coins(), before);
        engine.Frame();
    }
    engine.RunSeconds(2);
    EXPECT_EQ(Coins() - before, 20);
}

TEST_F(CashPiles, PaymentDuringAPickupWaitsAndIsPickedUpAfterIt) {
    CashHolder& pile = Till();
    pile.LeaveMoney(20);
    RunUntilReady(pile);
    const int before = Coins();
    PlayerAt("till/pile");
    while (!pile.picking) engine.Frame();
    pile.LeaveMoney(5);
    // The size is compared from frame to frame, so a pack laid by the waiting payment would show
    // as a rise even if the total still came out right.
    std::size_t last = pile.packsRbs.size();
    while (pile.picking) {
        EXPECT_FALSE(pile.placing);
        EXPECT_LE(pile.packsRbs.size(), last);  // packs only leave while picking
        last = pile.packsRbs.size();
        engine.Frame();
    }
    // The late 5 must not join the pickup under way, which pays only the 20 it started with.
    EXPECT_EQ(Coins() - before, 20);
    // The player still stands there: the new packs are picked once their filling ends.
    engine.RunSeconds(3);
    EXPECT_EQ(Coins() - before, 25);
    EXPECT_TRUE(pile.packsRbs.empty());
}

// ---- saved state ---------------------------------------------------------------------------

TEST_F(CashPiles, RestartKeepsThePacksAndTheBufferUnderAStableKey) {
    Till().LeaveMoney(300);
    RunUntilReady(Till());
    const std::string countKey = PileNumber() + "CashCount";
    const std::string bufferKey = PileNumber() + "CashBuffer";
    EXPECT_EQ(Till().cashKey, countKey);
    EXPECT_EQ(store.GetInt(countKey, -1), 30);
    EXPECT_EQ(store.GetInt(bufferKey, -1), 270);

    LoadCafe();
    CashHolder& pile = Till();
    EXPECT_EQ(pile.cashKey, countKey);
    // The restored packs are laid out again after a restart, so the pile has to become ready once
    // more before it can be picked up.
    RunUntilReady(pile);
    EXPECT_EQ(static_cast<int>(pile.packsRbs.size()), 30);
    EXPECT_EQ(pile.cashBuffer, 270);

    const int before = Coins();
    PlayerAt("till/pile");
    engine.RunSeconds(3);
    EXPECT_EQ(Coins() - before, 300);

    // The third start proves that the pickup emptied the saved count and buffer too. Otherwise the
    // same 300 could be collected again.
    LoadCafe();
    engine.RunSeconds(1);
    EXPECT_TRUE(Till().packsRbs.empty());
    EXPECT_EQ(Till().cashBuffer, 0);
}

TEST_F(CashPiles, FirstStartStoresAnEmptyCountAndAnAbsentKeyMeansEmpty) {
    EXPECT_EQ(store.GetInt(PileNumber() + "CashCount", -1), 0);
    engine.RunSeconds(1);
    EXPECT_TRUE(Till().packsRbs.empty());
    EXPECT_FALSE(Till().readyToBePicked);
}

// A count over the limit is split as a payment would be: 45 becomes 30 packs and 15 in the buffer.
// When the buffer is already at the largest int, adding those 15 must stop at that value instead
// of wrapping to a negative one.
TEST_F(CashPiles, DamagedSavedValuesStartAPileThatHoldsNoNegativeMoney) {
    constexpr int kMost = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        int count, buffer;
        int packs, held;
    };
    const Case cases[] = {
        {"negative values", -4, -100, 0, 0},
        {"a count beyond the limit of 30", 45, 0, 30, 45},
        {"a full buffer and a count beyond the limit", 45, kMost, 30, kMost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        // The values are written before the scene loads, since a pile reads them at its start.
        store.SetInt(PileNumber() + "CashCount", c.count);
        store.SetInt(PileNumber() + "CashBuffer", c.buffer);
        LoadCafe();
        CashHolder& pile = Till();
        RunUntilReady(pile);
        EXPECT_EQ(static_cast<int>(pile.packsRbs.size()), c.packs);
        EXPECT_GE(pile.cashBuffer, 0);
        EXPECT_EQ(pile.HeldMoney(), c.held);
        // Without packs there is nothing to pick up, so the wallet part does not apply.
        if (c.packs == 0) continue;
        PlayerAt("till/pile");
        engine.RunSeconds(2);
        EXPECT_EQ(Coins(), c.held) << "the wallet gets it all, kept to its range";
        PlayerAway();
        engine.Frame();
    }
}

// A pile created in code has no file id to hash, so its key is built from the instance id instead.
// The frame lets it start, which is when the key is there to check.
TEST_F(CashPiles, PileMadeAtRunTimeUsesItsInstanceId) {
    GameObject& pileObject = engine.scene().Create("LooseCash");
    CashHolder& pile = pileObject.AddComponent<CashHolder>();
    engine.Frame();
    EXPECT_EQ(pile.cashKey, std::to_string(pile.instanceId()) + "CashCount");
}

// The mask clears the top bit, so the result is never negative as an int: 0xe40c292c becomes
// 0x640c292c. The value for "a" pins the FNV-1a order, xor before multiply. Saved keys begin with
// this number, so changing the hash would cut players off from the piles they have saved.
TEST_F(CashPiles, StableFileNumberIsAPositiveThirtyOneBitFnvHash) {
    EXPECT_EQ(CashHolder::StableFileNumber(""), static_cast<int>(2166136261u & 0x7fffffffu));
    EXPECT_EQ(CashHolder::StableFileNumber("a"), static_cast<int>(0xe40c292cu & 0x7fffffffu));
    EXPECT_NE(CashHolder::StableFileNumber("till/pile"),
              CashHolder::StableFileNumber("till2/pile"));
}

// ---- the starter pile ----------------------------------------------------------------------

TEST_F(CashPiles, StarterPileIsPickedUpOncePerInstallation) {
    CashHolder* starter = Find("starter")->GetComponent<CashHolder>();
    ASSERT_NE(starter, nullptr);
    RunUntilReady(*starter);
    EXPECT_EQ(starter->HeldMoney(), starter->startMoneyValue);
    // An empty key means this pile's count is not saved like a till's. The "firstMoneyPick" key
    // alone records that it has been taken.
    EXPECT_TRUE(starter->cashKey.empty());

    const int before = Coins();
    PlayerAt("starter");
    engine.Frame();
    engine.Frame();
    EXPECT_TRUE(store.HasKey("firstMoneyPick"));
    engine.RunSeconds(2);
    EXPECT_EQ(Coins() - before, starter->startMoneyValue);
    EXPECT_FALSE(Find("starter")->activeSelf());

    const int coins = Coins();
    LoadCafe();
    engine.RunSeconds(1);
    // On the next start the pile is removed altogether, not just switched off, and the balance
    // comes back from the store unchanged.
    EXPECT_EQ(Find("starter"), nullptr);
    EXPECT_EQ(Coins(), coins);
}

// "firstMoneyPick" is stored as the pickup starts, while the packs pay one a frame: a restart a
// couple of frames in must still leave the player the whole starting cash.
TEST_F(CashPiles, RestartJustAfterTheStarterPickupStartsKeepsTheWholeStartingCash) {
    CashHolder& starter = *Find("starter")->GetComponent<CashHolder>();
    // Topping up to 300 makes the pickup last about 30 frames, long enough to cut it short after
    // three.
    starter.LeaveMoney(300 - starter.startMoneyValue);  // the cafe's 300: 30 packs and a buffer
    engine.RunSeconds(10);
    ASSERT_TRUE(starter.readyToBePicked && !starter.placing);
    ASSERT_EQ(starter.HeldMoney(), 300);
    const int before = Coins();
    PlayerAt("starter");
    engine.Frame();
    engine.Frame();
    engine.Frame();
    ASSERT_TRUE(store.HasKey("firstMoneyPick"));
    ASSERT_TRUE(Find("starter")->activeSelf()) << "the packs are still flying";

    LoadCafe();
    engine.RunSeconds(1);
    EXPECT_EQ(Find("starter"), nullptr);
    // The balance from before the restart is the base, so packs not yet paid when the scene was
    // replaced must have been credited as well. The next check asks the same of the saved balance.
    EXPECT_EQ(Coins() - before, 300);
    EXPECT_EQ(store.GetInt("Coins") - before, 300);
}

TEST_F(CashPiles, SignGoesDownWithAPileThatSwitchesOffWhileShowingIt) {
    // The sign is a separate root object, so switching off the pile does not hide it through the
    // hierarchy and the pile has to take it down itself. Its 10 packs are paid in about 10 frames,
    // well inside the sign's two seconds.
    GameObject& sign = engine.scene().Create("StarterSign");
    engine.scene().Create("Label", &sign.transform()).AddComponent<Text>();
    sign.SetActive(false);
    CashHolder& starter = *Find("starter")->GetComponent<CashHolder>();
    starter.indicator = &sign;
    RunUntilReady(starter);

    PlayerAt("starter");
    engine.Frame();
    engine.Frame();
    EXPECT_TRUE(sign.activeSelf());
    EXPECT_EQ(sign.GetComponentInChildren<Text>(true)->text, "+10");
    engine.RunSeconds(3);
    ASSERT_FALSE(Find("starter")->activeSelf()) << "the starter pile is gone after its pickup";
    EXPECT_FALSE(sign.activeSelf());
}

// A payment is the player's money from the moment it arrives: a game closed or a pile switched
// off while its packs are still being laid keeps the whole of it.
TEST_F(CashPiles, PaymentCutShortMidFillingIsKeptWhole) {
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "game closed mid-filling" : "pile switched off and on");
        store.DeleteAll();
        LoadCafe();
        Till().LeaveMoney(300);  // 30 packs and 270 in the buffer, 7.5 s of laying
        // In 0.3 s at 0.025 s a pack about 12 of the 30 packs can be down, so the cut falls in the
        // middle of the filling.
        engine.RunSeconds(0.3);
        ASSERT_TRUE(Till().placing);
        ASSERT_LT(static_cast<int>(Till().packsRbs.size()), 30);
        // The saved count and buffer must add up to the whole payment already, although most packs
        // are not laid yet.
        EXPECT_EQ(store.GetInt(PileNumber() + "CashCount", -1) +
                      store.GetInt(PileNumber() + "CashBuffer", -1),
                  300);
        if (restart) {
            LoadCafe();
        } else {
            // The frame between the two switches lets the pile go through a frame while off, so
            // the filling is really interrupted before it resumes.
            Find("till/pile")->SetActive(false);
            engine.Frame();
            Find("till/pile")->SetActive(true);
        }
        RunUntilReady(Till());
        EXPECT_EQ(Till().HeldMoney(), 300);

        const int before = Coins();
        PlayerAt("till/pile");
        engine.RunSeconds(3);
        EXPECT_EQ(Coins() - before, 300);
        PlayerAway();
    }
}

}  // namespace
