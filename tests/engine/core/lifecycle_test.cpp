// The engine's order of steps, activation and destruction, as behaviours see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"

using namespace engine;

namespace {

// Recorder behaviours write each callback they receive, as "tag.Step", into the list this pointer
// names, and the tests compare that list with the expected order after driving the engine by
// frames. The pointer is shared by all recorders and is set for the length of a test. In the
// fixture's tests Take empties the list, so each comparison covers only what happened since the
// one before. Frames have a fixed length of 1/60 s, which makes the number of physics steps
// predictable.
std::vector<std::string>* journal = nullptr;

struct Recorder : Behaviour {
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    std::string tag;
    // Without a journal the step is dropped. The fixture's engine outlives TearDown, so the
    // callbacks of its own destruction arrive here with the pointer already null.
    void Note(const std::string& step) {
        if (journal) journal->push_back(tag + "." + step);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        journal = &log;
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    void TearDown() override { journal = nullptr; }
    // On an active object this runs Awake and OnEnable before it returns, so the tag has to be
    // passed in here to appear in those two entries.
    Recorder& Add(GameObject& o, const std::string& tag) { return o.AddComponent<Recorder>(tag); }
    // The steps since the last call; physics steps left out unless asked for.
    std::vector<std::string> Take(bool withPhysics = false) {
        std::vector<std::string> out;
        for (auto& s : log)
            if (withPhysics || s.find("FixedUpdate") == std::string::npos) out.push_back(s);
        log.clear();
        return out;
    }
    std::vector<std::string> log;
    Engine engine;
};

using Steps = std::vector<std::string>;

TEST_F(Lifecycle, FirstFrameRunsStartThenFixedThenUpdateThenLate) {
    GameObject& o = engine.scene().Create("o");
    Add(o, "a");
    EXPECT_EQ(Take(), (Steps{"a.Awake", "a.OnEnable"}));
    engine.Frame();  // 1/60 s: no physics step yet
    EXPECT_EQ(Take(true), (Steps{"a.Start", "a.Update", "a.LateUpdate"}));
    engine.Frame();  // 2/60 s > 0.02 s: one physics step
    EXPECT_EQ(Take(true), (Steps{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ObjectCreatedInactiveWakesOnlyWhenFirstActivated) {
    GameObject& parent = engine.scene().Create("parent");
    // The parent is switched off before the child exists. Otherwise adding the recorder would wake
    // it at once.
    parent.SetActive(false);
    GameObject& child = engine.scene().Create("child", &parent.transform());
    Add(child, "c");
    engine.RunFrames(3);
    EXPECT_TRUE(Take().empty());
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Steps{"c.Awake", "c.OnEnable"}));
    // Off and on again with no frame between: Awake is not repeated, and Start is still owed,
    // which is why it appears in the next frame.
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Steps{"c.OnDisable", "c.OnEnable"}));
    engine.Frame();
    EXPECT_EQ(Take(), (Steps{"c.Start", "c.Update", "c.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledBehaviourWakesButStartsOnlyOnceEnabled) {
    GameObject& o = engine.scene().Create("o");
    // The object is off while the recorder is added, which leaves time to disable the behaviour
    // before its OnEnable could run.
    o.SetActive(false);
    Recorder& r = Add(o, "a");
    r.set_enabled(false);
    o.SetActive(true);
    engine.Frame();
    // Awake depends on the object being active, OnEnable and Start on the behaviour being enabled
    // as well.
    EXPECT_EQ(Take(), (Steps{"a.Awake"}));
    r.set_enabled(true);
    engine.Frame();
    EXPECT_EQ(Take(), (Steps{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrameAndEmptiesRefs) {
    GameObject& o = engine.scene().Create("o");
    GameObject& child = engine.scene().Create("child", &o.transform());
    Add(o, "p");
    Add(child, "c");
    Ref<GameObject> ref(&child);
    // This frame and the Take after it use up Awake, OnEnable and Start, so the list below begins
    // with ordinary steps.
    engine.Frame();
    Take();
    engine.scene().Destroy(o);
    EXPECT_TRUE(ref);  // still there until the frame ends
    engine.Frame();
    EXPECT_FALSE(ref);
    // The two halves of the teardown run in opposite orders: OnDisable goes from parent to child,
    // OnDestroy from child to parent, so a parent's OnDestroy comes after its children's.
    Steps steps = Take();
    // The frame's own steps still ran, then the whole tree was disabled and destroyed.
    EXPECT_EQ(steps, (Steps{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate", "p.OnDisable",
                            "c.OnDisable", "c.OnDestroy", "p.OnDestroy"}));
}

TEST_F(Lifecycle, DelayedDestroyWaitsForGameTime) {
    GameObject& o = engine.scene().Create("o");
    Ref<GameObject> ref(&o);
    engine.scene().Destroy(o, 0.5f);
    // 0.45 s is short of the half second; with the next 0.1 s the total is 0.55 s and past it.
    engine.RunSeconds(0.45);
    EXPECT_TRUE(ref);
    engine.RunSeconds(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, TimeScaleZeroFreezesPhysicsStepsButNotFrames) {
    GameObject& o = engine.scene().Create("o");
    Add(o, "a");
    engine.Frame();
    Take();
    Time::set_timeScale(0);
    double before = Time::time();
    engine.RunFrames(30);
    Steps steps = Take(true);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "a.FixedUpdate"), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "a.Update"), 30);
    // Exact equality is right here, since game time must not move at all.
    EXPECT_EQ(Time::time(), before);
    // Real time goes on: 31 frames of 1/60 s make about 0.517 s.
    EXPECT_GT(Time::realtimeSinceStartup(), 0.49);
}

TEST_F(Lifecycle, PhysicsStepsFollowTheAccumulator) {
    // At 1/60 s frames and 0.02 s steps, 60 frames hold exactly 50 steps.
    engine.RunFrames(60);
    EXPECT_EQ(engine.clock().fixedStepCount, 50u);
    // A long frame runs several steps.
    engine.SetFixedFrameTime(0.1f);
    // One frame of 0.1 s holds 0.1 / 0.02 = 5 steps, which takes the count from 50 to 55.
    engine.Frame();
    EXPECT_EQ(engine.clock().fixedStepCount, 55u);
}

TEST_F(Lifecycle, BehaviourAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        bool done = false;
        void Update() override {
            // Without the flag each frame would create another object and the second list would
            // hold more than one "late".
            if (done) return;
            done = true;
            engine::Engine::Current().scene().Create("late").AddComponent<Recorder>("late");
        }
    };
    engine.scene().Create("s").AddComponent<Spawner>();
    engine.Frame();
    // Awake and OnEnable ran inside the spawner's Update. The newcomer gets no LateUpdate in that
    // same frame, because it has not started.
    EXPECT_EQ(Take(), (Steps{"late.Awake", "late.OnEnable"}));
    engine.Frame();
    EXPECT_EQ(Take(), (Steps{"late.Start", "late.Update", "late.LateUpdate"}));
}

// A behaviour switched off by the teardown of its scene may still destroy what it made (a
// screen-edge arrow of the cafe does): the engine no longer holds that scene then, and the
// destroy goes to the object's own scene instead of crashing.
TEST(LifecycleTeardown, DestroyDuringSceneTeardownGoesToTheDyingScene) {
    // Both references are tested before use, since the teardown may have destroyed the arrow
    // first. With whenDisabled false, OnDisable does nothing and the destroy comes only from
    // OnDestroy, later in the teardown.
    struct Maker : Behaviour {
        Ref<GameObject> made;
        Ref<Recorder> part;
        bool whenDisabled = true;
        void OnDisable() override {
            if (whenDisabled && made) engine::Destroy(*made);
        }
        void OnDestroy() override {
            if (part) engine::Destroy(*part);
        }
    };
    struct Case {
        const char* what;
        bool newScene;  // torn down by a new scene, else by the engine's own end
    };
    std::vector<std::string> log;
    // There is no fixture here, so the journal is set by hand. It must be cleared before the test
    // returns, because `log` is a local variable.
    journal = &log;
    for (const Case c : {Case{"a new scene", true}, Case{"the engine's end", false}}) {
        log.clear();
        // Held by pointer so that the second case can end the engine in the middle of the test and
        // look at the log afterwards.
        auto own = std::make_unique<Engine>();
        own->SetFixedFrameTime(1.0f / 60.0f);
        // Two pairs share one scene: the first maker destroys its arrow, a whole object, while
        // being disabled; the second destroys just the Recorder on its arrow while being
        // destroyed.
        for (bool disabled : {true, false}) {
            GameObject& maker = own->scene().Create("maker");
            GameObject& arrow = own->scene().Create("arrow");
            auto& m = maker.AddComponent<Maker>();
            m.made = &arrow;
            m.part = &arrow.AddComponent<Recorder>(disabled ? "arrowA" : "arrowB");
            m.whenDisabled = disabled;
        }
        own->Frame();
        // Drops the waking and first-frame entries, leaving the teardown alone to be judged.
        log.clear();
        if (c.newScene) {
            own->NewScene("next");
            EXPECT_EQ(own->scene().roots().size(), 0u) << c.what;
            own->Frame();
        } else {
            own.reset();
        }
        const Steps steps = log;
        // Exactly one OnDestroy for each arrow: none would mean the request or the teardown lost
        // it, two that both had destroyed it.
        for (const char* tag : {"arrowA", "arrowB"})
            EXPECT_EQ(std::count(steps.begin(), steps.end(), std::string(tag) + ".OnDestroy"), 1)
                << c.what << ": " << tag;
    }
    journal = nullptr;
}

}  // namespace
