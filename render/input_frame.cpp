/*
 * Derives a direction from the held keys; opposite keys cancel out, and W with Up counts once.
 */
#include "render/input_frame.hpp"

namespace render {

glm::vec2 InputFrame::MoveKeys() const {
    auto axis = [&](Key plusA, Key plusB, Key minusA, Key minusB) {
        float plus = KeyHeld(plusA) || KeyHeld(plusB) ? 1.0f : 0.0f;
        float minus = KeyHeld(minusA) || KeyHeld(minusB) ? 1.0f : 0.0f;
        return plus - minus;
    };
    // W with D gives (1, 1), which is longer than a unit vector.
    return {axis(Key::D, Key::Right, Key::A, Key::Left), axis(Key::W, Key::Up, Key::S, Key::Down)};
}

}  // namespace render
