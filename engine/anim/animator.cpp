/*
 * Runs a state machine on each layer: a current state, perhaps a next one it is fading to, and the
 * clip times of both. Advance takes the layers in order, and AdvanceLayer tries the transitions,
 * moves the clips with their events, then completes a fade or tries the transitions that wait for
 * a clip's end. Resolve turns the names in the tables into indices, so that a frame compares no
 * state names. Event handlers may call back into the animator; a layer's serial goes up whenever
 * its state or fade changes, which tells the code that was under way to stop.
 */
#include "engine/anim/animator.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace engine {

namespace {
// Frame times are floats summed: six frames of 1/60 s fall a hair short of 0.1 s.
constexpr float kFadeTolerance = 1e-5f;

// Without a current engine this gives 0 each time, so clips begun then all carry the same start
// frame.
std::uint64_t FrameNow() {
    Engine* e = Engine::TryCurrent();
    return e ? e->clock().frameCount : 0;
}

// The stamp lets AdvanceLayer hold a clip at its start for the frame it begins in.
ClipTime FreshClip() {
    ClipTime c;
    c.startFrame = FrameNow();
    return c;
}
}  // namespace

void Animator::SetBool(const std::string& name, bool value) {
    // An existing value is overwritten in place, so the pointers that Resolve took to it go on
    // reading the current value.
    auto [it, added] = bools.values_.try_emplace(name, value);
    if (!added) {
        it->second = value;
        return;
    }
    // A parameter set for the first time: the transitions that read it now have its place.
    Resolved& r = resolved_;
    for (std::size_t i = 0; i < r.parameterOf.size(); ++i)
        if (r.parameterNames[i] == name) r.parameterOf[i] = &it->second;
}

// A parameter that was never set reads as false, and asking for it does not add it; GetFloat does
// the same with 0.
bool Animator::GetBool(const std::string& name) const {
    auto it = bools.find(name);
    return it != bools.end() && it->second;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

// Sets the layers up on first use and only once. States added later do not add layers, which is
// why CrossFadeTo checks the layer again.
void Animator::EnsureLayers() {
    if (initialised_) return;
    initialised_ = true;
    const std::string who = "Animator on '" + gameObject().name + "'";
    if (layerCount < 1) layerCount = 1;
    for (AnimatorState& s : states) {
        if (s.layer < 0 || s.layer >= layerCount) {
            Log::Line(who + ": state '" + s.name + "' is on layer " + std::to_string(s.layer) +
                      " of " + std::to_string(layerCount) + "; the layers are made to fit");
            // With two layers, a state on layer 4 raises the count to 5, while one on layer -1 is
            // moved to layer 0.
            if (s.layer < 0) s.layer = 0;
            layerCount = std::max(layerCount, s.layer + 1);
        }
        SortEvents(s.events);
    }
    // A bad name is only logged. Resolve makes no rule for an unknown target, and an unknown
    // source matches no state.
    for (const AnimatorTransition& t : transitions)
        if (IndexOf(t.to, -1) < 0 ||
            (!t.from.empty() && t.from != "Any" && IndexOf(t.from, -1) < 0))
            Log::Line(who + ": the transition '" + t.from + "' -> '" + t.to +
                      "' names a state it does not have");
    layers_.assign(static_cast<std::size_t>(layerCount), AnimatorLayer{});
    layers_[0].weight = 1;
    for (int i = 0; i < layerCount; ++i) {
        int first = -1;
        if (i == 0 && !defaultState.empty()) {
            first = IndexOf(defaultState, 0);
            if (first < 0) Log::Line(who + ": no default state '" + defaultState + "' on layer 0");
        }
        // The default state serves layer 0 only. The other layers, and layer 0 when its default is
        // not found, start in the first state listed for them.
        if (first < 0)
            for (std::size_t k = 0; k < states.size() && first < 0; ++k)
                if (states[k].layer == i) first = static_cast<int>(k);
        if (first >= 0) EnterState(layers_[static_cast<std::size_t>(i)], first);
    }
}

// A layer below 0 searches them all. Where a name occurs more than once, the first match in the
// table wins.
int Animator::IndexOf(const std::string& name, int layer) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name && (layer < 0 || states[i].layer == layer))
            return static_cast<int>(i);
    return -1;
}

const AnimatorState* Animator::FindState(const std::string& name, int layer) const {
    int i = IndexOf(name, layer);
    return i < 0 ? nullptr : &states[static_cast<std::size_t>(i)];
}

int Animator::layerCountNow() const {
    return initialised_ ? static_cast<int>(layers_.size()) : layerCount;
}

// Even a const read may be the first use, so it can set up the layers, enter their first states
// and log what is wrong with the tables.
const std::vector<AnimatorLayer>& Animator::layers() const {
    const_cast<Animator*>(this)->EnsureLayers();
    return layers_;
}

void Animator::SetLayerWeight(int layer, float weight) {
    EnsureLayers();
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) {
        Log::Line("Animator on '" + gameObject().name + "': no layer " + std::to_string(layer) +
                  " (it has " + std::to_string(layers_.size()) + ")");
        return;
    }
    layers_[static_cast<std::size_t>(layer)].weight = weight;
}

float Animator::GetLayerWeight(int layer) const {
    const auto& ls = layers();
    if (layer < 0 || static_cast<std::size_t>(layer) >= ls.size()) return 0.0f;
    return ls[static_cast<std::size_t>(layer)].weight;
}

// Starts the state from its beginning and drops any fade. The serial goes up even if the state is
// the one already playing, so a clip event that replays its own state still ends the old clip's
// walk.
void Animator::EnterState(AnimatorLayer& l, int state) {
    l.state = state;
    l.clip = FreshClip();
    l.next = -1;
    l.fadeTime = 0;
    l.fadeDuration = 0;
    ++l.serial;
}

// Restarts the state even when it is already playing; CrossFade leaves it running in that case.
void Animator::Play(const std::string& state, int layer) {
    EnsureLayers();
    int i = IndexOf(state, layer);
    if (i < 0) {
        Log::Line("Animator on '" + gameObject().name + "': no state '" + state + "' to play");
        return;
    }
    EnterState(layers_[static_cast<std::size_t>(states[static_cast<std::size_t>(i)].layer)], i);
}

void Animator::CrossFade(const std::string& state, float transition, int layer) {
    EnsureLayers();
    int i = IndexOf(state, layer);
    if (i < 0) {
        Log::Line("Animator on '" + gameObject().name + "': no state '" + state + "' to fade to");
        return;
    }
    CrossFadeTo(i, transition);
}

void Animator::CrossFadeTo(int i, float transition) {
    const int layer = states[static_cast<std::size_t>(i)].layer;
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return;  // moved since
    AnimatorLayer& l = layers_[static_cast<std::size_t>(layer)];
    // With no duration, or no state to fade from, the change is immediate.
    if (transition <= 0 || l.state < 0) {
        EnterState(l, i);
        return;
    }
    if (l.fading()) {
        if (l.next == i) return;
        if (l.state == i) {
            // Back to the state it was leaving: the fade is called off.
            l.next = -1;
            l.fadeTime = l.fadeDuration = 0;
            ++l.serial;
            return;
        }
    } else if (l.state == i) {
        return;
    }
    // A third state asked for in mid-fade replaces the next one: while Idle fades to Run, a fade
    // to Cook keeps Idle as the current state and starts again from 0 towards Cook.
    l.next = i;
    l.nextClip = FreshClip();
    l.fadeTime = 0;
    l.fadeDuration = transition;
    ++l.serial;
}

std::string Animator::currentState(int layer) const {
    const auto& ls = layers();
    if (layer < 0 || static_cast<std::size_t>(layer) >= ls.size()) return "";
    int s = ls[static_cast<std::size_t>(layer)].state;
    return s < 0 ? "" : states[static_cast<std::size_t>(s)].name;
}

std::string Animator::nextState(int layer) const {
    const auto& ls = layers();
    if (layer < 0 || static_cast<std::size_t>(layer) >= ls.size()) return "";
    int s = ls[static_cast<std::size_t>(layer)].next;
    return s < 0 ? "" : states[static_cast<std::size_t>(s)].name;
}

bool Animator::IsInTransition(int layer) const { return !nextState(layer).empty(); }

float Animator::normalizedTime(int layer) const {
    const auto& ls = layers();
    if (layer < 0 || static_cast<std::size_t>(layer) >= ls.size()) return 0.0f;
    const AnimatorLayer& l = ls[static_cast<std::size_t>(layer)];
    return l.state < 0 ? 0.0f : l.clip.normalized(states[static_cast<std::size_t>(l.state)].length);
}

// Compares only the sizes of the tables. An edit that keeps both counts, such as a renamed state,
// goes unnoticed until ReadTables is called.
bool Animator::ResolvedStillHolds() const {
    const Resolved& r = resolved_;
    return r.built && r.stateCount == states.size() && r.transitionCount == transitions.size();
}

void Animator::ReadTables() {
    EnsureLayers();
    Resolve();
}

// Builds, for each layer, each state and each of the two kinds of transition, the list of rules
// that can apply there. TakeTransitions then looks at one short list instead of the whole table.
void Animator::Resolve() {
    Resolved& r = resolved_;
    r.built = true;
    r.stateCount = states.size();
    r.transitionCount = transitions.size();
    r.nameOf.clear();
    // States that share a name share the index of the first of them. If Idle is state 0 on one
    // layer and state 5 on another, both map to 0, so a transition from Idle serves both.
    for (const AnimatorState& s : states) r.nameOf.push_back(IndexOf(s.name, -1));
    r.parameterNames.clear();
    r.parameterOf.clear();
    // The extra place in each layer is for having no state: two layers and four states make 2 * 5
    // * 2 = 20 lists.
    std::vector<std::vector<Rule>> lists(layers_.size() * (states.size() + 1) * 2);
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        r.parameterNames.push_back(t.parameter);
        auto value = t.parameter.empty() ? bools.values_.end() : bools.values_.find(t.parameter);
        // A parameter not set yet has no place to point to; SetBool fills the pointer in when it
        // adds the parameter.
        r.parameterOf.push_back(value == bools.values_.end() ? nullptr : &value->second);
        int from = kFromAny;
        if (!t.from.empty() && t.from != "Any") {
            from = IndexOf(t.from, -1);
            if (from < 0) from = kFromNone;
        }
        // With neither a parameter nor a trigger to wait for, the transition waits for the clip's
        // end.
        const bool onEnd = t.parameter.empty() && t.trigger.empty();
        for (std::size_t layer = 0; layer < layers_.size(); ++layer) {
            // The target is looked up layer by layer, so one transition gives a rule on every
            // layer that has a state of that name.
            const int to = IndexOf(t.to, static_cast<int>(layer));
            if (to < 0) continue;
            const Rule rule{static_cast<int>(i), to, from, onEnd};
            // The source state rules out most transitions: each goes only to the lists of the
            // states it leaves (any state: every list, the layer with no state too).
            for (int state = -1; state < static_cast<int>(states.size()); ++state)
                if (from == kFromAny ||
                    (state >= 0 && r.nameOf[static_cast<std::size_t>(state)] == from))
                    lists[RulesOf(static_cast<int>(layer), state, onEnd)].push_back(rule);
        }
    }
    r.rules.clear();
    r.first.clear();
    // Joins the lists end to end, with one closing entry in first, so that list k runs from
    // first[k] to first[k + 1]. Lists of 2, 0 and 1 rules give 0, 2, 2, 3.
    for (const std::vector<Rule>& list : lists) {
        r.first.push_back(static_cast<std::uint32_t>(r.rules.size()));
        r.rules.insert(r.rules.end(), list.begin(), list.end());
    }
    r.first.push_back(static_cast<std::uint32_t>(r.rules.size()));
}

std::size_t Animator::RulesOf(int layer, int state, bool onEnd) const {
    // A state that is not among the states the tables were made from leaves by any-state
    // transitions only, as the layer with no state does.
    const std::size_t places = resolved_.nameOf.size() + 1;
    const std::size_t place =
        state >= 0 && static_cast<std::size_t>(state) < resolved_.nameOf.size()
            ? static_cast<std::size_t>(state) + 1
            : 0;
    // With four states, the on-end list of layer 1 and state 2 is (1 * 5 + 3) * 2 + 1 = 17.
    return (static_cast<std::size_t>(layer) * places + place) * 2 + (onEnd ? 1 : 0);
}

// A parameter and a trigger must both be met when both are named. A parameter never set counts as
// false, so a transition that waits for false can hold from the start.
bool Animator::Holds(const Rule& rule) const {
    const AnimatorTransition& t = transitions[static_cast<std::size_t>(rule.transition)];
    if (!t.parameter.empty()) {
        const bool* value = resolved_.parameterOf[static_cast<std::size_t>(rule.transition)];
        if ((value && *value) != t.value) return false;
    }
    if (!t.trigger.empty() && (triggers.empty() || triggers.count(t.trigger) == 0)) return false;
    return true;
}

// Takes at most one transition. Rules keep the order of the transitions table, so the earlier
// entry wins when several hold. A layer in mid-fade takes none, and its triggers stay set until
// the fade is over.
void Animator::TakeTransitions(int index, bool clipEnded) {
    AnimatorLayer& l = layers_[static_cast<std::size_t>(index)];
    if (l.fading()) return;
    // A clip event earlier in this frame may have resized the tables.
    const Resolved& r = resolved_;
    if (!ResolvedStillHolds()) Resolve();
    const std::size_t list = RulesOf(index, l.state, clipEnded);
    for (std::uint32_t i = r.first[list], end = r.first[list + 1]; i < end; ++i) {
        const Rule& rule = r.rules[i];
        // Skipped before the trigger is touched, so a transition into the current state does not
        // use it up.
        if (rule.to == l.state) continue;
        if (!rule.onEnd && !Holds(rule)) continue;
        const AnimatorTransition& t = transitions[static_cast<std::size_t>(rule.transition)];
        // Using the trigger up makes one setting serve one transition: a layer that comes later in
        // this frame no longer finds it.
        if (!t.trigger.empty()) triggers.erase(t.trigger);
        CrossFadeTo(rule.to, t.duration);
        return;
    }
}

// Moves one clip and sends its events. The clip belongs to the layer, and a handler may put
// another in its place, so the caller has to check the serial before it trusts loopsDone and
// ended.
void Animator::FireEvents(int layer, int state, ClipTime& clip, float dt, int& loopsDone,
                          bool& ended) {
    AnimatorLayer& l = layers_[static_cast<std::size_t>(layer)];
    const AnimatorState& s = states[static_cast<std::size_t>(state)];
    if (s.events.empty()) {  // nothing to call: spares making the callback
        loopsDone = AdvanceClip(clip, dt * s.speed, s.length, s.loop, s.events, {});
        ended = clip.ended;
        return;
    }
    // One pointer in the callback, which then needs no allocation.
    struct Sender {
        Animator* self;
        const AnimatorLayer* layer;
        const AnimatorState* state;
        unsigned serial;
    } sender{this, &l, &s, l.serial};
    const Sender* to = &sender;
    loopsDone =
        AdvanceClip(clip, dt * s.speed, s.length, s.loop, s.events, [to](const ClipEvent& e) {
            SendClipEvent(*to->self, e, to->state->name);
            // A handler may have played another state or switched this animator off.
            return to->layer->serial == to->serial && to->self->isActiveAndEnabled();
        });
    ended = clip.ended;
}

void Animator::AdvanceLayer(int index, float dt) {
    AnimatorLayer& l = layers_[static_cast<std::size_t>(index)];
    TakeTransitions(index, false);
    if (l.state < 0) return;
    const std::uint64_t frame = FrameNow();
    // Read after the transitions above, so that a fade they began is not taken for a change made
    // by an event handler.
    unsigned serial = l.serial;
    int loops = 0;
    bool ended = false;
    // When a fade has just begun, the current clip still moves in this frame; the next one waits.
    if (l.clip.startFrame != frame) {
        FireEvents(index, l.state, l.clip, dt, loops, ended);
        if (l.serial != serial || !isActiveAndEnabled()) return;
    }
    if (!l.fading()) {
        // A looping clip counts as ended each time it wraps, so on-end transitions can leave it
        // too.
        if (ended || loops > 0) TakeTransitions(index, true);
        return;
    }
    // The fade's clock waits with the next clip. At 60 frames a second, a 0.1 s fade begun in
    // frame 10 takes its first step in frame 11 and is done in frame 16.
    if (l.nextClip.startFrame == frame) return;
    int nextLoops = 0;
    bool nextEnded = false;
    FireEvents(index, l.next, l.nextClip, dt, nextLoops, nextEnded);
    if (l.serial != serial || !isActiveAndEnabled()) return;
    // The step already includes the animator's speed, so fades quicken with it; a state's own
    // speed affects only its clip.
    l.fadeTime += dt;
    if (l.fadeTime + kFadeTolerance >= l.fadeDuration) {
        l.state = l.next;
        // The next clip's time is carried over, so its motion goes on from where the fade brought
        // it.
        l.clip = l.nextClip;
        l.next = -1;
        l.fadeTime = l.fadeDuration = 0;
        ++l.serial;
    }
}

void Animator::Advance(float dt) {
    EnsureLayers();
    if (!ResolvedStillHolds()) Resolve();
    // A negative speed stops the animator just as 0 does. Transitions are not tried either, so
    // triggers set meanwhile wait for the first step that moves.
    const float step = dt * speed;
    // A frozen clock (or a speed of 0) moves no clip and fires no event.
    if (step <= 0) return;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        AdvanceLayer(static_cast<int>(i), step);
        // An event on one layer may switch the animator off; the layers after it then stay where
        // they are.
        if (!isActiveAndEnabled()) return;
    }
}

namespace {
// The initialiser of a constant does the registering, so it runs during static initialisation
// without being called.
const bool registeredRecords = [] {
    RegisterRecord<AnimatorState>("AnimatorState")
        .Field("name", &AnimatorState::name)
        .Field("length", &AnimatorState::length)
        .Field("loop", &AnimatorState::loop)
        .Field("layer", &AnimatorState::layer)
        .Field("speed", &AnimatorState::speed)
        .Field("events", &AnimatorState::events);
    RegisterRecord<AnimatorTransition>("AnimatorTransition")
        .Field("from", &AnimatorTransition::from)
        .Field("to", &AnimatorTransition::to)
        .Field("parameter", &AnimatorTransition::parameter)
        .Field("value", &AnimatorTransition::value)
        .Field("trigger", &AnimatorTransition::trigger)
        .Field("duration", &AnimatorTransition::duration);
    return true;
}();
}  // namespace

CAFE_REGISTER(Animator) {
    // By name, "Play" reaches PlayState and not the two-argument Play above.
    type.Base<ClipPlayer>()
        .Field("layerCount", &Animator::layerCount)
        .Field("states", &Animator::states)
        .Field("defaultState", &Animator::defaultState)
        .Field("transitions", &Animator::transitions)
        .Field("speed", &Animator::speed)
        .Method("Play", &Animator::PlayState)
        .Method("ReadTables", &Animator::ReadTables)
        .Method("SetTrigger", &Animator::SetTriggerByName);
}

}  // namespace engine
