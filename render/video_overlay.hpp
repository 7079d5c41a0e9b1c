#pragma once
// VideoOverlay: the rewarded video as the window shows it. The local ad mediation has no film
// to play, so the window covers the cafe with a card: the seconds left until the reward, a bar
// that fills as they run, and a close control at the top right. It follows what the mediation
// says of its video each frame and holds no game state. While it shows, the game gets none of
// the player's pointer, touches or keys (the game stands still at time scale 0, and a tap must
// not reach a button under the card); a tap or click on the close control (pressed and let go
// on it), or Esc, asks for the video to be closed early, which pays nothing. Letting the
// countdown run out leaves the mediation to pay the reward. A finger the game saw go down
// before the card came (a drag of the joystick) is cancelled for it as the card comes, so the
// game does not hold it down for good.
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "render/input_frame.hpp"

namespace render {

struct DrawList;

class VideoOverlay {
  public:
    // What the mediation says this frame: a video plays, how long it lasts, how long it has
    // played (real seconds).
    void Follow(bool playing, double videoSeconds, double playedSeconds);

    bool shown() const { return shown_; }
    // Whole seconds left until the reward, rounded up (0 once the video has played out).
    int secondsLeft() const;

    // Reads one frame of the player's input and returns what the game gets of it.
    InputFrame Filter(const InputFrame& in);
    // True once for each time the player asked to close the video; the caller closes it.
    bool TakeCloseRequest();

    // The close control, as a box in framebuffer pixels (origin bottom-left).
    struct Box {
        glm::vec2 corner{0.0f};
        glm::vec2 size{0.0f};
        bool Contains(glm::vec2 p) const;
    };
    static Box CloseControl(glm::ivec2 screen);
    // The countdown's line, "Reward in 12 s".
    std::string CountdownText() const;

    // Adds the card over what `list` already holds (nothing while no video plays). The close
    // control is laid out for `screen`; Filter finds it on the input's framebuffer, else on the
    // screen last drawn for.
    void Draw(DrawList& list, glm::ivec2 screen);

  private:
    bool OnClose(glm::vec2 p) const { return CloseControl(screen_).Contains(p); }

    bool shown_ = false;
    std::vector<int> gameFingers_;  // fingers down that the game has seen go down
    double videoSeconds_ = 0;
    double playedSeconds_ = 0;
    glm::ivec2 screen_{0};
    bool pointerArmed_ = false;  // the pointer went down on the close control
    int armedFinger_ = -1;       // a finger that went down on it
    bool closeAsked_ = false;
};

}  // namespace render
