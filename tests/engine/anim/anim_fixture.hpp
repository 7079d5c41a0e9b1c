#pragma once
// A scene with a fixed frame time, a character-like animator and a receiver of clip events
// for the animation tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"

namespace engine::testing {

// Records the clip events it receives, with the game time of each.
struct EventReceiver : Behaviour {
    std::vector<std::string> calls;
    std::vector<double> times;
    int lastArg = 0;
    std::string lastText;
    void Note(const std::string& what) {
        calls.push_back(what);
        times.push_back(Time::time());
    }
    void AnimationCenter() { Note("AnimationCenter"); }
    void StopAnim() { Note("StopAnim"); }
    void Step(int n) {
        lastArg = n;
        Note("Step");
    }
    void Say(std::string s) {
        lastText = s;
        Note("Say");
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& c : calls) n += c == what;
        return n;
    }
};

inline AnimatorState State(std::string name, float length, bool loop, int layer = 0,
                           std::vector<ClipEvent> events = {}) {
    AnimatorState s;
    s.name = std::move(name);
    s.length = length;
    s.loop = loop;
    s.layer = layer;
    s.events = std::move(events);
    return s;
}

inline ClipEvent At(float time, std::string method) {
    ClipEvent e;
    e.time = time;
    e.method = std::move(method);
    return e;
}

inline AnimatorTransition When(std::string from, std::string to, std::string parameter, bool value,
                               float duration = 0.1f) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.parameter = std::move(parameter);
    t.value = value;
    t.duration = duration;
    return t;
}

class AnimScene : public ::testing::Test {
  protected:
    explicit AnimScene(float frameTime = 1.0f / 60.0f) { engine.SetFixedFrameTime(frameTime); }

    // A character model: idle and run loops, a carrying pose on layer 1, and a one-shot
    // action clip that calls AnimationCenter half-way and StopAnim at its end.
    Animator& Character(GameObject& o) {
        auto& a = o.AddComponent<Animator>();
        a.layerCount = 2;
        a.states = {
            State("Idle", 2, true), State("Run", 0.8f, true), State("Hold", 1, true, 1),
            State("Cook", 1, false, 0, {At(1.0f, "StopAnim"), At(0.5f, "AnimationCenter")})};
        a.defaultState = "Idle";
        a.transitions = {When("Idle", "Run", "isRunning", true),
                         When("Run", "Idle", "isRunning", false),
                         When("Any", "Cook", "Cooking", true, 0)};
        return a;
    }

    Engine engine;
};

}  // namespace engine::testing
