// Behaviours that leave a frequent step empty are left out of it; everyone else keeps getting
// the step in wake order, through wakes, disables and destruction.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"

using namespace engine;

namespace {

std::vector<std::string>* journal = nullptr;

void Note(const std::string& tag, const char* step) {
    if (journal) journal->push_back(tag + "." + step);
}

// Has the step named by `steps` ("F" fixed, "U" update, "L" late), any mix of them; the
// others are left to the base.
struct Partial : Behaviour {
    std::string tag;
    std::string steps;
    Partial(std::string t, std::string s) : tag(std::move(t)), steps(std::move(s)) {}
    bool Has(char c) const { return steps.find(c) != std::string::npos; }
    void FixedUpdate() override {
        if (Has('F'))
            Note(tag, "Fixed");
        else
            Behaviour::FixedUpdate();
    }
    void Update() override {
        if (Has('U'))
            Note(tag, "Update");
        else
            Behaviour::Update();
    }
    void LateUpdate() override {
        if (Has('L'))
            Note(tag, "Late");
        else
            Behaviour::LateUpdate();
    }
};

struct Silent : Behaviour {};

// Its step switches other behaviours off, or destroys them.
struct Switcher : Behaviour {
    std::vector<Behaviour*> off;
    void Update() override {
        Note("switch", "Update");
        for (Behaviour* b : off) b->set_enabled(false);
    }
};

class StepLists : public ::testing::Test {
  protected:
    void SetUp() override {
        journal = &log;
        engine.SetFixedFrameTime(0.02f);  // one physics step per frame
    }
    void TearDown() override { journal = nullptr; }
    Partial& Add(const std::string& tag, const std::string& steps) {
        return engine.scene().Create(tag).AddComponent<Partial>(tag, steps);
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;
    Engine engine;
};

using Steps = std::vector<std::string>;

}  // namespace

TEST_F(StepLists, EachBehaviourGetsExactlyTheStepsItHasInWakeOrder) {
    struct Case {
        std::string steps;
        bool lacksFixed, lacksUpdate, lacksLate;
    };
    const Case cases[] = {{"FUL", false, false, false},
                          {"U", true, false, true},
                          {"L", true, true, false},
                          {"F", false, true, true},
                          {"", true, true, true}};
    for (const Case& c : cases) Add("b" + c.steps, c.steps);
    Add("tail", "FUL");
    for (int frame = 0; frame < 3; ++frame) {
        engine.Frame();
        EXPECT_EQ((Steps{"bFUL.Fixed", "bF.Fixed", "tail.Fixed", "bFUL.Update", "bU.Update",
                         "tail.Update", "bFUL.Late", "bL.Late", "tail.Late"}),
                  Take())
            << "frame " << frame;
    }
    for (const Case& c : cases) {
        auto* b = engine.scene().Find("b" + c.steps)->GetComponent<Partial>();
        EXPECT_EQ(c.lacksFixed, b->lacksStep(Behaviour::kFixedUpdate)) << c.steps;
        EXPECT_EQ(c.lacksUpdate, b->lacksStep(Behaviour::kUpdate)) << c.steps;
        EXPECT_EQ(c.lacksLate, b->lacksStep(Behaviour::kLateUpdate)) << c.steps;
    }
}

TEST_F(StepLists, LaterWakesAndSurvivorsOfDestructionKeepTheirOrder) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 40; ++i) {
        // Steps-less behaviours in between, so that places in the step list and in the list
        // of all behaviours differ.
        engine.scene().Create("quiet" + std::to_string(i)).AddComponent<Silent>();
        objects.push_back(&Add("u" + std::to_string(i), "U").gameObject());
    }
    engine.Frame();
    Take();
    for (int i = 0; i < 40; i += 2) engine.scene().Destroy(*objects[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 40; i += 3)
        engine.scene().Destroy(*engine.scene().Find("quiet" + std::to_string(i)));
    engine.Frame();  // the destroyed still run this frame; they go at its end
    Take();
    Add("late", "U");
    engine.Frame();
    engine.Frame();
    Steps expected;
    for (int frame = 0; frame < 2; ++frame) {
        for (int i = 1; i < 40; i += 2) expected.push_back("u" + std::to_string(i) + ".Update");
        expected.push_back("late.Update");
    }
    EXPECT_EQ(expected, Take());
}

TEST_F(StepLists, BehaviourSwitchedOffByAnEarlierStepMissesThatPassAndReturnsWhenOn) {
    auto& sw = engine.scene().Create("switch").AddComponent<Switcher>();
    Partial& a = Add("a", "U");
    Partial& b = Add("b", "U");
    sw.off = {&a};
    engine.Frame();
    EXPECT_EQ((Steps{"switch.Update", "b.Update"}), Take());
    sw.off.clear();
    a.set_enabled(true);
    engine.Frame();
    EXPECT_EQ((Steps{"switch.Update", "a.Update", "b.Update"}), Take());
    sw.off = {&b};
    engine.Frame();
    EXPECT_EQ((Steps{"switch.Update", "a.Update"}), Take());
}

TEST_F(StepLists, BehaviourWokenAfterOthersWereLeftOutJoinsInWakeOrder) {
    Add("first", "L");
    engine.Frame();
    EXPECT_EQ((Steps{"first.Late"}), Take());
    Add("second", "UL");
    engine.Frame();
    EXPECT_EQ((Steps{"second.Update", "first.Late", "second.Late"}), Take());
    Add("third", "F");
    engine.Frame();
    EXPECT_EQ((Steps{"third.Fixed", "second.Update", "first.Late", "second.Late"}), Take());
}

namespace {

// Its step runs `act`, once, on its first Update.
struct Actor : Behaviour {
    std::function<void()> act;
    void Update() override {
        Note("actor", "Update");
        if (auto a = std::exchange(act, nullptr)) a();
    }
};

}  // namespace

TEST_F(StepLists, BehaviourSwitchedOnDuringAPassRunsInItWhenItsPlaceIsAhead) {
    // Woken in this order: before, actor, after, so `before` has had its turn when the actor
    // acts and `after` has not.
    Partial& before = Add("before", "U");
    auto& actor = engine.scene().Create("actor").AddComponent<Actor>();
    Partial& after = Add("after", "U");
    engine.Frame();
    Take();
    struct Case {
        const char* name;
        std::function<void()> off, on;
        Steps whileOff, expected;
    };
    const Case cases[] = {
        {"enabled again",
         [&] { before.set_enabled(false), after.set_enabled(false); },
         [&] { before.set_enabled(true), after.set_enabled(true); },
         {"actor.Update"},
         {"actor.Update", "after.Update"}},
        {"activated again",
         [&] { before.gameObject().SetActive(false), after.gameObject().SetActive(false); },
         [&] { before.gameObject().SetActive(true), after.gameObject().SetActive(true); },
         {"actor.Update"},
         {"actor.Update", "after.Update"}},
        {"off and on in the same step",
         [] {},
         [&] {
             after.set_enabled(false), after.set_enabled(true);
             before.gameObject().SetActive(false), before.gameObject().SetActive(true);
         },
         {"before.Update", "actor.Update", "after.Update"},
         {"before.Update", "actor.Update", "after.Update"}},
    };
    for (const Case& c : cases) {
        c.off();
        engine.Frame();  // a whole frame with them off
        EXPECT_EQ(c.whileOff, Take()) << c.name;
        actor.act = c.on;
        engine.Frame();
        EXPECT_EQ(c.expected, Take()) << c.name;
        engine.Frame();
        EXPECT_EQ((Steps{"before.Update", "actor.Update", "after.Update"}), Take()) << c.name;
    }
}

TEST_F(StepLists, BehaviourSwitchingItselfOffAndOnRunsOncePerPass) {
    auto& actor = engine.scene().Create("actor").AddComponent<Actor>();
    Add("next", "U");
    engine.Frame();
    Take();
    actor.act = [&] {
        actor.set_enabled(false);
        actor.set_enabled(true);
        actor.gameObject().SetActive(false);
        actor.gameObject().SetActive(true);
    };
    engine.Frame();
    EXPECT_EQ((Steps{"actor.Update", "next.Update"}), Take());
    engine.Frame();
    EXPECT_EQ((Steps{"actor.Update", "next.Update"}), Take());
}

TEST_F(StepLists, BehavioursOffForLongAndDestroyedAroundThemKeepTheirOrder) {
    // Many switched off (as the looks of items are), some destroyed while off, the rest
    // switched on again after the list of behaviours was compacted.
    std::vector<Partial*> parts;
    parts.reserve(30);
    for (int i = 0; i < 30; ++i) parts.push_back(&Add("p" + std::to_string(i), "U"));
    engine.Frame();
    Take();
    for (int i = 0; i < 30; ++i)
        if (i % 3 != 0) parts[static_cast<std::size_t>(i)]->gameObject().SetActive(false);
    for (int i = 1; i < 30; i += 3)
        engine.scene().Destroy(parts[static_cast<std::size_t>(i)]->gameObject());
    engine.Frame();
    Steps expected;
    for (int i = 0; i < 30; i += 3) expected.push_back("p" + std::to_string(i) + ".Update");
    EXPECT_EQ(expected, Take());
    for (int i = 2; i < 30; i += 3)
        parts[static_cast<std::size_t>(i)]->gameObject().SetActive(true);
    Add("last", "U");
    engine.Frame();
    expected.clear();
    for (int i = 0; i < 30; ++i)
        if (i % 3 != 1) expected.push_back("p" + std::to_string(i) + ".Update");
    expected.push_back("last.Update");
    EXPECT_EQ(expected, Take());
}

TEST_F(StepLists, BehavioursFoundWithoutAStepAndTouchedLaterInThePassStayOut) {
    // Those found without the step leave the list together at the end of the pass: a later
    // step of the same pass that switches them off and on, destroys one, or wakes a new one
    // in between must leave the others' order as it was.
    std::vector<Silent*> quiet;
    for (int i = 0; i < 6; ++i) {
        quiet.push_back(&engine.scene().Create("q" + std::to_string(i)).AddComponent<Silent>());
        Add("u" + std::to_string(i), "U");
    }
    auto& actor = engine.scene().Create("actor").AddComponent<Actor>();
    Add("tail", "U");
    actor.act = [&] {
        quiet[1]->set_enabled(false);
        quiet[1]->set_enabled(true);
        quiet[2]->gameObject().SetActive(false);
        quiet[2]->gameObject().SetActive(true);
        engine.scene().Destroy(quiet[3]->gameObject());
        Add("woken", "U");
    };
    Steps first;
    for (int i = 0; i < 6; ++i) first.push_back("u" + std::to_string(i) + ".Update");
    first.push_back("actor.Update");
    Steps later = first;
    first.push_back("tail.Update");
    later.push_back("tail.Update");
    later.push_back("woken.Update");
    engine.Frame();
    EXPECT_EQ(first, Take());
    for (int frame = 0; frame < 2; ++frame) {
        engine.Frame();
        EXPECT_EQ(later, Take()) << "frame " << frame;
    }
    for (int i : {0, 1, 2, 4, 5}) EXPECT_TRUE(quiet[i]->lacksStep(Behaviour::kUpdate)) << i;
}

TEST_F(StepLists, FewDestroyedAtATimeLeaveTheOthersTheirStepsInWakeOrder) {
    // One or two go in most frames (the gaps they leave are closed only now and then), while
    // others are switched off and on and new ones wake: every frame the step still reaches
    // exactly those switched on, in wake order. `alive` is the expected order.
    struct Entry {
        std::string tag;
        Partial* part;
        bool on;
    };
    std::vector<Entry> alive;
    int made = 0;
    auto add = [&] {
        const std::string tag = "u" + std::to_string(made++);
        engine.scene().Create("quiet" + tag).AddComponent<Silent>();
        alive.push_back({tag, &Add(tag, "U"), true});
    };
    for (int i = 0; i < 60; ++i) add();
    engine.Frame();
    Take();
    for (int frame = 0; frame < 80; ++frame) {
        const std::size_t n = alive.size();
        const std::size_t gone = (static_cast<std::size_t>(frame) * 7 + 3) % n;
        engine.scene().Destroy(alive[gone].part->gameObject());
        if (frame % 3 == 0) {
            Entry& e = alive[(static_cast<std::size_t>(frame) * 11 + 5) % n];
            e.on = !e.on;
            if (e.on) {
                e.part->gameObject().SetActive(true);
                e.part->set_enabled(true);
            } else if (frame % 2 == 0) {
                e.part->set_enabled(false);
            } else {
                e.part->gameObject().SetActive(false);
            }
        }
        engine.Frame();  // the destroyed one still runs in this frame
        Take();
        alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(gone));
        if (frame % 4 == 0) add();
        engine.Frame();
        Steps expected;
        for (const Entry& e : alive)
            if (e.on) expected.push_back(e.tag + ".Update");
        ASSERT_EQ(expected, Take()) << "frame " << frame;
    }
}
