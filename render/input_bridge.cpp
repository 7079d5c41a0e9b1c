/*
 * Replays one frame of window input as calls on the engine's InputState: first the touches, then
 * the hovering cursor, then the keys. Touches are passed on by phase, whereas keys are compared
 * with what was sent last. Because keys_ and hovering_ carry that memory between calls, one
 * InputBridge should keep feeding the same InputState.
 */
#include "render/input_bridge.hpp"

#include "engine/ui/input.hpp"
#include "engine/ui/inputstate.hpp"

namespace render {
namespace {

engine::KeyCode EngineKey(Key key) {
    switch (key) {
        case Key::W:
            return engine::KeyCode::W;
        case Key::A:
            return engine::KeyCode::A;
        case Key::S:
            return engine::KeyCode::S;
        case Key::D:
            return engine::KeyCode::D;
        case Key::Up:
            return engine::KeyCode::UpArrow;
        case Key::Down:
            return engine::KeyCode::DownArrow;
        case Key::Left:
            return engine::KeyCode::LeftArrow;
        case Key::Right:
            return engine::KeyCode::RightArrow;
        case Key::Escape:
            return engine::KeyCode::Escape;
        case Key::H:  // the window's own keys
        case Key::F1:
        case Key::Count:
            break;
    }
    // Count means that the engine has no such key; Feed still hands it to SetKey when H or F1
    // changes.
    return engine::KeyCode::Count;
}

engine::Vector2 Pixels(glm::vec2 p) { return {p.x, p.y}; }

}  // namespace

void InputBridge::Feed(const InputFrame& frame) {
    engine::Input::EnsureInstalled();
    Feed(frame, engine::Input::state());
}

void InputBridge::Feed(const InputFrame& frame, engine::InputState& state) {
    for (const Touch& t : frame.touches) {
        switch (t.phase) {
            case TouchPhase::Began:
                state.BeginTouch(Pixels(t.position), t.fingerId);
                break;
            case TouchPhase::Moved:
                state.MoveTouch(Pixels(t.position), t.fingerId);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
                // A finger may move in the frame it lifts; the move lands first.
                if (t.deltaPosition != glm::vec2(0.0f))
                    state.MoveTouch(Pixels(t.position), t.fingerId);
                // EndTouch takes no position, so the finger lifts wherever the last move left it.
                state.EndTouch(t.fingerId);
                break;
            case TouchPhase::Canceled:
                state.CancelTouch(t.fingerId);
                break;
        }
    }
    // With no finger down the cursor still points (hovering); the touches move it otherwise.
    if (frame.touches.empty() && frame.pointerInside &&
        (!hovering_ || frame.pointerDelta != glm::vec2(0.0f)))
        state.SetPointerPosition(Pixels(frame.pointerPosition));
    // Remembered so that the first hovering frame after a touch, or after the cursor returns to
    // the window, sends the position even when the delta is zero.
    hovering_ = frame.touches.empty() && frame.pointerInside;

    // Only changes are sent: a key held for 60 frames causes one call when it goes down and one
    // when it comes up.
    for (int k = 0; k < kKeyCount; ++k) {
        if (frame.keysHeld[k] == keys_[k]) continue;
        keys_[k] = frame.keysHeld[k];
        state.SetKey(EngineKey(static_cast<Key>(k)), keys_[k]);
    }
}

}  // namespace render
