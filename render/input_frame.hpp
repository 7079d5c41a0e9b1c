#pragma once
// InputFrame: what the player did with mouse, touch and keys during one frame, in plain
// numbers, ready to be handed to the engine's input. Positions are framebuffer pixels with
// the origin at the bottom-left corner, like the engine's UI.
#include <array>
#include <glm/vec2.hpp>
#include <vector>

namespace render {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  // movement during this frame
};

// H and F1 belong to the window (its help card); the game never sees them.
enum class Key { W, A, S, D, Up, Down, Left, Right, Escape, H, F1, Count };
inline constexpr int kKeyCount = static_cast<int>(Key::Count);

struct InputFrame {
    // The primary pointer: the left mouse button, or the first finger (the mouse is touch 0).
    bool pointerDown = false;  // went down during this frame
    bool pointerHeld = false;  // is down at the end of this frame
    bool pointerUp = false;    // came up (or was cancelled) during this frame
    glm::vec2 pointerPosition{0.0f};
    glm::vec2 pointerDelta{0.0f};
    bool pointerInside = false;  // the cursor is over the window

    // Fingers on the screen, including one that lifted during this frame (phase Ended or
    // Canceled). The mouse appears as finger 0 while its left button is down.
    std::vector<Touch> touches;

    std::array<bool, kKeyCount> keysHeld{};
    std::array<bool, kKeyCount> keysPressed{};  // went down during this frame

    bool closeRequested = false;  // the window's close button was pressed
    bool resized = false;         // the framebuffer changed size during this frame
    bool focused = true;
    glm::ivec2 framebufferSize{0};
    glm::ivec2 windowSize{0};

    bool KeyHeld(Key key) const { return keysHeld[static_cast<int>(key)]; }
    bool KeyPressed(Key key) const { return keysPressed[static_cast<int>(key)]; }
    // -1, 0 or 1 on each axis from WASD and the arrow keys (x right, y up the screen).
    glm::vec2 MoveKeys() const;
};

}  // namespace render
