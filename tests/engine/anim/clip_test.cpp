// Clip time and its events on their own: which events a run of steps passes, for clips that
// loop and clips that do not, with long and short steps.
#include "engine/anim/clip.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Feeds lists of time steps to AdvanceClip and compares the events it hands to a callback with the
// expected ones. Each table row gives a clip's length, looping and event times, the steps to take,
// and the labels and end state they should lead to. One ClipTime is carried through all steps of a
// row, so an event fired by one step must not fire again in the next. The callback's return value
// decides whether the advance goes on.
struct ClipCase {
    std::string name;
    float length;
    bool loop;
    std::vector<float> eventTimes;
    std::vector<float> steps;
    std::vector<std::string> fired;  // event labels ("e<index>") in firing order
    bool ended;
};

std::vector<ClipEvent> Events(const std::vector<float>& times) {
    std::vector<ClipEvent> out;
    for (std::size_t i = 0; i < times.size(); ++i) {
        ClipEvent e;
        e.time = times[i];
        e.method = "e" + std::to_string(i);
        out.push_back(e);
    }
    return out;
}

TEST(ClipTimeTest, StepsFireEachEventOncePerPlayOrPerLoop) {
    // In the three-loop row, 1.6 s passes the 0.25 s event at 0.25, 0.75 and 1.25; the next would
    // be at 1.75. In the start-event row, 1.1 s covers loop starts at 0, 0.5 and 1.0. With no
    // length, even an event authored at 3 s fires, once.
    const std::vector<ClipCase> cases = {
        {"one-shot, small steps",
         1,
         false,
         {0.5f, 1},
         std::vector<float>(70, 1.0f / 60),
         {"e0", "e1"},
         true},
        {"one-shot, one long step", 1, false, {0, 0.5f, 1}, {5}, {"e0", "e1", "e2"}, true},
        {"one-shot, stops short", 1, false, {0.5f, 1}, {0.4f, 0.4f}, {"e0"}, false},
        {"event at the start fires on the first step", 1, false, {0}, {0.01f}, {"e0"}, false},
        {"loop, three loops in one step", 0.5f, true, {0.25f}, {1.6f}, {"e0", "e0", "e0"}, false},
        {"loop, start event each loop",
         0.5f,
         true,
         {0},
         {0.5f, 0.5f, 0.1f},
         {"e0", "e0", "e0"},
         false},
        {"loop, end event each loop",
         0.5f,
         true,
         {0.5f},
         std::vector<float>(60, 1.0f / 60),
         {"e0", "e0"},
         false},
        {"no length fires once", 0, false, {0, 3}, {0.1f, 0.1f}, {"e0", "e1"}, true},
        {"zero steps fire nothing", 1, false, {0, 0.5f}, {0, 0, 0}, {}, false},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto events = Events(c.eventTimes);
        ClipTime clip;
        std::vector<std::string> fired;
        for (float dt : c.steps)
            AdvanceClip(clip, dt, c.length, c.loop, events, [&](const ClipEvent& e) {
                fired.push_back(e.method);
                return true;
            });
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(clip.ended, c.ended);
    }
}

TEST(ClipTimeTest, StoppingInAHandlerLeavesTheClipUntouched) {
    const auto events = Events({0.2f, 0.4f});
    ClipTime clip;
    int calls = 0;
    // The step of 1 s would pass both events and reach the end, but the false returned for the
    // first one drops the whole step: the second event is not fired and the time stays at 0.
    AdvanceClip(clip, 1, 1, false, events, [&](const ClipEvent&) {
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(clip.time, 0.0f);
    EXPECT_FALSE(clip.ended);
}

TEST(ClipTimeTest, NormalisedTimeCountsLoops) {
    ClipTime clip;
    // 1.25 s is two loops of 0.5 s with 0.25 s left over, so the normalised time is 2 + 0.25 / 0.5
    // = 2.5.
    AdvanceClip(clip, 1.25f, 0.5f, true, {}, [](const ClipEvent&) { return true; });
    EXPECT_EQ(clip.loops, 2);
    EXPECT_NEAR(clip.normalized(0.5f), 2.5f, 1e-5);
}

}  // namespace
