/*
 * Queues window events as they arrive and turns them into one InputFrame per call of NextFrame.
 * The event methods only append to pending_; Apply replays the queue in order and stops at an
 * event that would flip the button or a key for the second time in one frame, leaving it and
 * everything behind it for the next. A quick click is thus spread over two frames instead of
 * vanishing. Button, key, cursor and size state carries over between frames, and the touch is
 * derived from the pointer after the replay.
 */
#include "render/input_translator.hpp"

#include <GLFW/glfw3.h>

namespace render {
namespace {

// The mouse button takes the one extra slot behind the keys in the `changed` array.
constexpr int kPointerSlot = kKeyCount;

// Returns -1 for keys that are not followed. InputTranslator::Key drops those before queueing, so
// Apply can use the result as an index unchecked.
int KeyIndex(int glfwKey) {
    switch (glfwKey) {
        case GLFW_KEY_W:
            return static_cast<int>(Key::W);
        case GLFW_KEY_A:
            return static_cast<int>(Key::A);
        case GLFW_KEY_S:
            return static_cast<int>(Key::S);
        case GLFW_KEY_D:
            return static_cast<int>(Key::D);
        case GLFW_KEY_UP:
            return static_cast<int>(Key::Up);
        case GLFW_KEY_DOWN:
            return static_cast<int>(Key::Down);
        case GLFW_KEY_LEFT:
            return static_cast<int>(Key::Left);
        case GLFW_KEY_RIGHT:
            return static_cast<int>(Key::Right);
        case GLFW_KEY_ESCAPE:
            return static_cast<int>(Key::Escape);
        case GLFW_KEY_H:
            return static_cast<int>(Key::H);
        case GLFW_KEY_F1:
            return static_cast<int>(Key::F1);
        default:
            return -1;
    }
}

}  // namespace

// Scales to framebuffer pixels and flips y, as the cursor counts from the top. In an 800x600
// window with a 1600x1200 framebuffer, (100, 50) becomes (200, 1200 - 100) = (200, 1100).
glm::vec2 CursorToPixels(glm::dvec2 cursor, glm::ivec2 windowSize, glm::ivec2 framebufferSize) {
    // A minimised window reports a size of zero; there is no sensible scale then.
    double sx = windowSize.x > 0 ? double(framebufferSize.x) / windowSize.x : 1.0;
    double sy = windowSize.y > 0 ? double(framebufferSize.y) / windowSize.y : 1.0;
    return {float(cursor.x * sx), float(framebufferSize.y - cursor.y * sy)};
}

InputTranslator::InputTranslator(glm::ivec2 windowSize, glm::ivec2 framebufferSize)
    : windowSize_(windowSize), framebufferSize_(framebufferSize) {}

void InputTranslator::MouseButton(int button, int action) {
    if (button != GLFW_MOUSE_BUTTON_LEFT || action == GLFW_REPEAT) return;
    pending_.push_back({Kind::Button, button, action == GLFW_PRESS, {}});
}

void InputTranslator::CursorMoved(double x, double y) {
    pending_.push_back({Kind::Cursor, 0, false, {x, y}});
}

void InputTranslator::CursorEntered(bool inside) {
    pending_.push_back({Kind::Enter, 0, inside, {}});
}

void InputTranslator::Key(int key, int action) {
    if (action == GLFW_REPEAT || KeyIndex(key) < 0) return;
    pending_.push_back({Kind::Key, key, action == GLFW_PRESS, {}});
}

void InputTranslator::WindowResized(int width, int height) {
    pending_.push_back({Kind::WindowSize, 0, false, {width, height}});
}

void InputTranslator::FramebufferResized(int width, int height) {
    pending_.push_back({Kind::FramebufferSize, 0, false, {width, height}});
}

void InputTranslator::Focus(bool focused) { pending_.push_back({Kind::Focus, 0, focused, {}}); }

void InputTranslator::CloseRequested() { pending_.push_back({Kind::Close, 0, false, {}}); }

glm::vec2 InputTranslator::PointerPixels() const {
    return CursorToPixels(cursor_, windowSize_, framebufferSize_);
}

// Used when focus is lost. Release events that arrive later find the state already up, and Apply
// consumes them without effect.
void InputTranslator::ReleaseEverything(InputFrame& frame) {
    if (held_) {
        held_ = false;
        frame.pointerUp = true;
        cancelled_ = true;
    }
    keys_.fill(false);
}

// True means that the event is used up, false that it must stay at the head of the queue for the
// next frame.
bool InputTranslator::Apply(const Event& e, InputFrame& frame,
                            std::array<bool, kKeyCount + 1>& changed) {
    switch (e.kind) {
        case Kind::Button:
            if (e.down == held_) return true;
            // Press, release and press queued together come out as down, up and down in three
            // successive frames.
            if (changed[kPointerSlot]) return false;
            changed[kPointerSlot] = true;
            held_ = e.down;
            (e.down ? frame.pointerDown : frame.pointerUp) = true;
            return true;
        case Kind::Key: {
            int k = KeyIndex(e.code);
            if (e.down == keys_[k]) return true;
            if (changed[k]) return false;
            changed[k] = true;
            keys_[k] = e.down;
            if (e.down) frame.keysPressed[k] = true;
            return true;
        }
        case Kind::Cursor:
            cursor_ = e.value;
            return true;
        case Kind::Enter:
            inside_ = e.down;
            return true;
        case Kind::WindowSize:
            windowSize_ = glm::ivec2(e.value);
            return true;
        case Kind::FramebufferSize:
            framebufferSize_ = glm::ivec2(e.value);
            frame.resized = true;
            return true;
        case Kind::Focus:
            // The button went down in this very frame, so losing focus waits: the touch is first
            // reported as Began, then as Canceled a frame later.
            if (!e.down && held_ && changed[kPointerSlot]) return false;
            focused_ = e.down;
            if (!e.down) ReleaseEverything(frame);
            return true;
        case Kind::Close:
            frame.closeRequested = true;
            return true;
    }
    return true;
}

InputFrame InputTranslator::NextFrame() {
    InputFrame frame;
    std::array<bool, kKeyCount + 1> changed{};
    // Taken before the replay, so that a touch which ends in this frame is still reported once
    // with its final phase.
    const bool wasHeld = held_;
    cancelled_ = false;
    while (!pending_.empty() && Apply(pending_.front(), frame, changed)) pending_.pop_front();

    frame.pointerHeld = held_;
    frame.pointerInside = inside_;
    frame.focused = focused_;
    frame.keysHeld = keys_;
    frame.windowSize = windowSize_;
    frame.framebufferSize = framebufferSize_;
    frame.pointerPosition = PointerPixels();
    // The first frame has no earlier position to compare with; without this the delta would be a
    // jump from the origin.
    if (firstFrame_) lastPointer_ = frame.pointerPosition;
    firstFrame_ = false;
    // Positions depend on the window and framebuffer sizes, so a resize can give a delta although
    // the cursor did not move.
    frame.pointerDelta = frame.pointerPosition - lastPointer_;
    lastPointer_ = frame.pointerPosition;

    if (frame.pointerDown || wasHeld) {
        Touch touch;
        touch.fingerId = 0;
        touch.position = frame.pointerPosition;
        // A new touch keeps a zero deltaPosition, so cursor travel from before the press does not
        // count as dragging.
        if (frame.pointerDown) {
            touch.phase = TouchPhase::Began;
        } else {
            touch.deltaPosition = frame.pointerDelta;
            if (frame.pointerUp)
                touch.phase = cancelled_ ? TouchPhase::Canceled : TouchPhase::Ended;
            else if (frame.pointerDelta != glm::vec2(0.0f))
                touch.phase = TouchPhase::Moved;
            else
                touch.phase = TouchPhase::Stationary;
        }
        frame.touches.push_back(touch);
    }
    return frame;
}

}  // namespace render
