// The animator after its tables or parameters change under it: transitions find their states
// and parameters once set up, and each of these changes must still show on the next frame
// (a name changed in place once the tables are read again).
#include <functional>

#include "anim_fixture.hpp"
#include "engine/core/log.hpp"

using namespace engine;
using namespace engine::testing;

namespace {

using AnimatorEditsTest = AnimScene;

// One row of the table: an edit made to a running animator and the state expected once a fade has
// had time to finish.
struct Edit {
    const char* what;
    // Changes the animator of a worker standing idle (isRunning false, set up and running).
    std::function<void(Animator&)> change;
    const char* stateAfter;
};

// Each row gets a new worker from Character, where transitions[0] is Idle to Run on isRunning and
// states[1] is Run. The edit comes after three frames, so it meets lookups already made from the
// old tables.
TEST_F(AnimatorEditsTest, ChangesToTablesAndParametersShowOnTheNextFrame) {
    const Edit edits[] = {
        {"the parameter set for the first time after set-up",
         [](Animator& a) {
             // No ReadTables here: a list that has grown must be noticed without it.
             a.transitions.push_back(When("Idle", "Run", "Hurry", true));
             a.SetBool("Hurry", true);
         },
         "Run"},
        {"the transition's parameter renamed, then the new name set",
         [](Animator& a) {
             a.transitions[0].parameter = "Moving";
             // Renaming in place leaves the list's size as it was, so the tables have to be read
             // again.
             a.ReadTables();
             a.SetBool("Moving", true);
         },
         "Run"},
        {"the transition's parameter renamed, then the old name set",
         [](Animator& a) {
             a.transitions[0].parameter = "Moving";
             a.ReadTables();
             // The old name is now an unrelated flag; a lookup kept from before the rename would
             // wrongly start the run.
             a.SetBool("isRunning", true);
         },
         "Idle"},
        {"the transition's wanted value turned over",
         [](Animator& a) { a.transitions[0].value = false; }, "Run"},
        {"a transition added",
         [](Animator& a) { a.transitions.push_back(When("Idle", "Run", "", true)); }, "Idle"},
        {"a transition added that the flag already allows",
         [](Animator& a) {
             // The flag exists before the rule that reads it, the reverse of the first row.
             a.SetBool("Ready", true);
             a.transitions.push_back(When("Idle", "Run", "Ready", true));
         },
         "Run"},
        {"a state added and a transition to it",
         [](Animator& a) {
             a.states.push_back(State("Wave", 1, true));
             // Inserting in front shifts the older transitions by one place, so anything
             // remembered by position must be worked out anew.
             a.transitions.insert(a.transitions.begin(), When("Idle", "Wave", "Waving", true));
             a.SetBool("Waving", true);
         },
         "Wave"},
        {"the transitions taken away",
         [](Animator& a) {
             a.transitions.clear();
             a.SetBool("isRunning", true);
         },
         "Idle"},
        {"the source state renamed",
         [](Animator& a) {
             // No state is called Rest, so this rule can never be the way out of Idle.
             a.transitions[0].from = "Rest";
             a.ReadTables();
             a.SetBool("isRunning", true);
         },
         "Idle"},
        {"the source given as any state",
         [](Animator& a) {
             a.transitions[0].from = "Any";
             a.ReadTables();
             a.SetBool("isRunning", true);
         },
         "Run"},
        {"the target renamed to a state that is not there",
         [](Animator& a) {
             // A rule whose target does not exist is passed over, and the layer stays where it is.
             a.transitions[0].to = "Sprint";
             a.ReadTables();
             a.SetBool("isRunning", true);
         },
         "Idle"},
        {"a state renamed to the transition's target",
         [](Animator& a) {
             a.transitions[0].to = "Sprint";
             // Both names change before the tables are read, so they match again. The rule back to
             // Idle still names Run as its source and no longer applies.
             a.states[1].name = "Sprint";
             a.ReadTables();
             a.SetBool("isRunning", true);
         },
         "Sprint"},
    };
    Log::SetEcho(false);
    for (const Edit& e : edits) {
        GameObject& o = engine.scene().Create("worker");
        Animator& a = Character(o);
        // Set explicitly so that the flag already exists when the transitions look for it.
        a.SetBool("isRunning", false);
        engine.RunFrames(3);
        ASSERT_EQ(a.currentState(), "Idle") << e.what;
        e.change(a);
        // Do not lengthen this freely: where isRunning stays false, Run begins to fade back to
        // Idle once reached, and currentState names Run only until that second fade ends.
        engine.RunFrames(12);  // 0.2 s: past the 0.1 s fade
        EXPECT_EQ(a.currentState(), e.stateAfter) << e.what;
        engine.scene().Destroy(o);
    }
    Log::SetEcho(true);
}

// Guards against a copied animator whose transitions still look at the original's flags: raising
// the flag on one must not move the other.
TEST_F(AnimatorEditsTest, CopyReadsItsOwnParameters) {
    GameObject& o = engine.scene().Create("worker");
    Animator& a = Character(o);
    a.SetBool("isRunning", false);
    engine.RunFrames(3);  // set up: the original's transitions point at its own flag
    GameObject& copy = engine.scene().Instantiate(o);
    Animator& b = *copy.GetComponent<Animator>();
    engine.RunFrames(3);
    a.SetBool("isRunning", true);
    engine.RunFrames(12);
    EXPECT_EQ(a.currentState(), "Run");
    EXPECT_EQ(b.currentState(), "Idle") << "the copy's flag is still false";
    // The flags now have opposite values, so sharing in either direction would put one of the two
    // in the wrong state.
    b.SetBool("isRunning", true);
    a.SetBool("isRunning", false);
    engine.RunFrames(12);
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_EQ(b.currentState(), "Run");
    // The flag was stored in the copy's own table.
    EXPECT_EQ(b.bools.count("isRunning"), 1u);
}

}  // namespace
