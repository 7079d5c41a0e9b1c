#pragma once
// Animator: the state machine of a character model (idle, run, the cook's action clip...),
// driven by named bool and float parameters ("isRunning", "Holding", "Cooking"), with layers
// whose weights blend an overlay pose in (layer 1 carries the carrying pose), cross-fades
// between states and clip events at authored times. The renderer reads its state as it is.
//
// Authored: the layer count, the states {name, length, loop, layer, speed, events}, the
// default state of layer 0 (other layers start in their first state) and transitions:
//   {from: "Idle", to: "Run", parameter: "isRunning", value: true, duration: 0.1}
// A transition from "" (or "Any") leaves any state of the target's layer; one with neither
// parameter nor trigger is taken when the from-state's clip ends (or completes a loop).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation_system.hpp"
#include "engine/anim/clip.hpp"

namespace engine {

struct AnimatorState {
    std::string name;
    float length = 1;  // seconds of the clip
    bool loop = true;
    int layer = 0;
    float speed = 1;
    std::vector<ClipEvent> events;
};

// The animator's bool parameters by name, to read like a map.
class AnimatorBools {
  public:
    using Map = std::map<std::string, bool>;
    using const_iterator = Map::const_iterator;
    const_iterator find(const std::string& name) const { return values_.find(name); }
    std::size_t count(const std::string& name) const { return values_.count(name); }
    const_iterator begin() const { return values_.begin(); }
    const_iterator end() const { return values_.end(); }
    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }

  private:
    friend class Animator;
    Map values_;  // never erased from: the places of the values stay put
};

struct AnimatorTransition {
    std::string from;  // a state of the target's layer; "" or "Any": any of them
    std::string to;
    std::string parameter;  // a bool parameter that must equal `value`
    bool value = true;
    std::string trigger;    // a trigger that must be set; taking the transition consumes it
    float duration = 0.1f;  // of the cross-fade, in seconds
};

// Where one layer is: its state, and during a cross-fade the state it is fading to.
struct AnimatorLayer {
    float weight = 0;
    int state = -1;  // index into `states`; -1 for a layer with no state
    ClipTime clip;
    int next = -1;  // the cross-fade's target; -1 when not fading
    ClipTime nextClip;
    float fadeTime = 0;
    float fadeDuration = 0;
    unsigned serial = 0;  // bumped whenever the layer's state is set; clip events check it

    bool fading() const { return next >= 0; }
    // 0 at the start of a cross-fade, 1 when it is done.
    float fadeProgress() const { return fadeDuration > 0 ? fadeTime / fadeDuration : 1.0f; }
};

class Animator : public ClipPlayer {
  public:
    // Authored.
    int layerCount = 1;
    std::vector<AnimatorState> states;
    std::string defaultState;
    std::vector<AnimatorTransition> transitions;
    float speed = 1;

    // Parameters, made on first set; reading one never set gives false or 0. The bools are
    // written through SetBool only: the transitions read them by place, not by name.
    AnimatorBools bools;
    std::map<std::string, float> floats;
    std::set<std::string> triggers;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value) { floats[name] = value; }
    float GetFloat(const std::string& name) const;
    void SetTrigger(const std::string& name) { triggers.insert(name); }
    void ResetTrigger(const std::string& name) { triggers.erase(name); }

    int layerCountNow() const;
    // Layer 0 weighs 1 and the others 0 until set. Out of range: skipped with a console line.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // Jumps to the state at once, its clip from the start (also when it is the current one).
    // `layer` -1: the state's own layer. An unknown state is skipped with a console line.
    void Play(const std::string& state, int layer = -1);
    // Fades from the current state to this one over `transition` seconds; the layer's state
    // reads as the new one once the fade is done. A fade to the state the layer is in, or is
    // already fading to, changes nothing; a new fade during one replaces its target.
    void CrossFade(const std::string& state, float transition, int layer = -1);

    // The layer's state ("" when it has none), the target of its fade, and its clip's
    // normalised time (loops completed plus the fraction of the current one).
    std::string currentState(int layer = 0) const;
    std::string nextState(int layer = 0) const;
    bool IsInState(const std::string& state, int layer = 0) const {
        return currentState(layer) == state;
    }
    float normalizedTime(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    const std::vector<AnimatorLayer>& layers() const;
    const AnimatorState* FindState(const std::string& name, int layer = -1) const;

    // Layers are set up from the authored fields on first use (so fields set in code after
    // AddComponent count).
    void Advance(float dt) override;

    // The transitions find their states and parameters by name once, when the animator is
    // set up, and again whenever a state or a transition is added or taken away: looking the
    // names up every frame cost more than the rest of the animation. A state or transition
    // renamed in place after that takes effect once this is called (scripts call it by name).
    void ReadTables();

    // Method called by name (clip events of other objects, scripts).
    void PlayState(const std::string& state) { Play(state); }
    void SetTriggerByName(const std::string& name) { SetTrigger(name); }

  private:
    // The transitions with their names looked up: per layer, per state the layer may be in
    // (none, then each of `states`) and per kind (on a parameter or trigger, on the clip's
    // end), in authored order, those that may leave that state for a state of that layer (see
    // ReadTables for when they are made). A step looks only at the list of where it is.
    struct Rule {
        int transition;  // index into `transitions`
        int to;          // the target state
        int from;        // the source's name (as the index of the first state so named)
        bool onEnd;      // taken when the clip ends rather than on a parameter or trigger
    };
    struct Resolved {
        bool built = false;
        std::size_t stateCount = 0, transitionCount = 0;  // what the rules were made from
        std::vector<int> nameOf;                          // per state
        // All lists in one: list k (RulesOf) is rules[first[k], first[k + 1]).
        std::vector<Rule> rules;
        std::vector<std::uint32_t> first;
        std::vector<std::string> parameterNames;  // per transition
        std::vector<const bool*> parameterOf;     // per transition; null: not set yet
        Resolved() = default;
        // A copy has parameters of its own to point at.
        Resolved(const Resolved&) {}
        Resolved& operator=(const Resolved&) { return *this; }
    };
    static constexpr int kFromAny = -1;
    static constexpr int kFromNone = -2;  // names no state: never the source
    bool ResolvedStillHolds() const;
    void Resolve();
    void CrossFadeTo(int state, float transition);

    void EnsureLayers();
    int IndexOf(const std::string& name, int layer) const;
    void EnterState(AnimatorLayer& l, int state);
    void AdvanceLayer(int index, float dt);
    void TakeTransitions(int index, bool clipEnded);
    void FireEvents(int layer, int state, ClipTime& clip, float dt, int& loopsDone, bool& ended);
    bool Holds(const Rule& rule) const;
    std::size_t RulesOf(int layer, int state, bool onEnd) const;

    Resolved resolved_;
    std::vector<AnimatorLayer> layers_;
    bool initialised_ = false;
};

}  // namespace engine
