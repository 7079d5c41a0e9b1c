#pragma once
// InputTranslator: turns the window system's raw events (GLFW codes: buttons, cursor
// positions in window coordinates with the origin top-left, keys, resizes, focus) into one
// InputFrame per frame. A press and a release that arrive within one frame are spread over
// two frames, so that a quick click is seen as down in one frame and up in the next.
#include <deque>
#include <glm/vec2.hpp>

#include "render/input_frame.hpp"

namespace render {

// A cursor position in window coordinates (origin top-left) as framebuffer pixels with the
// origin bottom-left; the two sizes differ on high-density screens.
glm::vec2 CursorToPixels(glm::dvec2 cursor, glm::ivec2 windowSize, glm::ivec2 framebufferSize);

class InputTranslator {
  public:
    InputTranslator(glm::ivec2 windowSize, glm::ivec2 framebufferSize);

    // The raw events, in the order they arrived; `action` is GLFW_PRESS, GLFW_RELEASE or
    // GLFW_REPEAT, `button` and `key` are GLFW codes. Unknown codes are ignored.
    void MouseButton(int button, int action);
    void CursorMoved(double x, double y);
    void CursorEntered(bool inside);
    void Key(int key, int action);
    void WindowResized(int width, int height);
    void FramebufferResized(int width, int height);
    void Focus(bool focused);
    void CloseRequested();

    // The frame made of the events since the last call (up to the second change of one
    // button or key; the rest waits for the next frame).
    InputFrame NextFrame();

  private:
    enum class Kind { Button, Cursor, Enter, Key, WindowSize, FramebufferSize, Focus, Close };
    struct Event {
        Kind kind;
        int code = 0;
        bool down = false;
        glm::dvec2 value{0.0};
    };
    bool Apply(const Event& e, InputFrame& frame, std::array<bool, kKeyCount + 1>& changed);
    void ReleaseEverything(InputFrame& frame);
    glm::vec2 PointerPixels() const;

    std::deque<Event> pending_;
    glm::ivec2 windowSize_;
    glm::ivec2 framebufferSize_;
    glm::dvec2 cursor_{0.0};
    glm::vec2 lastPointer_{0.0f};
    bool firstFrame_ = true;  // no movement is reported before there is a previous position
    bool inside_ = false;
    bool held_ = false;
    bool focused_ = true;
    bool cancelled_ = false;  // the pointer was let go because the window lost focus
    std::array<bool, kKeyCount> keys_{};
};

}  // namespace render
