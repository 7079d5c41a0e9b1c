// Way pointers: once the wallet holds the target, the camera glides to the pointed object and
// back while the player stands still, an arrow and the path line lead the player there until
// within 5 units; each pointer fires once per device, one show runs at a time, and the show runs
// in real time, so a frozen game (an advert) does not stop it.
#include "game/progression/tutor_point_on.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/camera.hpp"
#include "game/core/cam_controller.hpp"
#include "game/core/player_movement.hpp"
#include "game/customers/line_controller.hpp"
#include "game/economy/wallet.hpp"
#include "game/minigames/mini_game.hpp"

using namespace engine;
using namespace cafe;

namespace {

class WayPointers : public ::testing::Test {
  protected:
    WayPointers() {
        Prefs::Use(&store);
        TutorPointOn::isInProgress = false;
        engine.SetFixedFrameTime(1.0f / 60.0f);
        Scene& scene = engine.scene();
        player = &scene.Create("Player");
        movement = &player->AddComponent<PlayerMovement>();
        GameObject& camObject = scene.Create("MainCamera");
        camObject.transform().set_position({0, 10, -8});
        camObject.AddComponent<Camera>().isMain = true;
        cam = &camObject.AddComponent<CamController>();
        wallet = &scene.Create("MoneyCounter").AddComponent<Wallet>();
        engine.Frame();
    }
    ~WayPointers() override {
        Prefs::Use(nullptr);
        TutorPointOn::isInProgress = false;
    }

    // A pointer on an object `name` at `at`, switched off until the test enables it.
    TutorPointOn& MakePointer(const std::string& name, Vector3 at, bool showTheWay = true) {
        GameObject& spot = engine.scene().Create(name);
        spot.transform().set_position(at);
        spot.SetActive(false);
        GameObject& arrow = engine.scene().Create(name + "Arrow");
        GameObject& lineObject = engine.scene().Create(name + "Line");
        LineController& line = lineObject.AddComponent<LineController>();
        // One segment, shown as if drawn before: stopping the line hides it.
        engine.scene().Create(name + "Segment").transform().SetParent(&lineObject.transform());
        TutorPointOn& p = spot.AddComponent<TutorPointOn>();
        p.showTheWay = showTheWay;
        p.moneyTarget = 200;
        p.arrow = &arrow;
        p.line = &line;
        return p;
    }
    static LineController& LineOf(TutorPointOn& p) { return *p.line; }
    static bool SegmentShown(LineController& line) {
        return line.transform().child(0)->gameObject().activeSelf();
    }

    void SetCoins(int coins) { wallet->coins = coins; }
    // Runs frames until `done` holds, for at most `seconds` of real time; the real seconds
    // it took.
    template <class F>
    double RunUntil(F done, double seconds) {
        const double start = engine.clock().realtime;
        while (!done() && engine.clock().realtime - start < seconds) engine.Frame();
        return engine.clock().realtime - start;
    }
    void RunReal(double seconds) {
        const double end = engine.clock().realtime + seconds;
        while (engine.clock().realtime < end) engine.Frame();
    }

    MemoryStore store;
    Engine engine;
    GameObject* player = nullptr;
    PlayerMovement* movement = nullptr;
    CamController* cam = nullptr;
    Wallet* wallet = nullptr;
};

// ---- the show -----------------------------------------------------------------------------

TEST_F(WayPointers, MoneyAlreadyThereStartsTheShowAfterAFewFramesAndGuidesThePlayerThere) {
    SetCoins(250);
    TutorPointOn& p = MakePointer("OvenSpot", {20, 0, 0});
    p.gameObject().SetActive(true);
    const double ready = RunUntil([] { return TutorPointOn::isInProgress; }, 1.0);
    EXPECT_LT(ready, 0.25) << "at most ten frames and the first wallet check passes at once";
    EXPECT_EQ(store.GetInt("OvenSpot200_Pointed"), 1) << "saved as the show starts";
    EXPECT_FALSE(movement->enabled());
    EXPECT_TRUE(p.arrow->activeSelf());
    EXPECT_EQ(p.arrow->transform().position(), p.transform().position());
    LineController& line = LineOf(p);
    EXPECT_TRUE(line.gameObject().activeSelf());
    EXPECT_TRUE(line.set);
    EXPECT_EQ(line.startPoint.get(), &player->transform());
    EXPECT_EQ(line.endPoint.get(), &p.transform());

    RunReal(0.15);
    EXPECT_EQ(cam->GetTarget(), &p.transform());
    EXPECT_FLOAT_EQ(cam->camSmooth, 0.975f);
    RunReal(2.0);  // held on the object for 2 s
    EXPECT_EQ(cam->GetTarget(), &player->transform());
    EXPECT_FALSE(movement->enabled());
    RunReal(1.0);
    EXPECT_TRUE(movement->enabled());
    EXPECT_TRUE(TutorPointOn::isInProgress);
    RunReal(1.2);
    EXPECT_FALSE(TutorPointOn::isInProgress);

    // Guiding until the player is within 5 units.
    RunReal(1.0);
    EXPECT_TRUE(p.arrow->activeSelf());
    EXPECT_TRUE(line.set);
    player->transform().set_position({15.5f, 0, 0});
    RunReal(0.2);
    EXPECT_FALSE(p.arrow->activeSelf());
    EXPECT_FALSE(line.set);
    EXPECT_FALSE(SegmentShown(line)) << "stopped through SetWork(false), which hides the segments";
    EXPECT_FALSE(line.gameObject().activeSelf());
}

TEST_F(WayPointers, ThePointerWaitsForTheWalletAndTheAuthoredDelay) {
    SetCoins(100);
    TutorPointOn& p = MakePointer("ShelfSpot", {20, 0, 0});
    p.waiting = 1.5f;
    p.gameObject().SetActive(true);
    RunReal(5.0);
    EXPECT_FALSE(TutorPointOn::isInProgress);
    EXPECT_FALSE(store.HasKey("ShelfSpot200_Pointed"));
    SetCoins(200);
    const double took = RunUntil([] { return TutorPointOn::isInProgress; }, 3.0);
    EXPECT_TRUE(TutorPointOn::isInProgress);
    EXPECT_LE(took, 2.05) << "the wallet is checked every 2 s";
}

TEST_F(WayPointers, AFiredPointerNeverFiresAgainOnThisDevice) {
    SetCoins(500);
    TutorPointOn& p = MakePointer("HallSpot", {20, 0, 0});
    p.gameObject().SetActive(true);
    RunUntil([] { return TutorPointOn::isInProgress; }, 1.0);
    RunUntil([] { return !TutorPointOn::isInProgress; }, 6.0);
    p.gameObject().SetActive(false);
    p.arrow->SetActive(true);
    p.gameObject().SetActive(true);
    RunReal(3.0);
    EXPECT_FALSE(TutorPointOn::isInProgress);
    EXPECT_FALSE(p.arrow->activeSelf()) << "a pointer that fired only hides its arrow";

    // Another launch on the same device.
    store.SetInt("GateSpot200_Pointed", 1);
    TutorPointOn& q = MakePointer("GateSpot", {-20, 0, 0});
    q.gameObject().SetActive(true);
    RunReal(3.0);
    EXPECT_FALSE(TutorPointOn::isInProgress);
    EXPECT_TRUE(movement->enabled());
}

TEST_F(WayPointers, TwoPointersReadyTogetherShowOneAfterTheOther) {
    struct Case {
        const char* what;
        int coinsAtStart;  // the money arrives 3 s later when below the target
    };
    const Case cases[] = {
        {"the money is there when they are enabled", 400},
        {"the money arrives while both watch the wallet", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.DeleteAll();
        TutorPointOn::isInProgress = false;
        SetCoins(c.coinsAtStart);
        const std::string tag = c.coinsAtStart > 0 ? "A" : "B";
        TutorPointOn& first = MakePointer("Left" + tag, {20, 0, 0}, false);
        TutorPointOn& second = MakePointer("Right" + tag, {-20, 0, 0}, false);
        first.gameObject().SetActive(true);
        second.gameObject().SetActive(true);
        if (c.coinsAtStart == 0) {
            RunReal(3.0);
            SetCoins(400);
        }
        // Frame by frame: the camera follows at most one pointed object at a time, and the
        // second key is saved only after the first show has ended.
        std::vector<double> fired;
        const double start = engine.clock().realtime;
        bool wasInProgress = false;
        double firstEnded = -1;
        while (engine.clock().realtime - start < 14.0) {
            engine.Frame();
            const int keys = store.HasKey("Left" + tag + "200_Pointed") +
                             store.HasKey("Right" + tag + "200_Pointed");
            while (static_cast<int>(fired.size()) < keys) fired.push_back(engine.clock().realtime);
            if (wasInProgress && !TutorPointOn::isInProgress && firstEnded < 0)
                firstEnded = engine.clock().realtime;
            wasInProgress = TutorPointOn::isInProgress;
        }
        ASSERT_EQ(fired.size(), 2u);
        ASSERT_GT(firstEnded, 0);
        EXPECT_GE(fired[1], firstEnded);
        EXPECT_GE(fired[1] - fired[0], 5.1) << "a show without the way lasts 5.2 s";
        EXPECT_FALSE(TutorPointOn::isInProgress);
        EXPECT_TRUE(movement->enabled());
        first.gameObject().SetActive(false);
        second.gameObject().SetActive(false);
    }
}

TEST_F(WayPointers, TheShowRunsInRealTimeWhileTheGameIsFrozen) {
    SetCoins(300);
    TutorPointOn& p = MakePointer("DriveSpot", {20, 0, 0}, false);
    p.gameObject().SetActive(true);
    RunUntil([] { return TutorPointOn::isInProgress; }, 1.0);
    ASSERT_TRUE(TutorPointOn::isInProgress);
    Time::set_timeScale(0);  // an advert starts
    const double took = RunUntil([] { return !TutorPointOn::isInProgress; }, 10.0);
    EXPECT_FALSE(TutorPointOn::isInProgress);
    EXPECT_NEAR(took, 5.2, 0.1) << "0.1 + 3 + 1 + 0.1 + 1 s of real time";
    EXPECT_TRUE(movement->enabled());
    EXPECT_EQ(cam->GetTarget(), &player->transform());
    Time::set_timeScale(1);
}

// A show that comes while a mini-game holds the player (the fridge's, say) leaves the player
// to it: handing the stick back would let the player walk off with the game still running.
TEST_F(WayPointers, AShowDuringAMiniGameLeavesThePlayerHeldByIt) {
    SetCoins(300);
    movement->set_enabled(false);  // the mini-game has the player
    TutorPointOn& p = MakePointer("FridgeSpot", {20, 0, 0}, false);
    p.gameObject().SetActive(true);
    RunUntil([] { return TutorPointOn::isInProgress; }, 1.0);
    ASSERT_TRUE(TutorPointOn::isInProgress);
    RunUntil([] { return !TutorPointOn::isInProgress; }, 10.0);
    EXPECT_EQ(cam->GetTarget(), &player->transform());
    EXPECT_FALSE(movement->enabled()) << "still the mini-game's";

    // Switched off mid-show, it gives nothing back either.
    TutorPointOn& q = MakePointer("TableSpot", {-20, 0, 0}, false);
    q.gameObject().SetActive(true);
    RunUntil([] { return TutorPointOn::isInProgress; }, 1.0);
    ASSERT_TRUE(TutorPointOn::isInProgress);
    RunReal(0.5);
    q.gameObject().SetActive(false);
    EXPECT_FALSE(movement->enabled());
}

// The player walks into the fridge's zone as the show begins: the fridge's game starts while
// the show holds the player, and the show's end leaves the player to the game.
TEST_F(WayPointers, AMiniGameStartedDuringTheShowKeepsThePlayerAfterIt) {
    SetCoins(300);
    TutorPointOn& p = MakePointer("OvenSpot", {20, 0, 0}, false);
    p.gameObject().SetActive(true);
    RunUntil([] { return TutorPointOn::isInProgress; }, 1.0);
    ASSERT_TRUE(TutorPointOn::isInProgress);
    ASSERT_FALSE(movement->enabled());
    MiniGame& fridge = engine.scene().Create("Fridge").AddComponent<MiniGame>();
    fridge.gameInProgress = true;  // it took the player as the camera left
    RunUntil([] { return !TutorPointOn::isInProgress; }, 10.0);
    EXPECT_FALSE(movement->enabled()) << "the fridge's game still has the player";

    // Switched off mid-show while a game runs, the pointer leaves the player to it as well.
    TutorPointOn& q = MakePointer("TableSpot", {-20, 0, 0}, false);
    movement->set_enabled(true);
    q.gameObject().SetActive(true);
    RunUntil([] { return TutorPointOn::isInProgress; }, 1.0);
    ASSERT_TRUE(TutorPointOn::isInProgress);
    q.gameObject().SetActive(false);
    EXPECT_FALSE(movement->enabled());
    fridge.gameInProgress = false;
}

TEST_F(WayPointers, APointerSwitchedOffMidShowGivesTheCameraAndThePlayerBack) {
    SetCoins(300);
    TutorPointOn& p = MakePointer("DoorSpot", {20, 0, 0});
    TutorPointOn& next = MakePointer("NextSpot", {-20, 0, 0});
    p.gameObject().SetActive(true);
    RunUntil([] { return TutorPointOn::isInProgress; }, 1.0);
    RunReal(0.5);
    ASSERT_EQ(cam->GetTarget(), &p.transform());
    p.gameObject().SetActive(false);
    EXPECT_FALSE(TutorPointOn::isInProgress);
    EXPECT_TRUE(movement->enabled());
    EXPECT_EQ(cam->GetTarget(), &player->transform());
    EXPECT_FALSE(LineOf(p).set);
    EXPECT_TRUE(store.HasKey("DoorSpot200_Pointed"));
    // The next pointer gets its turn.
    next.gameObject().SetActive(true);
    RunUntil([] { return TutorPointOn::isInProgress; }, 1.0);
    EXPECT_TRUE(store.HasKey("NextSpot200_Pointed"));
}

TEST_F(WayPointers, ThePointerWithoutTheWayHoldsTheCameraThreeSecondsAndLeavesArrowAndLine) {
    SetCoins(300);
    TutorPointOn& p = MakePointer("BarSpot", {20, 0, 0}, false);
    p.gameObject().SetActive(true);
    RunUntil([] { return TutorPointOn::isInProgress; }, 1.0);
    EXPECT_FALSE(p.arrow->activeSelf());
    EXPECT_FALSE(LineOf(p).set);
    RunReal(0.15 + 2.5);
    EXPECT_EQ(cam->GetTarget(), &p.transform()) << "still held after 2.5 s";
    RunReal(0.6);
    EXPECT_EQ(cam->GetTarget(), &player->transform());
}

// ---- the template ---------------------------------------------------------------------------

TEST(WayPointerTemplate, ACopyPointsAtItsOwnSpotUnderItsOwnNameAndTarget) {
    MemoryStore store;
    Prefs::Use(&store);
    TutorPointOn::isInProgress = false;
    store.SetInt("Coins", 160);
    {
        Engine engine;
        engine.SetFixedFrameTime(1.0f / 60.0f);
        SceneFiles files(SceneFiles::DefaultContentDir());
        files.LoadFile(engine.NewScene("pointers"),
                       CAFE_SOURCE_DIR "/tests/game/content/pointers/cafe.json");
        engine.RunSeconds(0.5);
        GameObject* spot = engine.scene().FindByFileId("ovenPointer");
        ASSERT_NE(spot, nullptr);
        TutorPointOn* p = spot->GetComponent<TutorPointOn>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->moneyTarget, 150);
        ASSERT_TRUE(p->arrow);
        EXPECT_TRUE(p->arrow->transform().IsChildOf(spot->transform()));
        EXPECT_TRUE(TutorPointOn::isInProgress);
        EXPECT_EQ(store.GetInt("OvenPointer150_Pointed"), 1);
        EXPECT_TRUE(p->arrow->activeSelf());
        EXPECT_EQ(p->arrow->transform().position(), spot->transform().position());
        EXPECT_FALSE(engine.scene().FindObjectOfType<PlayerMovement>(true)->enabled());
    }
    TutorPointOn::isInProgress = false;
    Prefs::Use(nullptr);
}

}  // namespace
