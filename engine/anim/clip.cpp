#include "engine/anim/clip.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace engine {

namespace {
// A looping clip far shorter than a frame would otherwise spin here; past this many loops in
// one step the rest of the step is dropped.
constexpr int kMaxLoopsPerStep = 64;
// Clip time is summed from float frame times: sixty frames of 1/60 s fall a hair short of 1 s.
// A time this close to an event (or to the end) has passed it.
constexpr float kTolerance = 1e-5f;

// Fires the events in (from, to], or [from, to] when `withStart`, each bound moved on by the
// tolerance so that consecutive windows still meet.
bool FireWindow(float from, float to, bool withStart, const std::vector<ClipEvent>& events,
                const std::function<bool(const ClipEvent&)>& fire) {
    const float low = withStart ? from : from + kTolerance;
    for (const ClipEvent& e : events) {
        if (e.time > to + kTolerance) break;
        if (withStart ? e.time < low : e.time <= low) continue;
        if (!fire(e)) return false;
    }
    return true;
}
}  // namespace

void SortEvents(std::vector<ClipEvent>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
}

int AdvanceClip(ClipTime& clip, float dt, float length, bool loop,
                const std::vector<ClipEvent>& events,
                const std::function<bool(const ClipEvent&)>& fire) {
    if (dt <= 0 || clip.ended) return 0;
    if (length <= 0) {
        bool first = clip.fresh;
        clip.fresh = false;
        if (!loop) clip.ended = true;
        if (first && !FireWindow(-1e30f, 1e30f, true, events, fire)) return 0;
        return 0;
    }
    float from = clip.time;
    bool withStart = clip.fresh;
    float remaining = dt;
    int loops = 0;
    for (;;) {
        const float to = from + remaining;
        if (to + kTolerance < length) {
            if (!FireWindow(from, to, withStart, events, fire)) return loops;
            clip.time = to;
            clip.fresh = false;
            return loops;
        }
        // Reaches the end of the clip in this step.
        if (!FireWindow(from, length, withStart, events, fire)) return loops;
        clip.fresh = false;
        if (!loop) {
            clip.time = length;
            clip.ended = true;
            return loops;
        }
        ++loops;
        ++clip.loops;
        remaining = std::max(0.0f, to - length);
        from = 0;
        withStart = true;  // the next loop starts at 0, so its events at 0 are due again
        clip.time = 0;
        if (remaining <= 0 || loops >= kMaxLoopsPerStep) {
            clip.fresh = true;
            return loops;
        }
    }
}

bool SendClipEvent(Component& from, const ClipEvent& event, const std::string& clip) {
    for (GameObject* o = &from.gameObject(); o; o = o->parentObject()) {
        for (auto& c : o->components()) {
            const TypeInfo* type = Registry::Get().TypeOf(*c);
            const MethodInfo* m = type ? type->FindMethod(event.method) : nullptr;
            if (!m) continue;
            Json arg;
            switch (m->arg) {
                case ArgKind::Int:
                    arg = event.intArg;
                    break;
                case ArgKind::Float:
                    arg = event.floatArg;
                    break;
                case ArgKind::String:
                    arg = event.stringArg;
                    break;
                case ArgKind::Bool:
                    arg = event.intArg != 0;
                    break;
                case ArgKind::None:
                case ArgKind::Object:
                    break;
            }
            return Registry::Call(*c, event.method, arg);
        }
    }
    Log::Line("clip '" + clip + "' on '" + from.gameObject().name +
              "': no component here or above has the method '" + event.method +
              "' its event calls");
    return false;
}

namespace {
const bool registered = [] {
    RegisterRecord<ClipEvent>("ClipEvent")
        .Field("time", &ClipEvent::time)
        .Field("method", &ClipEvent::method)
        .Field("intArg", &ClipEvent::intArg)
        .Field("floatArg", &ClipEvent::floatArg)
        .Field("stringArg", &ClipEvent::stringArg);
    return true;
}();
}  // namespace

}  // namespace engine
