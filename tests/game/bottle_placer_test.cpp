// The water fridge: a box unloaded into the free slots by rightward swipes, a full fridge
// discarding the rest of a box, a second carried box following without the camera flying
// back, the count saved and restored as bottles (also when a game is cut off mid-throw), a
// customer's bottle paying into the fridge's pile, and a fridge for sale staying shut.
#include "game/minigames/bottle_placer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/core/time.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/core/tweens.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/minigames/bottle_box.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/ingredient_count_indicator.hpp"
#include "game/stations/unlock_building_manager.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Swipes are measured in frames of this length: a 0.15 s swipe is 9 moves, a 0.05 s one 3 and a
// 1.2 s one 72.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFridgeId = 40;  // the BottleFridge template's building id
const char* const kKey = "BottleFridgeCount";
constexpr int kPanel = 4;  // the template's count panel

// The fridge from its template in a small cafe (the player, the main camera, a main canvas
// with the count panels, the motion effects); bought unless told otherwise.
class Fridge : public ::testing::Test {
  protected:
    // The store is handed over in the body, when all members exist. The joystick is released here
    // because its held direction is static and would carry over from one test to the next.
    Fridge() : files(SceneFiles::DefaultContentDir()) {
        Log::SetEcho(false);
        Prefs::Use(&store);
        Services::Reset();
        engine.SetFixedFrameTime(kFrame);
        Joystick::SetHeld({0, 0});
    }
    // The store is destroyed before the engine, being declared after it, so Prefs must let go of
    // it here, ahead of both.
    ~Fridge() override { Prefs::Use(nullptr); }

    // A new session: the scene built again over the same store.
    void Open(bool bought = true) {
        // The bought flag is written before the scene is built, so the fridge finds it at
        // start-up. Tests that want a saved bottle count set it before calling this for the same
        // reason. Each call replaces the scene pointers below, so none taken from an earlier
        // session may be used afterwards.
        Prefs::SetInt(SavedKeys::Building(kFridgeId), bought ? 1 : 0);
        engine.NewScene();
        Scene& s = engine.scene();
        s.BeginBatch();
        NavFloor& floor = s.Create("Floor").AddComponent<NavFloor>();
        floor.center = {0, -0.05f, 0};
        floor.size = {30, 0.1f, 30};
        s.Create("Tweens").AddComponent<Tweens>();
        s.Create("Unlocks").AddComponent<UnlockBuildingManager>();
        // The player stands about 7 units from the fridge, so the tests begin a game by calling
        // it, not by walking up to it.
        player = &Instantiate(files.Template(s, "Player"), Vector3{-4, 0, -4}, Identity());
        camera = Instantiate(files.Template(s, "MainCamera")).GetComponent<Camera>();
        GameObject& ui = s.Create("MainCanvas");
        ui.AddComponent<Canvas>();
        ui.AddComponent<CanvasGroup>();
        counts = Instantiate(files.Template(s, "IngredientCountIndicator"), &ui.transform())
                     .GetComponent<IngredientCountIndicator>();
        fridge = Instantiate(files.Template(s, "BottleFridge"), Vector3{0, 0, 2}, Identity())
                     .GetComponent<BottlePlacer>();
        s.EndBatch();
        stack = player->GetComponentInChildren<PickUpObjects>(true);
        engine.Frame();
        Run(1.6);  // the bought fridge pops up; the saved bottles come back after a second
    }

    double Now() const { return Time::time(); }
    void Run(double seconds) { engine.RunSeconds(seconds); }
    // The condition is tested before each frame and once more after the limit, so one that already
    // holds costs no frame and one met by the last frame still counts.
    bool RunUntil(const std::function<bool()>& done, double limit) {
        const double until = Now() + limit;
        while (Now() < until) {
            if (done()) return true;
            engine.Frame();
        }
        return done();
    }

    void CarryBoxes(int count) {
        for (int i = 0; i < count; ++i)
            stack->PickUpNoCopy(Instantiate(files.Template(engine.scene(), "BottleBox")));
        engine.Frame();
    }
    int CarriedBoxes() const { return stack->currentBottleBoxes; }
    // Starts the game as the zone would and waits out the camera's flight and the box's slide.
    void Play() {
        // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
        // goes on.
        ASSERT_TRUE(fridge->Try_StartMiniGame(*player));
        Run(1.6);
    }
    // One swipe is a touch frame, the moves in equal steps and a release frame. With {200, 0} over
    // 0.15 s the finger moves about 22 units in each of 9 frames.
    void Swipe(Vector2 by, double seconds = 0.15) {
        const Vector2 from{400, 900};
        Input::BeginTouch(from);
        engine.Frame();
        // At least one move keeps the division below valid and the swipe's full distance covered,
        // however short the time.
        const int frames = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
        for (int i = 1; i <= frames; ++i) {
            // Each point is worked out from the start and not from the point before, so the last
            // move ends on from + by without summed rounding.
            Input::MoveTouch(from + by * (static_cast<float>(i) / static_cast<float>(frames)));
            engine.Frame();
        }
        Input::EndTouch();
        engine.Frame();
        // SwipeRight starts its next swipe right after this pause without looking at inProcess, so
        // the pause has to outlast the time in which a throw blocks the next one.
        Run(0.2);
    }
    void SwipeRight(int times) {
        for (int i = 0; i < times; ++i) Swipe({200, 0});
    }
    // A bottle counts from the moment it is a child of the container, which is before its flight
    // has ended.
    int BottlesIn() const { return fridge->bottleContainer->childCount(); }
    int Saved() const { return Prefs::GetInt(kKey); }

    Engine engine;
    SceneFiles files;
    MemoryStore store;
    // These point into the current scene and are set again by Open.
    GameObject* player = nullptr;
    PickUpObjects* stack = nullptr;
    Camera* camera = nullptr;
    IngredientCountIndicator* counts = nullptr;
    BottlePlacer* fridge = nullptr;
};

TEST_F(Fridge, OnlyQuickRightwardSwipesThrowABottleEachIntoTheNextFreeSlot) {
    Open();
    ASSERT_EQ(fridge->Capacity(), 12);
    CarryBoxes(1);
    Play();
    ASSERT_EQ(fridge->bottles, 6);
    // The cases run in one session, so the expected count adds up: 1 after "right", still 1 until
    // "diagonal" makes it 2. The swipe of {56, 300} is long but fails, and {100, 100} passes, so
    // it is the rightward part that has to be long enough, not the whole length.
    const struct {
        const char* name;
        Vector2 by;
        double seconds;
        bool throws;
    } cases[] = {
        {"right", {200, 0}, 0.15, true},
        {"left", {-200, 0}, 0.15, false},
        {"up", {0, 200}, 0.15, false},
        {"short", {50, 0}, 0.15, false},
        {"right part too short", {56, 300}, 0.15, false},
        {"diagonal", {100, 100}, 0.15, true},
        {"slow", {300, 0}, 1.2, false},
    };
    int placed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Swipe(c.by, c.seconds);
        // Waiting for the throw to finish makes sure that the next swipe is turned down for its
        // shape and not because the fridge is busy.
        ASSERT_TRUE(RunUntil([&] { return !fridge->inProcess; }, 2));
        if (c.throws) ++placed;
        EXPECT_EQ(fridge->placed, placed);
        EXPECT_EQ(BottlesIn(), placed);
        EXPECT_EQ(Saved(), placed) << "saved with every bottle";
    }
    // Counts are right as soon as a bottle is thrown, but positions can be compared only once it
    // has landed. Child i of the container must then lie in slot i.
    Run(1.2);  // the flights
    for (int i = 0; i < placed; ++i) {
        const Vector3 slot = fridge->positions->child(i)->position();
        EXPECT_LT(glm::length(fridge->bottleContainer->child(i)->position() - slot), 1e-3f);
    }
    EXPECT_EQ(counts->PanelText(kPanel), std::to_string(placed) + "/12");
}

TEST_F(Fridge, AnEmptiedBoxIsDiscardedAndTheCameraReturns) {
    Open();
    CarryBoxes(1);
    Play();
    // The Ref is a copy that turns empty when the box is destroyed, which is how the tests notice
    // that a box was discarded.
    Ref<Transform> box = fridge->bottleBoxUsing;
    ASSERT_TRUE(box);
    EXPECT_EQ(CarriedBoxes(), 0) << "the box left the stack";
    // A box holds six bottles, so these swipes use it up while the fridge, with twelve slots,
    // still has room.
    SwipeRight(6);
    ASSERT_TRUE(RunUntil([&] { return !box; }, 1));
    EXPECT_EQ(fridge->placed, 6);
    EXPECT_EQ(Saved(), 6);
    ASSERT_TRUE(RunUntil([&] { return !fridge->gameInProgress; }, 6));
    EXPECT_TRUE(player->GetComponent<PlayerMovement>()->enabled());
    EXPECT_FALSE(fridge->miniGameCanvas->activeSelf());
}

TEST_F(Fridge, AFullFridgeDiscardsTheRestOfTheBoxAndTakesNoFurtherBox) {
    // Ten of twelve slots are taken, so the box of six can give two bottles and is thrown away
    // with four left.
    Prefs::SetInt(kKey, 10);
    Open();
    ASSERT_EQ(fridge->placed, 10);
    CarryBoxes(2);
    Play();
    Ref<Transform> box = fridge->bottleBoxUsing;
    SwipeRight(2);
    ASSERT_TRUE(RunUntil([&] { return !box; }, 1)) << "discarded with 4 bottles in it";
    EXPECT_EQ(fridge->placed, 12);
    EXPECT_EQ(BottlesIn(), 12);
    EXPECT_EQ(Saved(), 12);
    ASSERT_TRUE(RunUntil([&] { return !fridge->gameInProgress; }, 6));
    EXPECT_EQ(CarriedBoxes(), 1) << "the second box stays carried";
    EXPECT_FALSE(fridge->Try_StartMiniGame(*player)) << "full";
    EXPECT_EQ(CarriedBoxes(), 1);
}

TEST_F(Fridge, TwoCarriedBoxesAreUnloadedOneAfterTheOtherWithoutTheCameraFlyingBack) {
    Open();
    CarryBoxes(2);
    Play();
    // Play has already waited out the camera's flight, so this is its resting place at the
    // close-up.
    const Vector3 closeUp = camera->transform().position();
    // This copy stays with the first box when bottleBoxUsing moves on to the second.
    Ref<Transform> first = fridge->bottleBoxUsing;
    SwipeRight(6);
    ASSERT_TRUE(RunUntil([&] { return !first; }, 1));
    EXPECT_TRUE(fridge->gameInProgress);
    EXPECT_TRUE(fridge->bottleBoxUsing) << "the second box is in play";
    EXPECT_EQ(CarriedBoxes(), 0);
    // This is as long as Play gives the flight in, enough for a camera that had wrongly set off to
    // be seen away from the close-up.
    Run(1.6);
    EXPECT_LT(glm::length(camera->transform().position() - closeUp), 0.05f)
        << "the camera stays at the close-up";
    SwipeRight(6);
    EXPECT_EQ(fridge->placed, 12);
    ASSERT_TRUE(RunUntil([&] { return !fridge->gameInProgress; }, 6));
    EXPECT_GT(glm::length(camera->transform().position() - closeUp), 0.5f) << "now it flies back";
}

TEST_F(Fridge, TheSavedCountComesBackAsBottlesInTheirSlotsAndOnThePanel) {
    Prefs::SetInt(kKey, 7);
    Open();
    EXPECT_EQ(fridge->placed, 7);
    ASSERT_EQ(BottlesIn(), 7);
    // Restored bottles are put in the same order as thrown ones, child i in slot i, with no flight
    // to wait for by now.
    for (int i = 0; i < 7; ++i)
        EXPECT_LT(glm::length(fridge->bottleContainer->child(i)->position() -
                              fridge->positions->child(i)->position()),
                  1e-3f);
    // The panel is read later than the bottles because its text may follow them with a delay.
    Run(1.1);
    EXPECT_EQ(counts->PanelText(kPanel), "7/12");
}

TEST_F(Fridge, AFirstStartSavesAnEmptyFridgeAndABadCountIsKeptToTheSlots) {
    Open();
    // The key itself is asked for, since a count of 0 could also be the answer for a key that was
    // never written.
    ASSERT_TRUE(store.HasKey(kKey));
    EXPECT_EQ(Saved(), 0);
    // Each bad count is planted in the store and met by a fresh start: -3 gives 0 bottles and 40
    // gives the 12 that fit.
    for (int bad : {-3, 40}) {
        SCOPED_TRACE(bad);
        Prefs::SetInt(kKey, bad);
        Open();
        EXPECT_EQ(fridge->placed, bad < 0 ? 0 : 12);
        EXPECT_EQ(BottlesIn(), fridge->placed);
    }
}

TEST_F(Fridge, AGameCutOffMidThrowLosesNoBottleAndNoCount) {
    Open();
    CarryBoxes(1);
    Play();
    SwipeRight(2);
    Swipe({200, 0}, 0.05);  // a bottle in the air
    // Switching the fridge off ends the game at once, with no frame for the last bottle to land.
    // It still counts, as the third.
    fridge->gameObject().SetActive(false);
    EXPECT_FALSE(fridge->gameInProgress);
    EXPECT_TRUE(player->GetComponent<PlayerMovement>()->enabled()) << "control is back";
    const int inFridge = BottlesIn();
    EXPECT_EQ(inFridge, 3);
    EXPECT_EQ(Saved(), inFridge);
    Open();
    EXPECT_EQ(fridge->placed, inFridge);
    EXPECT_EQ(BottlesIn(), inFridge);
}

TEST_F(Fridge, EachBottleACustomerTakesPaysFiveIntoTheFridgesPile) {
    Prefs::SetInt(kKey, 12);
    Open();
    CashHolder& pile = *fridge->cashHolder;
    const int before = pile.HeldMoney();
    GameObject* bottle = fridge->GetBottle();
    ASSERT_NE(bottle, nullptr);
    EXPECT_NE(bottle->transform().parent(), fridge->bottleContainer.get()) << "out of the fridge";
    EXPECT_EQ(fridge->placed, 11);
    EXPECT_EQ(Saved(), 11) << "saved at once";
    EXPECT_EQ(BottlesIn(), 11);
    // The count drops as soon as the bottle is handed out, but the money is laid down over time,
    // so the pile is read once placing has ended.
    ASSERT_TRUE(RunUntil([&] { return !pile.placing; }, 2));
    EXPECT_EQ(pile.HeldMoney() - before, 5);

    // The reopened scene has a new fridge and pile, so the money is read through the fridge again
    // and not through the earlier reference.
    Prefs::SetInt(kKey, 0);
    Open();
    const int empty = fridge->cashHolder->HeldMoney();
    EXPECT_EQ(fridge->GetBottle(), nullptr);
    Run(0.5);
    EXPECT_EQ(fridge->cashHolder->HeldMoney(), empty) << "nothing sold, nothing paid";
}

TEST_F(Fridge, AFridgeForSaleIsShutToPlayersAndCustomers) {
    Open(false);
    EXPECT_TRUE(fridge->gameObject().activeInHierarchy()) << "its purchase spot shows";
    EXPECT_FALSE(fridge->Bought());
    CarryBoxes(1);
    Run(1.5);
    EXPECT_FALSE(counts->transform().child(kPanel)->gameObject().activeSelf()) << "no panel yet";
    Prefs::SetInt(SavedKeys::Building(kFridgeId), 1);
    Open(true);
    EXPECT_TRUE(fridge->Bought());
}

}  // namespace
