#pragma once
// InputState: what the fingers, the pointer and the keys are doing this frame. Front ends (the
// window, `cafe script`, the bot) feed it events at any time; the events take effect together
// at the start of the next frame, so every behaviour of a frame sees the same input.
//
// Phases follow a finger across frames: Began in the frame it touches, then Moved in frames
// it moved or Stationary in frames it did not, then Ended for exactly one frame. A begin and
// an end fed within one frame are spread over two frames, so no phase is ever skipped.
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};       // pixels, origin bottom-left
    Vector2 deltaPosition{0, 0};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// The keys the cafe reads (walking with WASD or the arrows, a few for tools).
enum class KeyCode {
    W,
    A,
    S,
    D,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    Escape,
    Return,
    Tab,
    Count
};
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);
// "w", "up", "space"...; KeyCode::Count when the name means nothing.
KeyCode KeyFromName(std::string_view name);

class InputState {
  public:
    static constexpr int kPointerButtons = 3;

    // ---- feeding: queued until the next BeginFrame ----
    // Finger 0 also drives pointer button 0 and the pointer position, as a phone does.
    void BeginTouch(Vector2 position, int fingerId = 0);
    void MoveTouch(Vector2 position, int fingerId = 0);
    void EndTouch(int fingerId = 0);
    void CancelTouch(int fingerId = 0);
    void SetPointerPosition(Vector2 position);
    void SetPointerButton(int button, bool down);
    void SetKey(KeyCode key, bool down);
    // The joystick direction held by scripts and the bot; (0, 0) lets go.
    void SetHeldDirection(Vector2 direction);

    // Start of a frame: retires what ended, marks still fingers stationary, then applies the
    // events fed since the last frame (or keeps some for the next one, see above).
    void BeginFrame();
    // Forgets everything: fingers, buttons, keys, queued events.
    void Reset();

    // ---- what this frame sees ----
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch* FindTouch(int fingerId) const;

    bool pointerButtonDown(int button) const { return Valid(button) && buttons_[button].down; }
    bool pointerButtonHeld(int button) const { return Valid(button) && buttons_[button].held; }
    bool pointerButtonUp(int button) const { return Valid(button) && buttons_[button].up; }
    Vector2 pointerPosition() const { return pointerPosition_; }
    Vector2 pointerDelta() const { return pointerDelta_; }

    bool keyHeld(KeyCode key) const { return ValidKey(key) && keys_[Index(key)].held; }
    bool keyDown(KeyCode key) const { return ValidKey(key) && keys_[Index(key)].down; }
    bool keyUp(KeyCode key) const { return ValidKey(key) && keys_[Index(key)].up; }
    // -1, 0 or 1 per axis from WASD and the arrows (x right, y up).
    Vector2 moveKeys() const;

    Vector2 heldDirection() const { return heldDirection_; }

  private:
    enum class Kind { Begin, Move, End, Cancel, PointerPosition, Button, Key, Held };
    struct Event {
        Kind kind;
        int id = 0;  // finger, button or key
        bool down = false;
        Vector2 value{0, 0};
    };
    struct Switch {
        bool held = false, down = false, up = false;
    };
    // Per frame: which fingers, buttons and keys already changed, and which wait.
    struct FrameMarks;

    static bool Valid(int button) { return button >= 0 && button < kPointerButtons; }
    static bool ValidKey(KeyCode key) { return key >= KeyCode::W && key < KeyCode::Count; }
    static int Index(KeyCode key) { return static_cast<int>(key); }
    Touch* Find(int fingerId);
    // False when the event has to wait for the next frame.
    bool Apply(const Event& e, FrameMarks& marks);
    bool ApplyTouch(const Event& e, FrameMarks& marks);
    bool ApplySwitch(Switch& s, bool down, bool& changedThisFrame);
    void MovePointer(Vector2 position);

    std::vector<Event> pending_;
    std::vector<Touch> touches_;
    std::array<Switch, kPointerButtons> buttons_{};
    std::array<Switch, kKeyCodeCount> keys_{};
    Vector2 pointerPosition_{0, 0};
    Vector2 pointerDelta_{0, 0};
    Vector2 heldDirection_{0, 0};
};

}  // namespace engine
