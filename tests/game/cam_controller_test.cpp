// The follow camera (offset, per-frame easing, the sub-target's third, standing still while
// paused, easing its smoothing back), its fade trigger for scenery in front of the player, and
// the world-space panels that stay parallel to the screen.
#include "game/core/cam_controller.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/screen.hpp"
#include "game/core/billboard.hpp"
#include "game/core/player_movement.hpp"

using namespace engine;
using namespace cafe;

namespace {

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    // The check is on the straight-line distance between the points, not on each coordinate, and a
    // distance equal to the tolerance still passes.
    if (Magnitude(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// The cafe's main camera (from its template) watching a player standing at the origin.
class FollowCamera : public ::testing::Test {
  protected:
    // Nothing here hands the player to the camera. The player is created with its layer and
    // PlayerMovement before the camera template is instantiated, and by the end of the first frame
    // the camera has taken it as its target. Keep that order when adding objects.
    FollowCamera() : files(SceneFiles::DefaultContentDir()) {
        Log::SetEcho(false);
        engine.SetFixedFrameTime(1.0f / 60.0f);
        player = &scene().Create("Player");
        player->set_layer(3);
        player->AddComponent<PlayerMovement>();
        camera = &Instantiate(files.Template(scene(), "MainCamera"));
        cam = camera->GetComponent<CamController>();
        engine.Frame();
        // Read after the first frame with the player at the origin, so this is the resting
        // position: GoalFor({0, 0, 0}) equals start, and the tests measure their expected moves
        // from it.
        start = camera->transform().position();
    }
    // The time scale and the screen size are static state that outlives this fixture's engine.
    // Putting them back here also covers a test that stops at a failed ASSERT while paused, which
    // would otherwise leave the next test paused.
    ~FollowCamera() override {
        Time::set_timeScale(1);
        Screen::Reset();
    }

    Scene& scene() { return engine.scene(); }
    Vector3 CamAt() const { return camera->transform().position(); }
    // The point the camera rests at for a target at `p`.
    Vector3 GoalFor(Vector3 p) const { return {p.x - cam->xOffset, start.y, p.z - cam->zOffset}; }
    // A frame lasts 1/60 s and a physics step 0.02 s, so some frames hold no step and a single
    // Frame() would not be enough. The loop has no limit of its own, so call it only while the
    // clock's physics steps advance.
    void RunPhysicsStep() {
        const auto before = engine.clock().fixedStepCount;
        while (engine.clock().fixedStepCount == before) engine.Frame();
    }

    Engine engine;
    SceneFiles files;
    // These are plain pointers to objects living in the engine's scene. The tests destroy objects
    // they made themselves, but not these, so the pointers hold for a whole test.
    GameObject* player = nullptr;
    GameObject* camera = nullptr;
    CamController* cam = nullptr;
    Vector3 start{0, 0, 0};
};

TEST_F(FollowCamera, TheMainCameraLooksDownOnThePlayerFromItsAuthoredOffset) {
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(Camera::main(), camera->GetComponent<Camera>());
    EXPECT_EQ(cam->GetTarget(), &player->transform());
    // The goal is the target's position minus the offset. For a target at the origin that is
    // (-xOffset, -zOffset), so a resting camera shows the offsets with their signs turned.
    EXPECT_FLOAT_EQ(cam->xOffset, -start.x);
    EXPECT_FLOAT_EQ(cam->zOffset, -start.z);
    EXPECT_EQ(cam->originSmooth, cam->camSmooth);
    // For a unit forward vector, -y is the sine of the downward pitch. A forward.y of -0.82, for
    // example, gives about 55 degrees, inside the range checked below.
    const float pitch = std::asin(-camera->transform().forward().y) * 180.0f / 3.14159265f;
    EXPECT_GE(pitch, 50);
    EXPECT_LE(pitch, 60);
    // Looking at the player: the player is near the middle of the screen.
    const Vector3 onScreen = Camera::main()->WorldToViewportPoint({0, 1, 0});
    EXPECT_NEAR(onScreen.x, 0.5f, 0.05f);
    EXPECT_NEAR(onScreen.y, 0.5f, 0.15f);
}

TEST_F(FollowCamera, CameraCoversOneMinusCamSmoothOfTheWayEachFrameAtItsOwnHeight) {
    const Quaternion rotation = camera->transform().rotation();
    // The target is raised to 0.5 as well, to show that its height is ignored: the goal keeps
    // start.y.
    player->transform().set_position({4, 0.5f, 2});
    const Vector3 goal = GoalFor({4, 0.5f, 2});
    // One frame covers 1 - camSmooth of the way. With a smoothing of 0.9 that would be a tenth:
    // 0.4 of the 4 units in x and 0.2 of the 2 units in z.
    engine.Frame();
    EXPECT_TRUE(Near(CamAt(), start + (goal - start) * (1 - cam->camSmooth)));
    EXPECT_EQ(CamAt().y, start.y);
    // The distance left is multiplied by camSmooth every frame, so at 0.9 less than a billionth of
    // it would remain after 200 frames. A smoothing much nearer to 1 would need more frames to
    // meet the tolerance.
    engine.RunFrames(200);
    EXPECT_TRUE(Near(CamAt(), goal, 1e-3f));
    EXPECT_EQ(CamAt().y, start.y);
    EXPECT_EQ(camera->transform().rotation(), rotation);
}

TEST_F(FollowCamera, SubTargetDrawsTheCameraAThirdOfTheWayAndSetsCamSmooth) {
    GameObject& shelf = scene().Create("Shelf");
    shelf.transform().set_position({9, 0, -3});
    ASSERT_TRUE(Registry::Call(*cam, "SetSubTarget", nullptr, &shelf));
    // Two parts player and one part shelf: with the shelf at (9, 0, -3) the camera rests as if its
    // target stood at (3, 0, -1).
    const Vector3 goal = (2.0f * GoalFor({0, 0, 0}) + GoalFor({9, 0, -3})) / 3.0f;
    engine.Frame();
    EXPECT_EQ(cam->camSmooth, 0.92f);
    EXPECT_TRUE(Near(CamAt(), start + (goal - start) * (1 - 0.92f)));
    engine.RunFrames(300);
    EXPECT_TRUE(Near(CamAt(), goal, 1e-3f));
    // subVector holds the camera position that would suit the shelf, with the offsets already
    // taken off, not the shelf's own position.
    EXPECT_TRUE(Near(cam->subVector, GoalFor({9, 0, -3})));

    // Only the sub-target itself clears it.
    GameObject& other = scene().Create("Other");
    cam->ResetSubTarget(&other.transform());
    EXPECT_EQ(cam->subTarget.get(), &shelf.transform());
    cam->ResetSubTarget(&shelf.transform());
    EXPECT_EQ(cam->subTarget.get(), nullptr);

    // The smoothing stays where the sub-target put it until it is eased back.
    cam->camSmooth = 0.5f;
    // With the sub-target cleared the goal is the player's alone again. That 0.5 survives 300
    // frames shows that plain following does not write camSmooth.
    engine.RunFrames(300);
    EXPECT_TRUE(Near(CamAt(), GoalFor({0, 0, 0}), 1e-3f));
    EXPECT_EQ(cam->camSmooth, 0.5f);
}

TEST_F(FollowCamera, PausedGameLeavesTheCameraWhereItIs) {
    struct Case {
        float timeScale;
        bool follows;
    };
    // The limit lies at exactly 1: slow motion at 0.5 or 0.99 holds the camera as still as a full
    // pause, while 1 and 2 let it follow.
    const std::vector<Case> cases = {
        {0, false}, {0.5f, false}, {0.99f, false}, {1, true}, {2, true}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "time scale " << c.timeScale);
        Time::set_timeScale(c.timeScale);
        // The player moves on in every case, so there is always a way to go. After the three still
        // cases the camera is 9 behind, and 12 once the first following case has moved the player.
        x += 3;
        player->transform().set_position({x, 0, 0});
        const Vector3 before = CamAt();
        engine.RunFrames(5);
        if (c.follows)
            EXPECT_GT(CamAt().x, before.x);
        else
            EXPECT_EQ(CamAt(), before);
    }
}

TEST_F(FollowCamera, ResetSmoothEndsExactlyOnTheRestingValueAfterAboutASecond) {
    struct Case {
        float from, origin;
    };
    // 0.5 -> 0.2: a plain blend at 1 lands a rounding away from 0.2.
    const std::vector<Case> cases = {{0.975f, 0.9f}, {0.92f, 0.9f}, {0.5f, 0.2f}, {0.8f, 0.95f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " back to " << c.origin);
        // The resting value is replaced for each case, so the blend is tried both downwards, as
        // from 0.975 to 0.9, and upwards, from 0.8 to 0.95.
        cam->originSmooth = c.origin;
        cam->camSmooth = c.from;
        cam->ResetSmooth();
        std::vector<float> values;
        // The limit of 200 steps turns a routine that never ends into a failed check below instead
        // of a hanging test. One value is stored per physics step, so the size of the list is the
        // number of steps taken.
        for (int step = 0; step < 200 && cam->runningRoutines() > 0; ++step) {
            RunPhysicsStep();
            values.push_back(cam->camSmooth);
        }
        ASSERT_EQ(cam->runningRoutines(), 0);
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.back(), c.origin);
        // One physics step of 0.02 s per fiftieth of the way, and one more to notice the end.
        EXPECT_GE(values.size(), 51u);
        EXPECT_LE(values.size(), 52u);
        float previous = c.from;
        for (float v : values) {
            // Comparing distances to the resting value works for both directions of the blend. A
            // step may leave the distance unchanged but must not increase it.
            EXPECT_LE(std::abs(v - c.origin), std::abs(previous - c.origin));
            previous = v;
        }
        // Ended: nothing writes the smoothing any more.
        cam->camSmooth = 0.3f;
        RunPhysicsStep();
        EXPECT_EQ(cam->camSmooth, 0.3f);
    }
}

TEST_F(FollowCamera, ResetSmoothWhilePausedWaitsForThePhysicsToRunAgain) {
    cam->camSmooth = 0.975f;
    Time::set_timeScale(0);
    cam->ResetSmooth();
    // Thirty frames are half a second of real time, enough for a blend driven by unscaled time to
    // have visibly changed the value.
    engine.RunFrames(30);
    EXPECT_EQ(cam->camSmooth, 0.975f);
    Time::set_timeScale(1);
    // The blend needs up to 52 physics steps of 0.02 s, or 1.04 s, so 1.2 s leaves some room.
    engine.RunSeconds(1.2);
    EXPECT_EQ(cam->camSmooth, cam->originSmooth);
}

TEST_F(FollowCamera, SwitchedOffCameraTakesItsRestingSmoothingAtOnce) {
    cam->camSmooth = 0.975f;
    cam->set_enabled(false);
    // No frame runs between this call and the check, so the value has to be set inside ResetSmooth
    // itself and not by a routine that finishes later.
    cam->ResetSmooth();
    EXPECT_EQ(cam->camSmooth, cam->originSmooth);
}

// ---- scenery in front of the camera -------------------------------------------------------

TEST_F(FollowCamera, SceneryOnLayerNineBetweenCameraAndPlayerTurnsSeeThrough) {
    // Seven units along the camera's forward puts the point on its line of sight. The camera is at
    // rest and the player does not move, so the point stays valid throughout the test.
    const Vector3 between = CamAt() + camera->transform().forward() * 7.0f;
    auto makeWall = [&](int layer, Vector3 at) -> Animator& {
        GameObject& wall = scene().Create("Wall");
        wall.set_layer(layer);
        wall.transform().set_position(at);
        wall.AddComponent<BoxCollider>().set_size({2, 2, 0.3f});
        return wall.AddComponent<Animator>();
    };
    Animator& wall = makeWall(9, between);
    // Each of these two walls differs from the first in one respect. This one stands almost in the
    // same place but on layer 0; the next has layer 9 but stands 12 units to the side.
    Animator& plain = makeWall(0, between + Vector3(0.2f, 0, 0));
    Animator& aside = makeWall(9, between + Vector3(12, 0, 0));
    // Three frames make 0.05 s, enough for two physics steps; a single frame might hold none, and
    // the trigger would have had no chance to react.
    engine.RunFrames(3);
    EXPECT_TRUE(wall.GetBool("ToTrans"));
    // Counting the entry is stricter than GetBool: it shows that the flag was never written at
    // all, not merely that it is false.
    EXPECT_EQ(plain.bools.count("ToTrans"), 0u);
    EXPECT_EQ(aside.bools.count("ToTrans"), 0u);

    // While a mini-game holds the camera, its follow controller is off; scenery still fades.
    cam->set_enabled(false);
    wall.transform().set_position(between + Vector3(20, 0, 0));
    engine.RunFrames(3);
    EXPECT_FALSE(wall.GetBool("ToTrans"));
    aside.transform().set_position(between);
    engine.RunFrames(3);
    EXPECT_TRUE(aside.GetBool("ToTrans"));
}

// ---- panels that face the screen ----------------------------------------------------------

TEST_F(FollowCamera, PanelsLookAlongTheCamerasForward) {
    for (bool always : {true, false}) {
        SCOPED_TRACE(always ? "always looking" : "looking when shown");
        // The angle set here lasts through the following frames because the follow camera changes
        // its position but not its rotation.
        camera->transform().set_eulerAngles({55, 0, 0});
        GameObject& bubble = scene().Create("Bubble");
        bubble.transform().set_position({2, 2.5f, 1});
        // The object is inactive while its components are added, so the render mode and
        // alwaysLookAt are already set when it is first shown.
        bubble.SetActive(false);
        Canvas& canvas = bubble.AddComponent<Canvas>();
        canvas.renderMode = Canvas::RenderMode::WorldSpace;
        Billboard& board = bubble.AddComponent<Billboard>();
        board.alwaysLookAt = always;
        bubble.SetActive(true);
        engine.Frame();
        EXPECT_EQ(canvas.worldCamera.get(), Camera::main());
        EXPECT_TRUE(Near(bubble.transform().forward(), camera->transform().forward()));

        camera->transform().set_eulerAngles({55, 30, 0});
        engine.Frame();
        const Vector3 turned = camera->transform().forward();
        // The camera turned while the panel was visible. A panel that looks when shown must keep
        // its old direction here, so a mismatch is the expected result for it.
        EXPECT_EQ(static_cast<bool>(Near(bubble.transform().forward(), turned)), always);

        bubble.SetActive(false);
        camera->transform().set_eulerAngles({50, -20, 0});
        // No frame runs before the check, so in both modes the turn has to happen during
        // activation itself.
        bubble.SetActive(true);
        EXPECT_TRUE(Near(bubble.transform().forward(), camera->transform().forward()));

        camera->transform().set_eulerAngles({60, 10, 0});
        ASSERT_TRUE(Registry::Call(board, "LookAtCamera"));
        EXPECT_TRUE(Near(bubble.transform().forward(), camera->transform().forward()));
        Destroy(bubble);
        engine.Frame();
    }
}

TEST_F(FollowCamera, AlwaysLookingPanelTurnsAgainWhenItOrItsCameraMoved) {
    // A bubble over a client's head, and an eye of its own on a rig (the main camera eases
    // after the player); the panel writes its turn only when something it follows moved.
    GameObject& client = scene().Create("Client");
    GameObject& head = scene().Create("Head", &client.transform());
    GameObject& bubble = scene().Create("Bubble", &head.transform());
    bubble.transform().set_localPosition({0, 2.5f, 0});
    Billboard& board = bubble.AddComponent<Billboard>();
    board.alwaysLookAt = true;
    GameObject& rig = scene().Create("Rig");
    GameObject& eye = scene().Create("Eye", &rig.transform());
    eye.transform().set_eulerAngles({55, 20, 0});
    GameObject& other = scene().Create("OtherEye");
    other.transform().set_eulerAngles({40, -70, 0});
    engine.Frame();  // started: it took the main camera
    board.camera = &eye.transform();
    engine.Frame();
    ASSERT_TRUE(Near(bubble.transform().forward(), eye.transform().forward()));

    // The version changes when the transform is written, so comparing it reveals a needless write
    // that would leave the direction the same and escape a check of forward().
    const unsigned still = bubble.transform().version();
    engine.RunFrames(3);
    EXPECT_EQ(still, bubble.transform().version()) << "nothing moved: no turn written";
    // The panel copies the eye's direction, not the line towards it, so moving the eye without
    // turning it must not cause a write.
    eye.transform().set_position({3, 9, -6});
    engine.Frame();
    EXPECT_EQ(still, bubble.transform().version()) << "the camera only slid: no turn written";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes build on one another and are not undone in between. They cover turns inherited
    // by the eye or the panel from their parents, where the object's own local rotation is
    // untouched, and a swapped camera pointer, where no transform moves at all.
    const Change changes[] = {
        {"the camera turned",
         [&] {
             eye.transform().set_eulerAngles({60, 35, 0});
         }},
        {"the camera's rig turned",
         [&] {
             rig.transform().set_eulerAngles({0, 25, 0});
         }},
        {"a parent of the panel turned",
         [&] {
             head.transform().set_eulerAngles({0, 80, 0});
         }},
        {"the panel's parent and then the client turned in one frame",
         [&] {
             head.transform().set_localEulerAngles({10, -30, 0});
             client.transform().set_eulerAngles({0, 140, 5});
         }},
        {"the panel turned by other code",
         [&] {
             bubble.transform().set_eulerAngles({0, 0, 90});
         }},
        {"another camera given", [&] { board.camera = &other.transform(); }},
        {"the first camera given back", [&] { board.camera = &eye.transform(); }},
    };
    for (const Change& c : changes) {
        c.make();
        engine.Frame();
        // Read again after every change, because the last two changes replace the camera and with
        // it the expected direction.
        const Transform* looking = board.camera.get();
        ASSERT_NE(looking, nullptr) << c.what;
        EXPECT_TRUE(Near(bubble.transform().forward(), looking->forward())) << c.what;
    }
    // A camera that is destroyed: the panel goes back to the main camera.
    Destroy(eye);
    engine.Frame();
    engine.Frame();
    EXPECT_TRUE(Near(bubble.transform().forward(), camera->transform().forward()));
}

}  // namespace

// ---- framing for the screen's shape --------------------------------------------------------

TEST_F(FollowCamera, FramingKeepsTheReferenceWidthOnNarrowerScreensAndTheHeightOnWiderOnes) {
    CamFraming* framing = camera->GetComponent<CamFraming>();
    ASSERT_NE(framing, nullptr);
    const float reference = framing->referenceFieldOfView;
    ASSERT_GT(reference, 0);
    // Half the view's width at distance 1 is the tangent of half the vertical angle times the
    // aspect. At 60 degrees and 9:16 that is 0.577 * 0.5625, about 0.325. To keep it on a 9:20
    // screen the vertical angle must grow to about 71.6 degrees.
    const float across = std::tan(reference * 0.5f * 3.14159265f / 180.0f) * 9.0f / 16.0f;
    struct Case {
        const char* screen;
        int width, height;
        bool keepsWidth;
    };
    // Screens up to 9:16 (0.5625) keep the width; the tablet at 0.75 and the landscape screen at
    // about 1.78 are wider and keep the reference angle.
    const Case cases[] = {
        {"9:16 phone", 1080, 1920, true}, {"9:20 phone", 1080, 2400, true},
        {"9:21 phone", 1080, 2520, true}, {"3:4 tablet", 1440, 1920, false},
        {"landscape", 1920, 1080, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Screen::SetSize(c.width, c.height);
        Time::set_timeScale(0);  // a paused game frames a changed window too
        engine.Frame();
        Time::set_timeScale(1);
        const float fov = camera->GetComponent<Camera>()->fieldOfView;
        if (c.keepsWidth) {
            const float aspect = float(c.width) / float(c.height);
            EXPECT_NEAR(std::tan(fov * 0.5f * 3.14159265f / 180.0f) * aspect, across, 1e-4f);
        } else {
            EXPECT_FLOAT_EQ(fov, reference);
        }
    }
    // A sliver of a window asks for no view wider than the widest; framing off frames nothing.
    EXPECT_FLOAT_EQ(framing->FieldOfViewFor(0.01f), CamFraming::kWidestView);
    // A reference aspect of 0 switches the framing off. The 33 set below is a marker: the 9:20
    // screen would otherwise have it overwritten in the next frame.
    framing->referenceAspect = 0;
    Screen::SetSize(1080, 2400);
    camera->GetComponent<Camera>()->fieldOfView = 33;
    engine.Frame();
    EXPECT_FLOAT_EQ(camera->GetComponent<Camera>()->fieldOfView, 33);
}
