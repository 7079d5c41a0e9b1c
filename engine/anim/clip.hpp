#pragma once
// Clips as the cafe's animation needs them: a length, whether it loops, and events that call
// a method by name when the clip's time passes them (the character clips call
// AnimationCenter half-way and StopAnim at the end). ClipTime is where a playing clip is.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Component;

// A method called by name when the clip passes `time` (seconds into the clip). The argument
// given is the one the method takes: intArg, floatArg, stringArg, or intArg != 0 for a bool.
struct ClipEvent {
    float time = 0;
    std::string method;
    int intArg = 0;
    float floatArg = 0;
    std::string stringArg;
};

struct ClipTime {
    float time = 0;      // seconds into the current loop
    int loops = 0;       // loops completed (looping clips)
    bool fresh = true;   // events at `time` are still due: just (re)started, or just looped
    bool ended = false;  // a clip that does not loop has reached its end
    // The frame it started in: a clip started during a frame first advances in the next one,
    // by the game time passed since.
    std::uint64_t startFrame = 0;

    float normalized(float length) const {
        return length > 0 ? static_cast<float>(loops) + time / length : (ended ? 1.0f : 0.0f);
    }
};

// Advances `clip` by `dt` seconds and calls `fire` for each event passed, in time order
// (`events` sorted by time). Each event fires once per play of a clip that does not loop and
// once per loop of one that does; a clip of no length fires its events once. When `fire`
// returns false (the clip was replaced or its player stopped) it returns at once and leaves
// `clip` as it is. Returns the count of loops completed in this step.
int AdvanceClip(ClipTime& clip, float dt, float length, bool loop,
                const std::vector<ClipEvent>& events,
                const std::function<bool(const ClipEvent&)>& fire);

void SortEvents(std::vector<ClipEvent>& events);

// The receiving rule of clip events: the first component, on `from`'s object or else on the
// nearest parent that has one, whose registered type has the method. False (with a console
// line naming the clip) when no object up the chain has it.
bool SendClipEvent(Component& from, const ClipEvent& event, const std::string& clip);

}  // namespace engine
