#pragma once
// Input: the one input of the running game, read by behaviours and fed by the front ends.
// The window, `cafe script` (touch begin X Y ...) and the bot all go through the same feeding
// calls; what they feed takes effect at the start of the next frame (see InputState).
//
// The first feeding call, or the first joystick or canvas to wake, hooks the state into the
// current engine's frame start. When that engine goes away the state is cleared, so the next
// engine starts with no fingers down.
#include <string_view>
#include <vector>

#include "engine/ui/inputstate.hpp"

namespace engine {

class Engine;

class Input {
  public:
    static InputState& state();
    // Hooks the state into `engine`'s frame start (once per engine).
    static void Install(Engine& engine);
    // The same on the current engine, when there is one.
    static void EnsureInstalled();

    // ---- reading ----
    static int touchCount();
    static const std::vector<Touch>& touches();
    // Touch `index` in the order the fingers went down; a default touch when out of range.
    static Touch GetTouch(int index);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // "Mouse X" / "Mouse Y": the pointer's movement this frame, a tenth of a unit per pixel.
    // "Horizontal" / "Vertical": -1, 0 or 1 from WASD and the arrows. Unknown names read 0.
    static float GetAxis(std::string_view name);

    // ---- feeding ----
    static void BeginTouch(Vector2 position, int fingerId = 0);
    static void MoveTouch(Vector2 position, int fingerId = 0);
    static void EndTouch(int fingerId = 0);
    static void CancelTouch(int fingerId = 0);
    static void SetPointerPosition(Vector2 position);
    static void SetPointerButton(int button, bool down);
    static void SetKey(KeyCode key, bool down);
};

}  // namespace engine
