#pragma once
// InputBridge: hands the window's input to the engine's, one InputFrame per frame. The mouse
// and the fingers become the engine's touches (finger 0 also drives its pointer), so a drag
// anywhere off the buttons is the joystick, swipes reach the mini-games and clicks reach the
// buttons; WASD and the arrows become its keys, and Esc its Escape key.
#include <array>

#include "render/input_frame.hpp"

namespace engine {
class InputState;
}

namespace render {

class InputBridge {
  public:
    // Feeds `frame` into `state` (the running game's by default); it takes effect at the
    // start of the engine's next frame.
    void Feed(const InputFrame& frame);
    void Feed(const InputFrame& frame, engine::InputState& state);

  private:
    std::array<bool, kKeyCount> keys_{};
    bool hovering_ = false;
};

}  // namespace render
