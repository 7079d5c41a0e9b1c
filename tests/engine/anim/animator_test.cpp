// The animator: parameters, layer weights, plays and cross-fades, transitions by bool, and
// clip events firing once at their time (and never while the clock is frozen).
#include <cmath>

#include "anim_fixture.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

using namespace engine;
using namespace engine::testing;

namespace {

// Runs during static initialization, before any test. Clip events name their methods by string, so
// the receiver's methods must be registered for the animator to find them; the bool exists only to
// give the lambda somewhere to run.
const bool registered = [] {
    RegisterType<EventReceiver>("TestEventReceiver")
        .Base<Behaviour>()
        .Method("AnimationCenter", &EventReceiver::AnimationCenter)
        .Method("StopAnim", &EventReceiver::StopAnim)
        .Method("Step", &EventReceiver::Step)
        .Method("Say", &EventReceiver::Say);
    return true;
}();

using AnimatorTest = AnimScene;

// Reading a parameter that was never set is allowed and gives false or zero.
TEST_F(AnimatorTest, ParametersReadAsSetAndDefaultToFalseAndZero) {
    GameObject& o = engine.scene().Create("model");
    Animator& a = Character(o);
    EXPECT_FALSE(a.GetBool("Holding"));
    EXPECT_EQ(a.GetFloat("Speed"), 0.0f);
    a.SetBool("Holding", true);
    a.SetFloat("Speed", 2.5f);
    EXPECT_TRUE(a.GetBool("Holding"));
    EXPECT_EQ(a.GetFloat("Speed"), 2.5f);
    a.SetBool("Holding", false);
    EXPECT_FALSE(a.GetBool("Holding"));
}

TEST_F(AnimatorTest, BaseLayerWeighsOneAndOverlayLayersStartAtZero) {
    GameObject& o = engine.scene().Create("model");
    Animator& a = Character(o);
    EXPECT_EQ(a.GetLayerWeight(0), 1.0f);
    EXPECT_EQ(a.GetLayerWeight(1), 0.0f);
    a.SetLayerWeight(1, 0.04f);
    EXPECT_EQ(a.GetLayerWeight(1), 0.04f);
    engine.RunFrames(10);  // frames leave the weight to whoever sets it
    EXPECT_EQ(a.GetLayerWeight(1), 0.04f);
    // Emptied first so that the last line can only come from the call below.
    Log::ClearRecent();
    // Character has two layers, so 2 is the first index out of range. The call is refused with a
    // log line and adds no layer.
    a.SetLayerWeight(2, 1);
    EXPECT_EQ(a.GetLayerWeight(2), 0.0f);
    ASSERT_FALSE(Log::Recent().empty());
    EXPECT_NE(Log::Recent().back().find("no layer 2"), std::string::npos);
}

// No frame has run yet, so asking for the state is enough to set the layers up. defaultState names
// only Idle; layer 1 falls back to the one state it has, and a layer that does not exist gives an
// empty name.
TEST_F(AnimatorTest, EachLayerStartsInItsDefaultState) {
    GameObject& o = engine.scene().Create("model");
    Animator& a = Character(o);
    EXPECT_EQ(a.currentState(0), "Idle");
    EXPECT_EQ(a.currentState(1), "Hold");
    EXPECT_EQ(a.currentState(5), "");
}

TEST_F(AnimatorTest, CrossFadeReachesTheStateOnceTheTransitionTimeHasPassed) {
    for (float transition : {0.1f, 0.25f, 0.5f}) {
        SCOPED_TRACE(transition);
        GameObject& o = engine.scene().Create("stickman");
        Animator& a = Character(o);
        a.CrossFade("Run", transition);
        // During a fade the current state is still the one being left; the target shows only as
        // nextState.
        EXPECT_EQ(a.currentState(), "Idle");
        EXPECT_EQ(a.nextState(), "Run");
        const double start = Time::time();
        int frames = 0;
        // The frame limit turns a fade that never ends into a failed test instead of a hang.
        while (a.IsInTransition() && frames < 1000) {
            engine.Frame();
            ++frames;
        }
        const double passed = Time::time() - start;
        EXPECT_EQ(a.currentState(), "Run");
        EXPECT_GE(passed, transition - 1e-4);
        // Together the bounds allow just the first frame at or past the transition time. For 0.1 s
        // that is frame 6; frame 7, at 0.1167 s, is over the limit of 0.1166 s. The small margin
        // absorbs rounding of the summed frame times.
        EXPECT_LT(passed, transition + 1.0 / 60.0 - 1e-4) << frames << " frames";
    }
}

TEST_F(AnimatorTest, CrossFadeToTheCurrentStateChangesNothing) {
    GameObject& o = engine.scene().Create("stickman");
    Animator& a = Character(o);
    // isRunning is never set here. The rule from Run to Idle wants false, but an unset flag does
    // not satisfy it, or Run would already have been left by the time of the cross-fade.
    a.Play("Run");
    engine.RunFrames(6);
    const float t = a.normalizedTime();
    a.CrossFade("Run", 0.1f);
    EXPECT_FALSE(a.IsInTransition());
    // Exact equality is meant: the clip must not restart or move at all.
    EXPECT_EQ(a.normalizedTime(), t);
}

TEST_F(AnimatorTest, PlayJumpsAtOnceAndUnknownStatesAreSkipped) {
    GameObject& o = engine.scene().Create("till");
    Animator& a = Character(o);
    a.Play("Run");
    EXPECT_EQ(a.currentState(), "Run");
    Log::ClearRecent();
    // An unknown name leaves the playing state alone and is reported in the log by name.
    a.Play("Dance");
    EXPECT_EQ(a.currentState(), "Run");
    ASSERT_FALSE(Log::Recent().empty());
    EXPECT_NE(Log::Recent().back().find("Dance"), std::string::npos);
}

TEST_F(AnimatorTest, RunningFlagMovesBetweenIdleAndRun) {
    GameObject& o = engine.scene().Create("worker");
    Animator& a = Character(o);
    struct Step {
        bool isRunning;
        const char* state;
    };
    // The repeated true checks that a flag which stays up neither restarts the fade nor leaves
    // Run.
    for (Step s : {Step{true, "Run"}, Step{true, "Run"}, Step{false, "Idle"}, Step{true, "Run"}}) {
        a.SetBool("isRunning", s.isRunning);
        engine.RunFrames(12);  // 0.2 s: past the 0.1 s fade
        EXPECT_EQ(a.currentState(), s.state) << "isRunning " << s.isRunning;
    }
}

TEST_F(AnimatorTest, TransitionsLeaveOnlyTheirSourceStateAndTheFirstAuthoredThatHoldsWins) {
    // Loops A, B, C and a short one-shot D; each case starts in `from`, raises its flags and
    // says where the layer is once the fade is done.
    struct Case {
        const char* from;
        // Raised in this order after the state is entered; their order must not matter, since the
        // order of the transitions decides.
        std::vector<std::string> flags;
        const char* after;
    };
    // In the second case both rules out of A hold, and C wins by its place in the list. In D's
    // case the clip ends after 0.05 s and the 0.1 s fade follows, about 0.15 s of the 0.2 s run.
    const Case cases[] = {
        {"A", {"go"}, "B"},   {"A", {"go", "any"}, "C"},  // the any-state rule is authored first
        {"B", {"go"}, "B"},                               // A -> B does not leave B
        {"B", {"back"}, "A"}, {"A", {"back"}, "A"},
        {"C", {"any"}, "C"},   // no rule enters the state the layer is in
        {"C", {"jump"}, "C"},  // its source names no state
        {"D", {}, "B"},        // D's end
        {"A", {}, "A"},        // A's end rule waits for an end that does not come in 0.2 s
    };
    for (const Case& c : cases) {
        GameObject& o = engine.scene().Create("mover");
        auto& a = o.AddComponent<Animator>();
        a.states = {State("A", 5, true), State("B", 5, true), State("C", 5, true),
                    State("D", 0.05f, false)};
        a.defaultState = "A";
        // The order of this list is part of the test: moving the any-state rule behind A to B
        // would change the second case. An empty parameter makes a rule wait for the end of its
        // source's clip.
        a.transitions = {When("Any", "C", "any", true), When("A", "B", "go", true),
                         When("B", "A", "back", true),  When("Gone", "A", "jump", true),
                         When("D", "B", "", true),      When("A", "D", "", true)};
        // One frame in A first, so that Play changes the state of an animator already running.
        engine.Frame();
        a.Play(c.from);
        for (const std::string& flag : c.flags) a.SetBool(flag, true);
        engine.RunFrames(12);  // 0.2 s: past the 0.1 s fade
        EXPECT_EQ(a.currentState(), c.after) << "from " << c.from;
        engine.scene().Destroy(o);
        engine.Frame();
    }
}

// Unlike a bool, a trigger is removed when its transition is taken. Left in place, it would send
// the layer from Idle straight into Action again.
TEST_F(AnimatorTest, TriggerTakesItsTransitionOnceAndIsConsumed) {
    GameObject& o = engine.scene().Create("till");
    Animator& a = Character(o);
    a.states.push_back(State("Action", 0.3f, false));
    AnimatorTransition hit;
    hit.from = "Any";
    hit.to = "Action";
    hit.trigger = "Pay";
    // No fade, so the single frame below is enough to be in Action.
    hit.duration = 0;
    // With neither parameter nor trigger, this rule holds only when the Action clip has ended.
    AnimatorTransition back;
    back.from = "Action";
    back.to = "Idle";
    back.duration = 0;
    a.transitions.push_back(hit);
    a.transitions.push_back(back);
    a.SetTrigger("Pay");
    engine.Frame();
    EXPECT_EQ(a.currentState(), "Action");
    EXPECT_EQ(a.triggers.count("Pay"), 0u);
    // The action clip ends after 0.3 s and its exit transition goes back to idle.
    engine.RunFrames(25);
    EXPECT_EQ(a.currentState(), "Idle");
}

// Character lists StopAnim before AnimationCenter, though it comes later in the clip, so this also
// checks that events fire by time and not in authored order.
TEST_F(AnimatorTest, ActionClipCallsCentreAndStopOnceEachAtTheirTimes) {
    GameObject& o = engine.scene().Create("cook");
    auto& r = o.AddComponent<EventReceiver>();
    Animator& a = Character(o);
    engine.Frame();
    const double start = Time::time();
    a.SetBool("Cooking", true);
    engine.Frame();  // the transition is taken in this frame; the clip runs from the next
    a.SetBool("Cooking", false);
    const double entered = Time::time();
    EXPECT_EQ(a.currentState(), "Cook");
    // Three times the clip's length, so an event fired twice would show. Nothing leads out of
    // Cook, so the animator stays there.
    engine.RunSeconds(3);
    ASSERT_EQ(r.calls, (std::vector<std::string>{"AnimationCenter", "StopAnim"}));
    // Each event must come in the first frame that reaches its time: not before 0.5 s and less
    // than one frame after it, with a small margin for rounding.
    EXPECT_GE(r.times[0] - entered, 0.5 - 1e-5);
    EXPECT_LT(r.times[0] - entered, 0.5 + 1.0 / 60.0 - 1e-5);
    EXPECT_GE(r.times[1] - entered, 1.0 - 1e-5);
    EXPECT_LT(r.times[1] - entered, 1.0 + 1.0 / 60.0 - 1e-5);
    EXPECT_GT(entered, start);
    EXPECT_EQ(a.normalizedTime(), 1.0f);  // a clip that does not loop rests at its end
}

TEST_F(AnimatorTest, PlayingTheActionAgainFiresItsEventsAgain) {
    GameObject& o = engine.scene().Create("cook");
    auto& r = o.AddComponent<EventReceiver>();
    Animator& a = Character(o);
    for (int round = 1; round <= 3; ++round) {
        // From the second round on, Cook is already the current state and rests at its end. Play
        // starts it over, where CrossFade to the current state would do nothing.
        a.Play("Cook");
        engine.RunSeconds(1.5);
        EXPECT_EQ(r.Count("AnimationCenter"), round);
        EXPECT_EQ(r.Count("StopAnim"), round);
    }
}

TEST_F(AnimatorTest, LoopingClipFiresEachEventOncePerLoop) {
    GameObject& o = engine.scene().Create("walker");
    auto& r = o.AddComponent<EventReceiver>();
    auto& a = o.AddComponent<Animator>();
    a.states = {State("Walk", 0.5f, true, 0, {At(0, "Step"), At(0.25f, "StopAnim")})};
    engine.Frame();
    engine.RunSeconds(2.1);  // loops start at 0, 0.5, 1.0, 1.5, 2.0
    // An event at time 0 fires on entering the state as well as at each new loop.
    EXPECT_EQ(r.Count("Step"), 5);
    // Due at 0.25, 0.75, 1.25 and 1.75 s; the fifth, at 2.25 s, lies beyond the run.
    EXPECT_EQ(r.Count("StopAnim"), 4);
}

TEST_F(AnimatorTest, FrozenClockOrZeroSpeedFiresNothing) {
    GameObject& o = engine.scene().Create("cook");
    auto& r = o.AddComponent<EventReceiver>();
    Animator& a = Character(o);
    a.Play("Cook");
    // A third of a second into the clip, before its first event at 0.5 s. The 200 frames below
    // would pass both events if time moved.
    engine.RunFrames(20);
    const float t = a.normalizedTime();
    Time::set_timeScale(0);
    engine.RunFrames(200);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(a.normalizedTime(), t);
    // The time scale is global, so it is put back before the animator's own speed is tried as the
    // second way to stand still.
    Time::set_timeScale(1);
    a.speed = 0;
    engine.RunFrames(200);
    EXPECT_TRUE(r.calls.empty());
    a.speed = 1;
    // Takes the clip from about 0.33 s to its end at 1 s, so each of the two events fires once.
    engine.RunSeconds(1);
    EXPECT_EQ(r.calls.size(), 2u);
}

TEST_F(AnimatorTest, SpeedScalesClipTime) {
    GameObject& o = engine.scene().Create("customer");
    auto& r = o.AddComponent<EventReceiver>();
    Animator& a = Character(o);
    a.speed = 2;
    a.Play("Cook");
    // At double speed 0.26 s moves the clip by about 0.52 s, past the event at 0.5 but well short
    // of the one at 1.0.
    engine.RunSeconds(0.26);
    EXPECT_EQ(r.Count("AnimationCenter"), 1);
    EXPECT_EQ(r.Count("StopAnim"), 0);
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStill) {
    GameObject& o = engine.scene().Create("cook");
    auto& r = o.AddComponent<EventReceiver>();
    Animator& a = Character(o);
    a.Play("Cook");
    // The animator keeps its place in the clip while disabled, and both events are still to come
    // when it is enabled again.
    a.set_enabled(false);
    engine.RunSeconds(2);
    EXPECT_TRUE(r.calls.empty());
    a.set_enabled(true);
    engine.RunSeconds(2);
    EXPECT_EQ(r.calls.size(), 2u);
}

TEST_F(AnimatorTest, EventsGoToTheNearestObjectUpTheChainThatHasTheMethod) {
    GameObject& root = engine.scene().Create("worker");
    auto& receiver = root.AddComponent<EventReceiver>();
    // The animator sits on the child, which has no receiver of its own, so each event has to climb
    // to the parent to find its method.
    GameObject& model = engine.scene().Create("model", &root.transform());
    auto& a = model.AddComponent<Animator>();
    ClipEvent say = At(0.1f, "Say");
    say.stringArg = "hello";
    ClipEvent step = At(0.2f, "Step");
    step.intArg = 7;
    // No object in the chain has a method called Missing. That event is logged and dropped, and
    // the two before it still arrive with their arguments.
    a.states = {State("Talk", 1, false, 0, {say, step, At(0.3f, "Missing")})};
    Log::ClearRecent();
    engine.RunSeconds(1.2);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"Say", "Step"}));
    EXPECT_EQ(receiver.lastText, "hello");
    EXPECT_EQ(receiver.lastArg, 7);
    bool said = false;
    // Looks through all recent lines, since the message need not be the last.
    for (auto& line : Log::Recent()) said = said || line.find("'Missing'") != std::string::npos;
    EXPECT_TRUE(said);
}

// A handler that changes the animator's state while its clip is advancing.
struct Replayer : Behaviour {
    // Must be set before the clip reaches its event, because the handler uses it unchecked.
    Animator* animator = nullptr;
    int stops = 0;
    void StopAnim() {
        ++stops;
        animator->Play("Idle");
    }
};
const bool replayerRegistered = [] {
    RegisterType<Replayer>("TestReplayer")
        .Base<Behaviour>()
        .Method("StopAnim", &Replayer::StopAnim);
    return true;
}();

TEST_F(AnimatorTest, HandlerPlayingAnotherStateTakesEffectCleanly) {
    GameObject& o = engine.scene().Create("cook");
    auto& rep = o.AddComponent<Replayer>();
    Animator& a = Character(o);
    // states[3] is Cook. Both events fall due in the same frame, and the second must be dropped
    // because the first handler has already left the state.
    a.states[3].events.push_back(
        At(1.0f, "StopAnim"));  // two events at the end: the first switches
    rep.animator = &a;
    a.Play("Cook");
    engine.RunSeconds(1.1);
    EXPECT_EQ(rep.stops, 1);
    EXPECT_EQ(a.currentState(), "Idle");
    // Idle began near 1.0 s, so about 0.1 s of its 2 s has played, roughly 0.05. A larger value
    // would mean time from Cook was carried over.
    EXPECT_LT(a.normalizedTime(), 0.1f);
}

TEST_F(AnimatorTest, StateOnALayerBeyondTheCountGrowsTheLayersAndSaysSo) {
    GameObject& o = engine.scene().Create("model");
    auto& a = o.AddComponent<Animator>();
    Log::ClearRecent();
    a.layerCount = 1;
    a.states = {State("Idle", 1, true), State("Hold", 1, true, 1)};
    // Asking for the state sets the animator up, and the tables win over layerCount: a state
    // placed on layer 1 makes a second layer. SetLayerWeight, by contrast, refuses a layer that is
    // not there.
    EXPECT_EQ(a.currentState(1), "Hold");
    EXPECT_EQ(a.layers().size(), 2u);
    ASSERT_FALSE(Log::Recent().empty());
}

}  // namespace
