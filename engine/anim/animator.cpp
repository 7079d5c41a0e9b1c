#include "engine/anim/animator.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace engine {

namespace {
// Frame times are floats summed: six frames of 1/60 s fall a hair short of 0.1 s.
constexpr float kFadeTolerance = 1e-5f;

std::uint64_t FrameNow() {
    Engine* e = Engine::TryCurrent();
    return e ? e->clock().frameCount : 0;
}

ClipTime FreshClip() {
    ClipTime c;
    c.startFrame = FrameNow();
    return c;
}
}  // namespace

bool Animator::GetBool(const std::string& name) const {
    auto it = bools.find(name);
    return it != bools.end() && it->second;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

void Animator::EnsureLayers() {
    if (initialised_) return;
    initialised_ = true;
    const std::string who = "Animator on '" + gameObject().name + "'";
    if (layerCount < 1) layerCount = 1;
    for (AnimatorState& s : states) {
        if (s.layer < 0 || s.layer >= layerCount) {
            Log::Line(who + ": state '" + s.name + "' is on layer " + std::to_string(s.layer) +
                      " of " + std::to_string(layerCount) + "; the layers are made to fit");
            if (s.layer < 0) s.layer = 0;
            layerCount = std::max(layerCount, s.layer + 1);
        }
        SortEvents(s.events);
    }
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
        if (first < 0)
            for (std::size_t k = 0; k < states.size() && first < 0; ++k)
                if (states[k].layer == i) first = static_cast<int>(k);
        if (first >= 0) EnterState(layers_[static_cast<std::size_t>(i)], first);
    }
}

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

void Animator::EnterState(AnimatorLayer& l, int state) {
    l.state = state;
    l.clip = FreshClip();
    l.next = -1;
    l.fadeTime = 0;
    l.fadeDuration = 0;
    ++l.serial;
}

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
    AnimatorLayer& l = layers_[static_cast<std::size_t>(states[static_cast<std::size_t>(i)].layer)];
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

bool Animator::Holds(const AnimatorTransition& t) const {
    if (!t.parameter.empty() && GetBool(t.parameter) != t.value) return false;
    if (!t.trigger.empty() && triggers.count(t.trigger) == 0) return false;
    return true;
}

void Animator::TakeTransitions(int index, bool clipEnded) {
    AnimatorLayer& l = layers_[static_cast<std::size_t>(index)];
    if (l.fading()) return;
    for (const AnimatorTransition& t : transitions) {
        const bool onEnd = t.parameter.empty() && t.trigger.empty();
        if (onEnd != clipEnded) continue;
        // The source state first: it rules out most transitions without a search by name.
        const bool fromAny = t.from.empty() || t.from == "Any";
        if (!fromAny && (l.state < 0 || states[static_cast<std::size_t>(l.state)].name != t.from))
            continue;
        const int to = IndexOf(t.to, index);
        if (to < 0 || to == l.state) continue;
        if (!onEnd && !Holds(t)) continue;
        if (!t.trigger.empty()) triggers.erase(t.trigger);
        CrossFade(t.to, t.duration, index);
        return;
    }
}

void Animator::FireEvents(int layer, int state, ClipTime& clip, float dt, int& loopsDone,
                          bool& ended) {
    AnimatorLayer& l = layers_[static_cast<std::size_t>(layer)];
    const AnimatorState& s = states[static_cast<std::size_t>(state)];
    const unsigned serial = l.serial;
    loopsDone =
        AdvanceClip(clip, dt * s.speed, s.length, s.loop, s.events, [&](const ClipEvent& e) {
            SendClipEvent(*this, e, s.name);
            // A handler may have played another state or switched this animator off.
            return l.serial == serial && isActiveAndEnabled();
        });
    ended = clip.ended;
}

void Animator::AdvanceLayer(int index, float dt) {
    AnimatorLayer& l = layers_[static_cast<std::size_t>(index)];
    TakeTransitions(index, false);
    if (l.state < 0) return;
    const std::uint64_t frame = FrameNow();
    unsigned serial = l.serial;
    int loops = 0;
    bool ended = false;
    if (l.clip.startFrame != frame) {
        FireEvents(index, l.state, l.clip, dt, loops, ended);
        if (l.serial != serial || !isActiveAndEnabled()) return;
    }
    if (!l.fading()) {
        if (ended || loops > 0) TakeTransitions(index, true);
        return;
    }
    if (l.nextClip.startFrame == frame) return;
    int nextLoops = 0;
    bool nextEnded = false;
    FireEvents(index, l.next, l.nextClip, dt, nextLoops, nextEnded);
    if (l.serial != serial || !isActiveAndEnabled()) return;
    l.fadeTime += dt;
    if (l.fadeTime + kFadeTolerance >= l.fadeDuration) {
        l.state = l.next;
        l.clip = l.nextClip;
        l.next = -1;
        l.fadeTime = l.fadeDuration = 0;
        ++l.serial;
    }
}

void Animator::Advance(float dt) {
    EnsureLayers();
    const float step = dt * speed;
    // A frozen clock (or a speed of 0) moves no clip and fires no event.
    if (step <= 0) return;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        AdvanceLayer(static_cast<int>(i), step);
        if (!isActiveAndEnabled()) return;
    }
}

namespace {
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
    type.Base<ClipPlayer>()
        .Field("layerCount", &Animator::layerCount)
        .Field("states", &Animator::states)
        .Field("defaultState", &Animator::defaultState)
        .Field("transitions", &Animator::transitions)
        .Field("speed", &Animator::speed)
        .Method("Play", &Animator::PlayState)
        .Method("SetTrigger", &Animator::SetTriggerByName);
}

}  // namespace engine
