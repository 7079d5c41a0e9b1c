// The UI as a scene file authors it: every field loads, and what it wires up works.
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "uitestkit.hpp"

namespace uitest {
namespace {

struct ContentProbe : Behaviour {
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void SetFlag(bool on) { calls.push_back(on ? "on" : "off"); }
};

// Scene files name this type and its methods as text, so they have to be registered before any
// scene loads. This runs while globals are initialised, ahead of the tests.
const bool registered = [] {
    RegisterType<ContentProbe>("UiContentProbe")
        .Base<Behaviour>()
        .Method("Hit", &ContentProbe::Hit)
        .Method("SetFlag", &ContentProbe::SetFlag);
    return true;
}();

class UiContent : public UiScene {
  protected:
    UiContent() : files(std::string(CAFE_SOURCE_DIR) + "/tests/engine/ui/content") {
        // The engine has to know the scene files before a test can load one, so this is done
        // during construction.
        files.Install(engine);
    }
    template <class T>
    T& Get(const char* id) {
        // Finds the object by the id written in the scene file, not by its name, and then takes
        // the component from it. Both checks print the id, so a failure shows which entry is
        // wrong.
        GameObject* o = engine.scene().FindByFileId(id);
        EXPECT_NE(o, nullptr) << id;
        T* t = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(t, nullptr) << id;
        return *t;
    }
    SceneFiles files;
};

TEST_F(UiContent, EveryAuthoredFieldLoads) {
    engine.LoadSceneNow(files.IndexOf("hud"));
    engine.Frame();
    Camera& cam = Get<Camera>("cam");
    EXPECT_EQ(Camera::main(), &cam);
    EXPECT_FLOAT_EQ(cam.fieldOfView, 45);
    EXPECT_FLOAT_EQ(cam.farClipPlane, 200);
    Canvas& canvas = Get<Canvas>("canvas");
    EXPECT_FLOAT_EQ(canvas.matchWidthOrHeight, 1);
    EXPECT_EQ(canvas.sortingOrder, 3);
    // The same id serves for the canvas and its group, since both components are on one object.
    EXPECT_FLOAT_EQ(Get<CanvasGroup>("canvas").alpha, 0.5f);
    Text& coins = Get<Text>("coins");
    EXPECT_EQ(coins.text, "120");
    EXPECT_EQ(coins.fontSize, 56);
    EXPECT_TRUE(coins.bold);
    EXPECT_EQ(coins.alignment, Text::Alignment::MiddleLeft);
    EXPECT_EQ(Get<UIRect>("coins").anchor, Vector2(0, 1));
    Image& buy = Get<Image>("buy");
    EXPECT_EQ(buy.sprite, "coin");
    EXPECT_EQ(buy.fillMethod, Image::FillMethod::Radial);
    EXPECT_FLOAT_EQ(buy.fillAmount, 0.25f);
    // The file gives the colour in hexadecimal bytes, and a channel is stored from 0 to 1: 0xb1 is
    // 177, and 177 / 255 is about 0.694.
    EXPECT_NEAR(buy.color.g, 0xb1 / 255.0f, 1e-4f);
    EXPECT_EQ(Get<Button>("buy").targetGraphic.get(), &buy);
    Toggle& vib = Get<Toggle>("vib");
    EXPECT_FALSE(vib.isOn);
    ASSERT_NE(vib.graphic.get(), nullptr);
    EXPECT_FALSE(vib.graphic->enabled());  // off: no check mark
    Joystick& stick = Get<Joystick>("stick");
    EXPECT_FLOAT_EQ(stick.radius, 120);
    EXPECT_FALSE(stick.wholeScreen);
    ASSERT_NE(stick.handle.get(), nullptr);
    // The handle is a reference to another object in the file, so its name is checked to prove it
    // was tied to the right one.
    EXPECT_EQ(stick.handle->gameObject().name, "Knob");
    Canvas& bubble = Get<Canvas>("bubble");
    EXPECT_EQ(bubble.renderMode, Canvas::RenderMode::WorldSpace);
    EXPECT_EQ(bubble.eventCamera(), &cam);
}

TEST_F(UiContent, AuthoredCallsRunOnTapsAndScriptCalls) {
    engine.LoadSceneNow(files.IndexOf("hud"));
    engine.Frame();
    ContentProbe& probe = Get<ContentProbe>("settings");
    Tap({540, 360});  // the buy button: 600 below the centre
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Hit"}));
    Tap({540, 960});  // the toggle in the middle
    // The file starts this toggle off, so one tap turns it on. Its authored SetFlag receives that
    // new value and logs "on".
    EXPECT_TRUE(Get<Toggle>("vib").isOn);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Hit", "on"}));
    // A call by name goes through the same setter as game code, so the change back to false is
    // announced to the authored calls.
    EXPECT_TRUE(Registry::Call(Get<Toggle>("vib"), "SetIsOn", false));
    EXPECT_EQ(probe.calls.back(), "off");
    EXPECT_TRUE(Registry::Call(Get<Joystick>("stick"), "ResetDirection"));
}

TEST_F(UiContent, JoystickAreaFromTheFileTakesDragsOnlyInsideIt) {
    engine.LoadSceneNow(files.IndexOf("hud"));
    engine.Frame();
    Joystick& stick = Get<Joystick>("stick");
    // This stick does not take the whole screen, so a touch outside its area must not start a
    // drag.
    Input::BeginTouch({540, 1700});  // above the area
    engine.Frame();
    EXPECT_FALSE(stick.dragging);
    // The first finger is lifted and a frame is run, so the next touch starts afresh instead of
    // continuing the refused one.
    Input::EndTouch();
    engine.Frame();
    Input::BeginTouch({540 + 60, 660});  // the ring sits at 300 below the centre
    engine.Frame();
    EXPECT_TRUE(stick.dragging);
    // The touch is 60 to the right of the ring's centre and the radius is 120, so the stick is
    // pushed halfway: 60 / 120 = 0.5.
    EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-4f);
}

TEST_F(UiContent, UnknownFillMethodNamesTheFieldAndTheChoices) {
    try {
        engine.LoadSceneNow(files.IndexOf("bad_fill"));
        // Reaching this line means that a wrong value was accepted without complaint.
        FAIL() << "the scene loaded";
    } catch (const ContentError& e) {
        std::string what = e.what();
        // The message is searched for its useful parts and not compared whole, so its wording can
        // change. An author should find the field and a valid choice in it.
        EXPECT_NE(what.find("bar"), std::string::npos) << what;
        EXPECT_NE(what.find("fillMethod"), std::string::npos) << what;
        EXPECT_NE(what.find("Spiral"), std::string::npos) << what;
        EXPECT_NE(what.find("Radial"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace uitest
