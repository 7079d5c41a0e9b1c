// The window's mouse and keys reaching the game: raw window events go through the
// translator and the bridge into the engine's input, as `cafe play` feeds them.
#include "render/input_bridge.hpp"

#include <GLFW/glfw3.h>

#include "engine/core/scenefile.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/player_movement.hpp"
#include "render/input_translator.hpp"
#include "scene_kit.hpp"

namespace render_test {
namespace {

// Raw events queue in `window` until Frames hands them on, one translated frame before each engine
// frame, so a test sends its events first and then runs frames to see their effect. The
// preferences and the held joystick are shared by the whole process, so the constructor resets
// them for each test.
class InputBridgeTest : public SceneKit {
  protected:
    InputBridgeTest() {
        Prefs::Use(&store);
        Services::Reset();
        Joystick::SetHeld({0, 0});
    }
    // This body runs before the members are destroyed, so the preferences let go of `store` while
    // it still exists.
    ~InputBridgeTest() override { Prefs::Use(nullptr); }

    // One frame of the play loop's input: the translator's frame fed to the engine.
    void Frames(int count) {
        // The engine steps 1/60 s a frame, so 60 frames are one second of play. Input goes in
        // first, so that the same frame acts on it.
        for (int i = 0; i < count; ++i) {
            bridge.Feed(window.NextFrame());
            engine.Frame();
        }
    }
    // The cursor at a framebuffer pixel (origin bottom-left), as the window reports it.
    void CursorAt(glm::vec2 pixel) { window.CursorMoved(pixel.x, kScreen.y - pixel.y); }

    // The cafe's player, camera and joystick from their templates on a wide floor.
    void LoadPlayerScene() {
        SceneFiles files(SceneFiles::DefaultContentDir());
        files.LoadFile(engine.NewScene("player"),
                       std::string(CAFE_SOURCE_DIR) + "/tests/scenarios/fixtures/player.json");
        engine.Frame();
    }
    GameObject& Player() { return *scene().FindByFileId("player"); }

    MemoryStore store;
    // Both sizes are the same, so CursorAt only has to flip y, without scaling.
    render::InputTranslator window{kScreen, kScreen};
    render::InputBridge bridge;
};

TEST_F(InputBridgeTest, AQuickClickOnAButtonReachesItsListener) {
    Canvas& canvas = MakeCanvas();
    Image& image = MakeElement<Image>(canvas.transform(), "Buy", {0, -200, 0}, {300, 120});
    Button& button = image.gameObject().AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&clicks] { ++clicks; });
    engine.Frame();

    // The button's middle: 100 pixels below the screen's on a half-size canvas.
    CursorAt({270, 380});
    window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    // Press and release both arrive before a single frame has run. Sampling the button's state
    // once a frame would miss the click, so it has to survive in the translator, and the extra
    // frames leave room to play it out.
    window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    Frames(3);
    EXPECT_EQ(clicks, 1);

    // Down on the button but up elsewhere is no click; nor is a click beside it.
    window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    Frames(1);
    // The button covers 150 by 60 pixels, up to y = 410, so this point is well above it.
    CursorAt({270, 700});
    Frames(1);
    // The first release ends the press begun on the button; the pair after it is a whole click
    // beside the button, again queued within one frame.
    window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    Frames(4);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputBridgeTest, ADragOffTheButtonsWalksThePlayerWithTheHandleUnderTheFinger) {
    LoadPlayerScene();
    const Vector3 start = Player().transform().position();
    auto* stick = scene().FindObjectOfType<Joystick>();
    ASSERT_NE(stick, nullptr);

    CursorAt({270, 300});
    window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    Frames(1);
    // The cursor moves in 10-pixel steps with a frame after each, ending at x = 320, where the
    // handle is expected.
    for (int step = 1; step <= 5; ++step) {
        CursorAt({270 + 10 * step, 300});
        Frames(1);
    }
    EXPECT_TRUE(stick->dragging);
    EXPECT_NEAR(stick->handlePosition.x, 320, 0.5);
    EXPECT_NEAR(stick->handlePosition.y, 300, 0.5);
    // No further events come during this second: a finger held still must keep the player walking.
    // Right on the stick is +x in the world, with hardly any drift along z.
    Frames(60);
    const Vector3 walked = Player().transform().position() - start;
    EXPECT_GT(walked.x, 2.0f);
    EXPECT_NEAR(walked.z, 0.0f, 0.2f);

    window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    Frames(2);
    EXPECT_FALSE(stick->dragging);
    EXPECT_TRUE(Player().GetComponent<cafe::PlayerMovement>()->stay);
    const Vector3 stopped = Player().transform().position();
    // The player may still slide a little after the release, hence a small allowance over half a
    // second instead of an exact match.
    Frames(30);
    EXPECT_LT(glm::length(Player().transform().position() - stopped), 0.3f);
}

TEST_F(InputBridgeTest, ArrowsAndWasdSteerAndEscapeReachesTheGame) {
    LoadPlayerScene();
    const Vector3 start = Player().transform().position();
    window.Key(GLFW_KEY_UP, GLFW_PRESS);
    // One press event has to count as held for the whole second, until the release arrives. Up
    // walks towards +z.
    Frames(60);
    window.Key(GLFW_KEY_UP, GLFW_RELEASE);
    EXPECT_GT(Player().transform().position().z - start.z, 2.0f);

    window.Key(GLFW_KEY_A, GLFW_PRESS);
    Frames(2);
    // The steering value is read directly here, so two frames are enough and no distance has to
    // build up.
    EXPECT_LT(Input::state().moveKeys().x, 0.0f);
    window.Key(GLFW_KEY_A, GLFW_RELEASE);
    Frames(1);
    EXPECT_EQ(Input::state().moveKeys().x, 0.0f);

    window.Key(GLFW_KEY_ESCAPE, GLFW_PRESS);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // Without a release event the key stays held, but its down edge must last for one frame only.
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
}

TEST_F(InputBridgeTest, APressOnAButtonIsNotADrag) {
    LoadPlayerScene();
    Canvas& canvas = MakeCanvas("Buttons", 3);
    // At half scale this button covers 150 pixels each way around the screen's middle, x from 195
    // to 345 and y from 405 to 555.
    Image& image = MakeElement<Image>(canvas.transform(), "Hire", {0, 0, 0}, {300, 300});
    image.gameObject().AddComponent<Button>();
    engine.Frame();
    auto* stick = scene().FindObjectOfType<Joystick>();
    ASSERT_NE(stick, nullptr);
    const Vector3 start = Player().transform().position();
    CursorAt({270, 480});
    window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    Frames(1);
    // This is the same 50 pixels to the right that walk the player in the drag test, and it stays
    // on the button. What differs is where the press began, and that must keep the joystick out of
    // it.
    CursorAt({320, 480});
    Frames(30);
    EXPECT_FALSE(stick->dragging);
    EXPECT_LT(glm::length(Player().transform().position() - start), 0.01f);
    window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    Frames(1);
}

}  // namespace
}  // namespace render_test
