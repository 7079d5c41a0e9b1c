// The mini-game frame: the hand-over of camera, main canvas, carried stack and player at the
// start and their return (in order, with the end's waits), the camera pose kept from the very
// first start, the progress bar's ten-frame fill, the trigger under a station, and the
// manager's offers in list order.
#include "game/minigames/mini_game.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/physics/collider.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/cam_controller.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/core/tweens.hpp"
#include "game/minigames/mini_game_manager.hpp"
#include "game/minigames/mini_game_trigger.hpp"

using namespace engine;
using namespace cafe;

namespace {

// One frame of game time. The timing checks below allow two or three of these as slack, since an
// event is noticed at a frame's edge.
constexpr float kFrame = 1.0f / 60.0f;

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    // Compares the straight-line distance, not each axis, so an error spread over three axes adds
    // up against a single tolerance. The failure text prints both points because a bare false
    // would hide how far off they are.
    if (Magnitude(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// One station with a mini-game in a small cafe: the real player, main camera, joystick and
// motion effects, a main canvas with a canvas group, and a carried ingredient.
class MiniGameFrame : public ::testing::Test {
  protected:
    // Echo, recent log lines, prefs, services and the held joystick are reached through static
    // calls and outlive a test, so they are put in a known state before the scene is built. The
    // player, camera and main canvas are made before the station, and the first frame runs once
    // all of them exist.
    MiniGameFrame() : files(SceneFiles::DefaultContentDir()) {
        Log::SetEcho(false);
        Log::ClearRecent();
        Prefs::Use(&store);
        Services::Reset();
        // Ties game time to frames: each Frame() moves the clock by kFrame, which is what lets the
        // tests state durations in seconds with a slack in frames.
        engine.SetFixedFrameTime(kFrame);
        Joystick::SetHeld({0, 0});
        engine.NewScene();
        GameObject& floor = scene().Create("Floor");
        NavFloor& f = floor.AddComponent<NavFloor>();
        // The floor is 0.1 thick and centred at -0.05, so its top lies at y = 0, the height at
        // which the player and the stations are placed. It reaches 30 units each way, well past
        // every station used here.
        f.center = {0, -0.05f, 0};
        f.size = {60, 0.1f, 60};
        scene().Create("Tweens").AddComponent<Tweens>();
        Instantiate(files.Template(scene(), "Joystick"));
        player = &Instantiate(files.Template(scene(), "Player"), Vector3{0, 0, 0}, Identity());
        movement = player->GetComponent<PlayerMovement>();
        stack = player->GetComponentInChildren<PickUpObjects>();
        camera = &Instantiate(files.Template(scene(), "MainCamera"));
        follow = camera->GetComponent<CamController>();
        mainCanvas = &scene().Create("MainCanvas");
        mainCanvas->AddComponent<Canvas>();
        mainGroup = &mainCanvas->AddComponent<CanvasGroup>();
        // Nothing here assigns the game's player or main canvas. The start test expects both to be
        // filled, so the frame after this must come before any start.
        game = &MakeStation("Station", {0, 0, 8});
        engine.Frame();
        GameObject& item = Instantiate(files.Template(scene(), "Ingredient_Tomato"));
        stack->PickUpNoCopy(item);
        // Half a second lets the item's hop end, so the carried stack is at rest when a test
        // begins.
        engine.RunSeconds(0.5);
    }
    // The time scale is global and would leak into the next test. Prefs holds a pointer to the
    // store member, which is destroyed right after this body, so the pointer has to be dropped
    // here.
    ~MiniGameFrame() override {
        Time::set_timeScale(1);
        Prefs::Use(nullptr);
    }

    Scene& scene() { return engine.scene(); }

    // A station carrying a mini-game: its canvas with a bar (in a frame that pulses), a
    // close-up pose above it, a zone (shown) and the trigger the player is parked beside.
    MiniGame& MakeStation(const std::string& name, Vector3 at) {
        // Builds the station unrotated, so the offsets below are also world offsets. The game's
        // references are set by hand before its first frame. It makes no MiniGameTrigger and no
        // collider, so tests start the game by a direct call unless they add both.
        GameObject& station = scene().Create(name);
        station.transform().set_position(at);
        MiniGame& g = station.AddComponent<MiniGame>();
        GameObject& canvas = scene().Create(name + "Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<CanvasGroup>();
        // The nesting matters: the pulse is looked for on the bar's grandparent, so Bar must sit
        // under Back and Back under Frame.
        GameObject& frame = scene().Create("Frame", &canvas.transform());
        GameObject& back = scene().Create("Back", &frame.transform());
        GameObject& bar = scene().Create("Bar", &back.transform());
        g.miniGameCanvas = &canvas;
        g.progressBar = &bar.AddComponent<Image>();
        GameObject& pose = scene().Create("CloseUp", &station.transform());
        // Four units up and three back from the station, tilted 50 degrees. For the station at (0,
        // 0, 8) the close-up is at (0, 4, 5).
        pose.transform().set_position(at + Vector3{0, 4, -3});
        pose.transform().set_eulerAngles({50, 0, 0});
        g.cameraPosition = &pose.transform();
        GameObject& zone = scene().Create("Zone", &station.transform());
        g.interactionZone = &zone;
        GameObject& trigger = scene().Create("Trigger", &station.transform());
        // Two units in front of the station. For the station at (0, 0, 8) the trigger is at (0, 0,
        // 6), and the player, parked one unit to its right, ends at (1, 0, 6).
        trigger.transform().set_localPosition({0, 0, -2});
        g.SetMiniGameTrigger(&trigger.transform());
        return g;
    }

    // True only if every renderer under the stack is enabled, with inactive objects counted too.
    // An empty stack also reads as shown, so the check means something only because the fixture
    // puts an item there.
    bool StackShown() const {
        for (MeshRenderer* r : stack->GetComponentsInChildren<MeshRenderer>(true))
            if (!r->enabled()) return false;
        return true;
    }
    Vector3 CamAt() const { return camera->transform().position(); }
    // Runs frames until `done` holds; the game time it took (or -1 after `limit` seconds).
    double RunUntil(const std::function<bool()>& done, double limit = 10) {
        // The condition is tested before the first frame, so one that already holds gives 0 and a
        // timeout gives -1. That is why callers assert a result greater than 0: it proves both
        // that the event came and that it had not come already.
        const double from = Time::time();
        while (Time::time() - from < limit) {
            if (done()) return Time::time() - from;
            engine.Frame();
        }
        return -1;
    }

    // Members are destroyed in reverse order, so the engine outlives the files and the store. The
    // raw pointers further down borrow objects of the engine's scene and own nothing.
    Engine engine;
    SceneFiles files;
    MemoryStore store;
    GameObject* player = nullptr;
    PlayerMovement* movement = nullptr;
    PickUpObjects* stack = nullptr;
    GameObject* camera = nullptr;
    CamController* follow = nullptr;
    GameObject* mainCanvas = nullptr;
    CanvasGroup* mainGroup = nullptr;
    MiniGame* game = nullptr;
};

// Everything up to the flight is checked with no frame in between, so the hand-over has to be
// complete when Try_StartMiniGame returns; only the camera flight and the player's walk take time.
TEST_F(MiniGameFrame, StartTakesCameraCanvasStackAndPlayer) {
    ASSERT_EQ(game->player.get(), movement);
    ASSERT_EQ(game->mainCanvas.get(), mainCanvas);
    EXPECT_FALSE(game->miniGameCanvas->activeSelf());
    Camera* cam = camera->GetComponent<Camera>();
    // Read before the start, which replaces the camera's near clip with the game's own and keeps
    // this one in originalNearClipPlane.
    const float ownNearClip = cam->nearClipPlane;
    // A part-filled bar makes the reset to 0 visible; a bar left at its default could pass by
    // chance.
    game->progressBar->fillAmount = 0.7f;

    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    EXPECT_TRUE(game->gameInProgress);
    EXPECT_FLOAT_EQ(game->progressBar->fillAmount, 0);
    EXPECT_FALSE(game->interactionZone->activeSelf());
    EXPECT_FLOAT_EQ(game->originalNearClipPlane, ownNearClip);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, game->nearClipPlane);
    EXPECT_FALSE(follow->enabled());
    EXPECT_TRUE(game->camIsMoving);
    EXPECT_TRUE(game->miniGameCanvas->activeSelf());
    EXPECT_FLOAT_EQ(mainGroup->alpha, 0);
    EXPECT_FALSE(StackShown());
    EXPECT_FALSE(movement->enabled());
    const Transform& trigger = *game->miniGameTrigger;
    // The start sends the player to a spot one unit along the trigger's right side, here (1, 0,
    // 6), and not onto the trigger itself.
    EXPECT_TRUE(Near(player->GetComponent<NavAgent>()->destination(),
                     trigger.position() + trigger.right(), 0.01f));

    const double flight = RunUntil([&] { return !game->camIsMoving; });
    EXPECT_NEAR(flight, game->transitionDuration, 2 * kFrame);
    EXPECT_TRUE(Near(CamAt(), game->cameraPosition->position(), 0.01f));
    // The extra seconds serve two checks: the camera must stay at the close-up while the player
    // moves, and the player needs time to walk the roughly six units from the origin.
    engine.RunSeconds(3);
    EXPECT_TRUE(Near(CamAt(), game->cameraPosition->position(), 0.01f));
    EXPECT_TRUE(Near(player->transform().position(), trigger.position() + trigger.right(), 0.1f));
}

TEST_F(MiniGameFrame, EndGivesEverythingBackInOrderWithItsWaits) {
    // Must be read before the start, since this is the pose the camera has to come back to.
    const Vector3 before = CamAt();
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    engine.RunSeconds(2);
    Camera* cam = camera->GetComponent<Camera>();

    // The checks that follow run before any frame. They split the end into what returns at once
    // and what has to wait for the camera: follow, player and the in-progress flag.
    game->EndMiniGame();
    // At once: the canvas swap, the near clip, the stack; the camera starts back.
    EXPECT_FLOAT_EQ(cam->nearClipPlane, game->originalNearClipPlane);
    EXPECT_FALSE(game->miniGameCanvas->activeSelf());
    EXPECT_FLOAT_EQ(mainGroup->alpha, 1);
    EXPECT_TRUE(StackShown());
    EXPECT_TRUE(game->camIsMoving);
    EXPECT_FALSE(follow->enabled());
    EXPECT_FALSE(movement->enabled());
    EXPECT_TRUE(game->gameInProgress);

    const double d = game->transitionDuration;
    // Timed from the end call, as no frame has run since. The later times are added onto this one,
    // so each is also counted from the end.
    const double landed = RunUntil([&] { return !game->camIsMoving; });
    EXPECT_NEAR(landed, d, 2 * kFrame);
    EXPECT_TRUE(Near(CamAt(), before, 0.01f));
    // On the frame the flight lands, follow is still off. Were it on already, it could pull the
    // camera off the pose just checked.
    EXPECT_FALSE(follow->enabled());

    // A physics step after the flight, follow and player come back in the same frame.
    const double followBack = landed + RunUntil([&] { return follow->enabled(); });
    // Not before the flight is over, and at most three frames after it, which leaves room for the
    // physics step and for the frame edges.
    EXPECT_GE(followBack, d);
    EXPECT_LE(followBack, d + 3 * kFrame);
    EXPECT_TRUE(movement->enabled());
    EXPECT_TRUE(game->gameInProgress);

    // The game stays in progress for two more durations after the player is free. With d at one
    // second, follow returns at about 1 s and the flag clears at about 3 s after the end.
    const double idle = followBack + RunUntil([&] { return !game->gameInProgress; });
    EXPECT_NEAR(idle - followBack, 2 * d, 2 * kFrame);
}

TEST_F(MiniGameFrame, CameraReturnsToThePoseOfTheVeryFirstStart) {
    const Vector3 firstPose = CamAt();
    const Vector3 firstAngles = camera->transform().eulerAngles();
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    ASSERT_TRUE(game->savedCamera);
    // Kept to show that the second start uses the same saved object instead of making a new one
    // with a newer pose.
    GameObject* saved = game->savedCamera.get();
    engine.RunSeconds(1.5);
    game->EndMiniGame();
    // The whole end must run out before the next start, or its remaining waits would overlap the
    // second game.
    ASSERT_GT(RunUntil([&] { return !game->gameInProgress; }), 0);

    // The player walks elsewhere and the camera follows it there.
    movement->GoTo(Vector3{-6, 0, -4});
    engine.RunSeconds(4);
    const Vector3 elsewhere = CamAt();
    // Guards the test itself: if the camera had not moved away, returning to the first pose would
    // prove nothing.
    ASSERT_FALSE(Near(elsewhere, firstPose, 1.0f));

    // The first start hid the zone, and a hidden zone refuses, so it must be shown again before
    // the second start.
    game->SetInteractionZone(true);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    EXPECT_EQ(game->savedCamera.get(), saved);
    EXPECT_TRUE(Near(saved->transform().position(), firstPose));
    engine.RunSeconds(1.5);
    game->EndMiniGame();
    // Stops at the landing and not at the end of the game, because follow comes back soon after
    // and moves the camera off the pose being checked.
    ASSERT_GT(RunUntil([&] { return !game->camIsMoving; }), 0);
    EXPECT_TRUE(Near(CamAt(), firstPose, 0.01f));
    EXPECT_TRUE(Near(camera->transform().eulerAngles(), firstAngles, 0.05f));
    // Then the follow controller takes it back toward the player.
    RunUntil([&] { return follow->enabled(); });
    // Four seconds of follow must carry the camera more than one unit from the first pose, which
    // shows that the pose is passed through and not held.
    engine.RunSeconds(4);
    EXPECT_FALSE(Near(CamAt(), firstPose, 1.0f));
}

TEST_F(MiniGameFrame, HiddenZoneRefusesAndTakesNothing) {
    game->SetInteractionZone(false);
    // Set by hand so that the refusal can be seen to clear it; left false, the check after the
    // call would pass without any work done.
    game->gameInProgress = true;
    EXPECT_FALSE(game->Try_StartMiniGame(*player));
    EXPECT_FALSE(game->gameInProgress);
    EXPECT_TRUE(follow->enabled());
    EXPECT_TRUE(movement->enabled());
    EXPECT_FLOAT_EQ(mainGroup->alpha, 1);
    EXPECT_TRUE(StackShown());
    // No saved pose means the refusal comes before the camera is touched. Otherwise a refused
    // start would fix the pose for later games.
    EXPECT_FALSE(game->savedCamera);
}

TEST_F(MiniGameFrame, GameWithoutZoneAlwaysStartsAndWarns) {
    scene().Destroy(*game->interactionZone);
    // The frame lets the destruction take effect, so the game's reference reads as empty. The log
    // is cleared after it, so that the warning found has to come from the start.
    engine.Frame();
    Log::ClearRecent();
    EXPECT_TRUE(game->Try_StartMiniGame(*player));
    bool warned = false;
    for (const std::string& line : Log::Recent())
        if (line.find("interactionZone") != std::string::npos) warned = true;
    EXPECT_TRUE(warned);
}

TEST_F(MiniGameFrame, EndWithoutCameraFlowOutLeavesCameraCanvasAndStackToTheNextGame) {
    // With this off, the end closes the game's own canvas and frees the player but leaves camera,
    // main canvas and stack as the start set them, so a following game can take over without a
    // flight between.
    game->cameraFlowOut = false;
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    engine.RunSeconds(1.5);
    const Vector3 closeUp = CamAt();
    game->EndMiniGame();
    ASSERT_GT(RunUntil([&] { return !game->gameInProgress; }), 0);
    EXPECT_TRUE(Near(CamAt(), closeUp, 0.01f));
    EXPECT_FALSE(follow->enabled());
    EXPECT_FLOAT_EQ(mainGroup->alpha, 0);
    EXPECT_FALSE(StackShown());
    EXPECT_FALSE(game->miniGameCanvas->activeSelf());
    EXPECT_TRUE(movement->enabled());
}

TEST_F(MiniGameFrame, BarReachesItsValueInExactlyTenFrames) {
    Image& bar = *game->progressBar;
    // The outer frame, two levels above the bar: the fill changes on the bar and the pulse on this
    // object's scale.
    Transform& frame = *bar.transform().parent()->parent();
    bar.fillAmount = 0.2f;
    game->StartRoutine(game->SetSliderValue(0.6f));
    // Starting the routine does not move the bar; the first step belongs to the next frame. So
    // seen[0] is the value after step one.
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.2f);
    std::vector<float> seen;
    bool pulsed = false;
    // Two frames more than the fill needs, so that an overshoot or an eleventh step would show.
    for (int i = 0; i < 12; ++i) {
        engine.Frame();
        seen.push_back(bar.fillAmount);
        if (!ApproxEqual(frame.localScale(), vec::one)) pulsed = true;
    }
    // The distance 0.6 - 0.2 = 0.4 is split into ten steps of 0.04: 0.24 after the first frame,
    // 0.28 after the second, 0.6 after the tenth.
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(seen[i], 0.2f + 0.04f * (i + 1), 1e-5f) << i;
    EXPECT_FLOAT_EQ(seen[11], 0.6f);
    EXPECT_TRUE(pulsed);
}

TEST_F(MiniGameFrame, PlayerWalkingIntoTheTriggerStartsTheGame) {
    GameObject& trigger = game->miniGameTrigger->gameObject();
    auto& box = trigger.AddComponent<BoxCollider>();
    // A trigger volume reports contact without blocking, so the player can walk into it. At two
    // units a side around z = 6 it starts at z = 5, clear of the player at the origin.
    box.set_isTrigger(true);
    box.set_size({2, 2, 2});
    trigger.AddComponent<MiniGameTrigger>();
    engine.Frame();
    // The component is given no game; by the end of this frame it has found the one on the station
    // above it, and the game still points back to this trigger.
    EXPECT_EQ(trigger.GetComponent<MiniGameTrigger>()->connectedMiniGame.get(), game);
    EXPECT_EQ(game->miniGameTrigger.get(), &trigger.transform());
    movement->GoTo(trigger.transform().position());
    // A result above 0 rules out a game that was already running before the player had moved.
    EXPECT_GT(RunUntil([&] { return game->gameInProgress; }), 0);
    EXPECT_FALSE(movement->enabled());
}

TEST_F(MiniGameFrame, TriggerWithoutGameAboveSaysSo) {
    GameObject& loose = scene().Create("LooseTrigger");
    // Created at the scene's root, so no parent can supply a game; the message has to appear by
    // the end of the first frame.
    loose.AddComponent<MiniGameTrigger>();
    engine.Frame();
    bool said = false;
    for (const std::string& line : Log::Recent())
        if (line.find("MiniGame not connected!") != std::string::npos) said = true;
    EXPECT_TRUE(said);
}

// Three listed stations; the manager offers one at a time, every interval after a game ends.
class MiniGameOffers : public MiniGameFrame {
  protected:
    // All zones start hidden, since a visible one would read as an offer and would also make the
    // manager wait again. The interval and the list are set before the frame that starts the
    // manager, so its first wait already uses them.
    MiniGameOffers() {
        games = {game, &MakeStation("Second", {6, 0, 8}), &MakeStation("Third", {-6, 0, 8})};
        for (MiniGame* g : games) g->interactionZone->SetActive(false);
        GameObject& m = scene().Create("MiniGameManager");
        manager = &m.AddComponent<MiniGameManager>();
        manager->waitForMinigame = kMinutes;
        for (MiniGame* g : games) manager->miniGames.emplace_back(g);
        engine.Frame();
    }
    static constexpr float kMinutes = 0.05f;  // three seconds
    // waitForMinigame is given in minutes, so 0.05 of it is an interval of 3 seconds of game time.
    static constexpr double kInterval = kMinutes * 60.0;

    // The index of the one shown zone (-1 none, -2 several).
    int Offered() const {
        // The first visible zone stores its index and a further one turns it into -2, which stays:
        // with zones 0 and 2 shown the value goes -1, 0, -2. Tests waiting for a value of 0 or
        // more therefore time out if two offers stand together.
        int shown = -1;
        for (int i = 0; i < 3; ++i)
            if (games[i]->interactionZone && games[i]->interactionZone->activeSelf())
                shown = shown == -1 ? i : -2;
        return shown;
    }
    // Plays the offered game through to its end.
    void Play(int i) {
        // A failed assertion here leaves Play but not the calling test. Play also returns while
        // the end is still running, so the caller's next wait covers the camera flight as well as
        // the interval.
        ASSERT_TRUE(games[i]->Try_StartMiniGame(*player));
        engine.RunSeconds(0.5);
        games[i]->EndMiniGame();
    }

    std::vector<MiniGame*> games;
    MiniGameManager* manager = nullptr;
};

TEST_F(MiniGameOffers, OffersSkipStationsNotInTheCafeAndWrapRound) {
    // Hides the station itself and not just its zone, so it remains in the manager's list but is
    // not in the cafe.
    games[1]->gameObject().SetActive(false);
    EXPECT_EQ(MiniGameManager::Instance, manager);
    // This flag is true while the manager waits out an interval and false once an offer stands, as
    // the loop below confirms.
    EXPECT_TRUE(manager->inProgress);
    std::vector<int> offers;
    for (int round = 0; round < 4; ++round) {
        const double waited = RunUntil([&] { return Offered() >= 0; }, 20);
        // Must be above 0: a zero would mean that the game just played left its zone visible and
        // was counted as a new offer.
        EXPECT_GT(waited, 0) << round;
        offers.push_back(Offered());
        EXPECT_FALSE(manager->inProgress);
        Play(offers.back());
    }
    // The list is walked as 0, skip 1, 2, then round again to 0, skip 1, 2.
    EXPECT_EQ(offers, (std::vector<int>{0, 2, 0, 2}));
}

// A listed game with no zone to show cannot be offered: it is skipped and said, and the
// offers go on with the others rather than waiting for it to be played.
TEST_F(MiniGameOffers, GameWithoutZoneIsSkippedAndTheOffersGoOn) {
    games[1]->interactionZone = nullptr;
    Log::ClearRecent();
    std::vector<int> offers;
    // Four offers take two passes over the list, so the game without a zone is met more than once.
    for (int round = 0; round < 4; ++round) {
        ASSERT_GT(RunUntil([&] { return Offered() >= 0; }, 20), 0) << "round " << round;
        offers.push_back(Offered());
        Play(offers.back());
    }
    EXPECT_EQ(offers, (std::vector<int>{0, 2, 0, 2}));
    bool said = false;
    for (const std::string& line : Log::Recent())
        if (line.find("'Second' has no interaction zone") != std::string::npos) said = true;
    EXPECT_TRUE(said);
}

TEST_F(MiniGameOffers, NextOfferComesOneIntervalAfterTheGameEnds) {
    ASSERT_GT(RunUntil([&] { return Offered() == 0; }), 0);
    ASSERT_TRUE(games[0]->Try_StartMiniGame(*player));
    // Ended with no frame after the start. The flight back still takes its full duration, as the
    // next check shows.
    games[0]->EndMiniGame();
    // The end calls the manager once the camera is back: a flight and a physics step later.
    const double toAccess = RunUntil([&] { return manager->inProgress; });
    EXPECT_NEAR(toAccess, games[0]->transitionDuration, 3 * kFrame);
    // Measured from the moment the manager is called, so the 3 seconds do not include the camera's
    // flight.
    const double toOffer = RunUntil([&] { return Offered() >= 0; }, 20);
    EXPECT_NEAR(toOffer, kInterval, 2 * kFrame);
    EXPECT_EQ(Offered(), 1);
}

TEST_F(MiniGameOffers, UnplayedOfferStandsAndNothingElseIsOffered) {
    ASSERT_GT(RunUntil([&] { return Offered() == 0; }), 0);
    // Four intervals is 12 seconds, enough for several more offers if the manager went on without
    // the first being played.
    engine.RunSeconds(4 * kInterval);
    EXPECT_EQ(Offered(), 0);
    EXPECT_FALSE(manager->inProgress);
    // Only a listed game's end asks for the next offer.
    MiniGame* unlisted = &MakeStation("Unlisted", {0, 0, -8});
    engine.Frame();
    manager->SetAccess(unlisted);
    EXPECT_FALSE(manager->inProgress);
}

TEST_F(MiniGameOffers, ZoneAlreadyShownAtTheIteratorMeansAnotherInterval) {
    games[0]->interactionZone->SetActive(true);
    // 0.1 s past the first interval, so the manager has looked at game 0 and found its zone
    // already visible. It must then wait again without moving on.
    engine.RunSeconds(kInterval + 0.1);
    EXPECT_TRUE(manager->inProgress);
    EXPECT_EQ(manager->iterator, 0);
    // This zone is visible because the test showed it, not because the manager offered it; the
    // iterator still at 0 tells the two apart.
    EXPECT_EQ(Offered(), 0);
    games[0]->interactionZone->SetActive(false);
    // Brings the time to about 6.1 s, just past the second interval. The zone is hidden by now, so
    // game 0 is offered and the iterator moves to 1.
    engine.RunSeconds(kInterval);
    EXPECT_EQ(Offered(), 0);
    EXPECT_EQ(manager->iterator, 1);
}

}  // namespace
