// Buttons and toggles: what a tap, a mouse click or a script click makes them do.
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "uitestkit.hpp"

namespace uitest {
namespace {

// A behaviour with methods that authored calls name.
struct CallProbe : Behaviour {
    // Names and arguments in the order they arrived, so a test can check the count and the
    // sequence of calls at once.
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void SetFlag(bool on) { calls.push_back(on ? "on" : "off"); }
    void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
};

// Registration happens while globals are initialised, before any test runs. Authored calls hold
// just a method name as text, so the methods must be registered before such a call is made. The
// bool merely gives the lambda a place to run.
const bool registered = [] {
    RegisterType<CallProbe>("UiCallProbe")
        .Base<Behaviour>()
        .Method("Hit", &CallProbe::Hit)
        .Method("SetFlag", &CallProbe::SetFlag)
        .Method("Add", &CallProbe::Add);
    return true;
}();

// Each test starts with one canvas already in the scene. The reference stays bound for the whole
// test, so tests destroy children of the canvas and leave the canvas itself alone.
class ButtonTest : public UiScene {
  protected:
    ButtonTest() : canvas(MakeCanvas()) {}
    // A button at `at` whose clicks are counted.
    Button& CountedButton(const std::string& name, Vector2 at, int& clicks) {
        Button& b = MakeButton(canvas.transform(), name, at);
        // The listener keeps a reference to the caller's counter, not a copy. The counter has to
        // outlive the last click the button can receive.
        b.onClick.AddListener([&clicks] { ++clicks; });
        return b;
    }
    Canvas& canvas;
};

TEST_F(ButtonTest, TapOnAButtonClicksItOnceWhenTheFingerComesUp) {
    int clicks = 0;
    CountedButton("Buy", {540, 960}, clicks);
    // The touch is 20 right of and 10 above the button's centre, so the hit depends on its
    // rectangle and not on an exact match of positions.
    Input::BeginTouch({560, 970});
    engine.Frame();
    engine.Frame();
    // Two frames with the finger held down give no click; the release is what counts.
    EXPECT_EQ(clicks, 0);
    Input::EndTouch();
    engine.Frame();
    EXPECT_EQ(clicks, 1);
    // Idle frames after the release show that it is used up once and not seen again on later
    // frames.
    engine.RunFrames(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, MouseClickWithoutTouchesAlsoClicks) {
    int clicks = 0;
    CountedButton("Buy", {540, 960}, clicks);
    Input::SetPointerPosition({540, 960});
    // The mouse button goes down and up before any frame runs. Looking at its current state during
    // the frame would show it up, so the press has to be remembered until a frame handles it.
    Input::SetPointerButton(0, true);
    Input::SetPointerButton(0, false);
    engine.RunFrames(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TapAndTouchWithinOneFrameStillClicks) {
    int clicks = 0;
    CountedButton("Buy", {540, 960}, clicks);
    Input::BeginTouch({540, 960});
    Input::EndTouch();
    // Two frames leave room for the press and the release to be handled one after the other. The
    // result has to be a single click either way.
    engine.RunFrames(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, FingerMustGoDownAndComeUpOverTheSameButton) {
    int a = 0, b = 0;
    CountedButton("A", {300, 960}, a);
    CountedButton("B", {800, 960}, b);
    // Down on A, up on B; then down on empty screen, up on A.
    Input::BeginTouch({300, 960});
    engine.Frame();
    // The finger slides from A to B while held. B has no press of its own to complete, and A is
    // not under the finger at the release, so neither counts a click.
    Input::MoveTouch({800, 960});
    engine.Frame();
    Input::EndTouch();
    engine.Frame();
    // The reverse case: a press that began on nothing must not turn into a click on A just because
    // it ends there.
    Input::BeginTouch({540, 300});
    engine.Frame();
    Input::MoveTouch({300, 960});
    engine.Frame();
    Input::EndTouch();
    engine.Frame();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    // Wandering off and back before letting go is still a click.
    Input::BeginTouch({300, 960});
    engine.Frame();
    Input::MoveTouch({540, 300});
    engine.Frame();
    // The return point is 10 pixels off the first one in both directions, so what must match is
    // the button and not the exact spot.
    Input::MoveTouch({310, 950});
    engine.Frame();
    Input::EndTouch();
    engine.Frame();
    EXPECT_EQ(a, 1);
}

TEST_F(ButtonTest, TwoFingersClickTwoButtons) {
    int a = 0, b = 0;
    CountedButton("A", {300, 960}, a);
    CountedButton("B", {800, 960}, b);
    // The second argument tells the fingers apart. They are lifted in the opposite order to how
    // they went down, so each release has to be matched with the press of the same finger.
    Input::BeginTouch({300, 960}, 0);
    Input::BeginTouch({800, 960}, 1);
    engine.Frame();
    Input::EndTouch(1);
    engine.Frame();
    // Finger 1 was over B, so B clicks while finger 0 still holds A. Keeping one shared pressed
    // button would lose one of the two clicks.
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 0);
    Input::EndTouch(0);
    engine.Frame();
    EXPECT_EQ(a, 1);
}

TEST_F(ButtonTest, LockedButtonSwallowsTheTapWithoutClicking) {
    struct Lock {
        const char* name;
        void (*apply)(Button& top, GameObject& panel);
    };
    // Two ways to lock the same button: its own flag, and a group on its parent. Lambdas without
    // captures convert to the plain function pointer in the struct.
    const Lock locks[] = {
        {"own flag", [](Button& b, GameObject&) { b.interactable = false; }},
        {"group",
         [](Button&, GameObject& p) { p.AddComponent<CanvasGroup>().interactable = false; }},
    };
    for (const Lock& lock : locks) {
        SCOPED_TRACE(lock.name);
        int below = 0, top = 0;
        // This button is made before the panel, so the panel's button, at the same spot, covers it
        // and should take the tap.
        CountedButton("Below", {540, 960}, below);
        GameObject& panel = scene().Create("Panel", &canvas.transform());
        Button& t = MakeButton(panel.transform(), "Top", {540, 960});
        t.onClick.AddListener([&top] { ++top; });
        lock.apply(t, panel);
        Tap({540, 960});
        EXPECT_EQ(top, 0);
        // A locked button still blocks what is under it. If the tap fell through, pressing a
        // greyed-out button would trigger something the player cannot see.
        EXPECT_EQ(below, 0);
        EXPECT_TRUE(ui().PointerOverUI({540, 960}));
        // The lock holds for clicks made from code too, not just for taps.
        t.Click();
        EXPECT_EQ(top, 0);
        // With the panel gone and a frame run, the same tap reaches the lower button. This proves
        // that it was covered before and not broken.
        scene().Destroy(panel);
        engine.Frame();
        Tap({540, 960});
        EXPECT_EQ(below, 1);
        // The next pass makes another button with this name and place, and the counters end with
        // this pass. Removing the button keeps an old listener from adding to a counter that no
        // longer exists.
        scene().Destroy(*scene().Find("Canvas/Below"));
        engine.Frame();
    }
}

TEST_F(ButtonTest, TapOnALabelGoesToTheButtonItSitsOn) {
    int clicks = 0;
    Button& b = CountedButton("Buy", {540, 960}, clicks);
    GameObject& label = scene().Create("Price", &b.transform());
    Text& text = label.AddComponent<Text>();
    text.text = "250";
    // A local position of zero puts the label on the button's centre, right under the taps below.
    label.transform().set_localPosition({0, 0, 0});
    // Text does not catch touches by default, so this first tap goes straight to the button's
    // image. The second tap takes the other route, through the label, and brings the count to 2.
    Tap({540, 960});
    text.raycastTarget = true;  // now the label catches it, and hands it to its button
    Tap({540, 960});
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, ScriptClickRunsAuthoredCallsThenListeners) {
    std::vector<std::string> order;
    Button& b = MakeButton(canvas.transform(), "Buy", {540, 960});
    CallProbe& probe = scene().Create("Probe").AddComponent<CallProbe>();
    // An authored call is a target, a method name and an argument; nullptr stands for no argument.
    b.onClick.calls.push_back({Ref<Object>(&probe), "Hit", nullptr});
    // The target here is the game object and not the component, so the method has to be found on
    // one of the object's components.
    b.onClick.calls.push_back({Ref<Object>(&probe.gameObject()), "Add", 7});
    b.onClick.AddListener([&] { order.push_back("listener"); });
    b.Click();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Hit", "Add 7"}));
    EXPECT_EQ(order.size(), 1u);
    EXPECT_TRUE(Registry::Call(b, "Click"));  // scripts reach it by name
    // The second click repeats both authored calls: two from the first click and two from this one
    // make 4.
    EXPECT_EQ(probe.calls.size(), 4u);
}

TEST_F(ButtonTest, ScriptClickOnAHiddenOrDisabledButtonDoesNothing) {
    int clicks = 0;
    Button& b = CountedButton("Buy", {540, 960}, clicks);
    // An inactive object and a disabled component are separate states, so each is tried alone,
    // with the other one restored. The last click shows that the listener survived both.
    b.gameObject().SetActive(false);
    b.Click();
    b.gameObject().SetActive(true);
    b.set_enabled(false);
    b.Click();
    EXPECT_EQ(clicks, 0);
    b.set_enabled(true);
    b.Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ListenersCanBeRemovedOneByOneOrAllAtOnce) {
    std::string heard;
    Button& b = MakeButton(canvas.transform(), "Buy", {540, 960});
    CallProbe& probe = scene().Create("Probe").AddComponent<CallProbe>();
    b.onClick.calls.push_back({Ref<Object>(&probe), "Hit", nullptr});
    b.onClick.AddListener([&] { heard += "a"; });
    // AddListener returns an id, which is the handle for removing this one listener later without
    // disturbing its neighbours.
    int middle = b.onClick.AddListener([&] { heard += "b"; });
    b.onClick.AddListener([&] { heard += "c"; });
    b.onClick.RemoveListener(middle);
    b.Click();
    EXPECT_EQ(heard, "ac");
    b.onClick.RemoveAllListeners();
    b.onClick.AddListener([&] { heard += "d"; });  // rebinding, as the speed-up button does
    b.Click();
    EXPECT_EQ(heard, "acd");
    // One Hit for each of the two clicks. RemoveAllListeners clears what code added and leaves the
    // authored calls in place.
    EXPECT_EQ(probe.calls.size(), 2u);  // the authored call stays
}

TEST_F(ButtonTest, ListenerMayRemoveListenersWhileBeingCalled) {
    Button& b = MakeButton(canvas.transform(), "Buy", {540, 960});
    int later = 0;
    // The first listener empties the list while the click is still going through it. The second
    // one still runs for that click, so the count is 1, and the next click finds nobody. Walking
    // the live list during a click would break here.
    b.onClick.AddListener([&] { b.onClick.RemoveAllListeners(); });
    b.onClick.AddListener([&] { ++later; });
    b.Click();
    b.Click();
    EXPECT_EQ(later, 1);
}

TEST_F(ButtonTest, TargetGraphicIsTintedByStateAndKeepsItsOwnColour) {
    Button& b = MakeButton(canvas.transform(), "Buy", {540, 960});
    Image& img = *b.GetComponent<Image>();
    img.color = {1, 0.5f, 0, 1};
    ASSERT_EQ(b.targetGraphic.get(), &img);
    // The tint is brought up to date by a frame, so a frame runs after each change of state before
    // the tint is read.
    engine.Frame();
    EXPECT_EQ(img.tint, b.normalColor);
    Input::BeginTouch({540, 960});
    engine.Frame();
    EXPECT_TRUE(b.pressed());
    EXPECT_EQ(img.tint, b.pressedColor);
    Input::EndTouch();
    engine.Frame();
    EXPECT_EQ(img.tint, b.normalColor);
    b.interactable = false;
    engine.Frame();
    EXPECT_EQ(img.tint, b.disabledColor);
    // The state changes the tint and leaves the authored colour alone, so returning to normal
    // needs no saved copy of it.
    EXPECT_EQ(img.color, (Color{1, 0.5f, 0, 1}));
    Color shown = img.drawColor();
    // What is drawn is colour times tint, channel by channel: green is 0.5 times the tint's green,
    // and alpha is 1 times the tint's alpha.
    EXPECT_FLOAT_EQ(shown.g, 0.5f * b.disabledColor.g);
    EXPECT_FLOAT_EQ(shown.a, b.disabledColor.a);
}

TEST_F(ButtonTest, ButtonDestroyedWhileHeldIsForgotten) {
    int clicks = 0;
    Button& b = CountedButton("Buy", {540, 960}, clicks);
    Input::BeginTouch({540, 960});
    engine.Frame();
    // The button goes away while the finger still holds it. The later release must not reach the
    // destroyed object or count as a click.
    scene().Destroy(b.gameObject());
    engine.Frame();
    Input::EndTouch();
    engine.Frame();
    EXPECT_EQ(clicks, 0);
}

class ToggleTest : public UiScene {
  protected:
    ToggleTest() {
        Canvas& c = MakeCanvas();
        Image& back = MakeImage(c.transform(), "Vibration", {540, 960});
        toggle = &back.gameObject().AddComponent<Toggle>();
        check = &MakeImage(back.transform(), "Check", {540, 960}, {40, 40});
        // The check mark lies over the centre, where the tests tap. With this off, the tap lands
        // on the toggle's own image behind it.
        check->raycastTarget = false;
        toggle->graphic = check;
        // Records each announced value in order, so a test can tell a missing announcement from a
        // wrong or repeated one.
        toggle->onValueChanged.AddListener([this](bool v) { heard.push_back(v); });
    }
    Toggle* toggle = nullptr;
    Image* check = nullptr;
    std::vector<bool> heard;
};

TEST_F(ToggleTest, TapFlipsItAndAnnouncesTheNewValue) {
    EXPECT_TRUE(toggle->isOn);
    Tap({540, 960});
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(check->enabled());
    Tap({540, 960});
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(check->enabled());
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(ToggleTest, SettingTheSameValueAnnouncesNothing) {
    // The toggle starts on, so this asks for the value it already has and counts as no change.
    toggle->SetIsOn(true);
    EXPECT_TRUE(heard.empty());
    // The silent setter still changes the value and updates the check mark at once, with no frame
    // needed. The SetIsOn that follows is therefore a real change from false and is announced.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(check->enabled());
    toggle->SetIsOn(true);
    EXPECT_EQ(heard, (std::vector<bool>{true}));
}

TEST_F(ToggleTest, CheckMarkFollowsAValueWrittenDirectly) {
    // Writing the field goes around the setters, so the mark catches up on the next frame, and
    // nobody is told.
    toggle->isOn = false;
    engine.Frame();
    EXPECT_FALSE(check->enabled());
    EXPECT_TRUE(heard.empty());
}

TEST_F(ToggleTest, AuthoredCallsGetTheNewValueUnlessTheyCarryTheirOwn) {
    CallProbe& probe = scene().Create("Settings").AddComponent<CallProbe>();
    // The click turns the toggle off. The first SetFlag carries no argument and gets the new
    // value, false, logged as "off". Hit takes none. The last one carries its own true, which
    // wins, so it logs "on".
    toggle->onValueChanged.calls.calls.push_back({Ref<Object>(&probe), "SetFlag", nullptr});
    toggle->onValueChanged.calls.calls.push_back({Ref<Object>(&probe), "Hit", nullptr});
    toggle->onValueChanged.calls.calls.push_back({Ref<Object>(&probe), "SetFlag", true});
    toggle->Click();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"off", "Hit", "on"}));
}

TEST_F(ToggleTest, ListenersCanBeReplaced) {
    int other = 0;
    // This also removes the listener the fixture added, which is why nothing is heard in the end.
    toggle->onValueChanged.RemoveAllListeners();
    int id = toggle->onValueChanged.AddListener([&](bool) { ++other; });
    toggle->Click();
    toggle->onValueChanged.RemoveListener(id);
    // The toggle flips again with no listener left, so the count stays at 1.
    toggle->Click();
    EXPECT_EQ(other, 1);
    EXPECT_TRUE(heard.empty());
}

TEST_F(ToggleTest, CopyKeepsAuthoredCallsButNotTheGamesListeners) {
    CallProbe& probe = scene().Create("Settings").AddComponent<CallProbe>();
    toggle->onValueChanged.calls.calls.push_back({Ref<Object>(&probe), "Hit", nullptr});
    // The probe is outside the copied object, so the copy's authored call still points at the same
    // probe. Listeners added from code are not carried over, so the fixture hears nothing.
    GameObject& copy = scene().Instantiate(toggle->gameObject(), toggle->transform().parent());
    Toggle* t = copy.GetComponent<Toggle>();
    ASSERT_NE(t, nullptr);
    // The check mark is inside the copied object, so the reference has to move to the new mark.
    // Otherwise the copy would show and hide the original's.
    EXPECT_NE(t->graphic.get(), check);  // the copy's own check mark
    t->Click();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(probe.calls.size(), 1u);
}

TEST_F(ToggleTest, LockedToggleDoesNotFlip) {
    // A tap and a script click are both refused, and the toggle keeps its starting value, on.
    toggle->interactable = false;
    Tap({540, 960});
    toggle->Click();
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace uitest
