#pragma once
// Touches of the bot's hands on the screen's buttons, as a person's finger would make them.
#include <string>

namespace engine {
class Button;
class Component;
class Scene;
}  // namespace engine

namespace cafe::app {

// Frames a window or panel has to answer a touch (a person's glance at what changed).
inline constexpr int kTouchSettleFrames = 3;
// Touches in one visit of a window or panel before a hand gives up and closes it.
inline constexpr int kMostTapsAVisit = 12;

// The button shows and takes presses.
bool Pressable(const engine::Button* button);

// The button whose clicks call `method` on `target` (on the component or its object), or null.
engine::Button* ButtonCalling(engine::Scene& scene, const engine::Component& target,
                              const std::string& method);

// Puts a finger down over the middle of `button` when a touch there reaches it (it is on
// screen and nothing lies over it); the caller lifts it (Input::EndTouch) in the next frame.
bool TouchButton(engine::Button& button);

}  // namespace cafe::app
