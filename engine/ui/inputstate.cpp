/*
 * Queues input events as they are fed and turns them into per-frame state in BeginFrame. Each
 * event goes through Apply, which either uses it up or reports that it must wait, and waiting
 * events stay at the front of the queue for the next frame. FrameMarks lives for one BeginFrame
 * and records what has changed or is waiting, so a finger, button or key shows at most one press
 * or release per frame and its events keep their order. Finger 0 also works pointer button 0,
 * which ties the touch rules to the button rules.
 */
#include "engine/ui/inputstate.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

namespace engine {

KeyCode KeyFromName(std::string_view name) {
    std::string n;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, KeyCode> names[] = {
        {"w", KeyCode::W},
        {"a", KeyCode::A},
        {"s", KeyCode::S},
        {"d", KeyCode::D},
        {"up", KeyCode::UpArrow},
        {"uparrow", KeyCode::UpArrow},
        {"down", KeyCode::DownArrow},
        {"downarrow", KeyCode::DownArrow},
        {"left", KeyCode::LeftArrow},
        {"leftarrow", KeyCode::LeftArrow},
        {"right", KeyCode::RightArrow},
        {"rightarrow", KeyCode::RightArrow},
        {"space", KeyCode::Space},
        {"escape", KeyCode::Escape},
        {"esc", KeyCode::Escape},
        {"return", KeyCode::Return},
        {"enter", KeyCode::Return},
        {"tab", KeyCode::Tab},
    };
    for (auto& [text, key] : names)
        if (n == text) return key;
    return KeyCode::Count;
}

// "Changed" blocks a second press or release in the same frame; "waiting" makes later events of
// that button or key queue behind one already held back.
struct InputState::FrameMarks {
    std::vector<int> fingersWaiting;
    std::array<bool, kPointerButtons> buttonChanged{};
    std::array<bool, kPointerButtons> buttonWaiting{};
    std::array<bool, kKeyCodeCount> keyChanged{};
    std::array<bool, kKeyCodeCount> keyWaiting{};
    bool FingerWaits(int id) const {
        return std::find(fingersWaiting.begin(), fingersWaiting.end(), id) != fingersWaiting.end();
    }
};

void InputState::BeginTouch(Vector2 position, int fingerId) {
    pending_.push_back({Kind::Begin, fingerId, true, position});
}
void InputState::MoveTouch(Vector2 position, int fingerId) {
    pending_.push_back({Kind::Move, fingerId, true, position});
}
void InputState::EndTouch(int fingerId) { pending_.push_back({Kind::End, fingerId, false, {}}); }
void InputState::CancelTouch(int fingerId) {
    pending_.push_back({Kind::Cancel, fingerId, false, {}});
}
void InputState::SetPointerPosition(Vector2 position) {
    pending_.push_back({Kind::PointerPosition, 0, false, position});
}
void InputState::SetPointerButton(int button, bool down) {
    // A bad number is dropped here, so Apply can index its arrays with the event's id unchecked.
    if (Valid(button)) pending_.push_back({Kind::Button, button, down, {}});
}
void InputState::SetKey(KeyCode key, bool down) {
    if (ValidKey(key)) pending_.push_back({Kind::Key, Index(key), down, {}});
}
void InputState::SetHeldDirection(Vector2 direction) {
    // A direction that is not a number holds nothing rather than poisoning the player's path.
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y)) direction = {0, 0};
    pending_.push_back({Kind::Held, 0, false, direction});
}

void InputState::BeginFrame() {
    // Ended touches must go before the loop below, which would otherwise turn them Stationary and
    // leave the finger down for good.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended ||
                                             t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    // Only the edges are cleared; held lasts until a release is applied.
    for (Switch& s : buttons_) s.down = s.up = false;
    for (Switch& s : keys_) s.down = s.up = false;
    pointerDelta_ = {0, 0};

    FrameMarks marks;
    std::vector<Event> waiting;
    for (const Event& e : pending_)
        if (!Apply(e, marks)) waiting.push_back(e);
    // What waits comes before anything fed later, since new events are added at the end.
    pending_ = std::move(waiting);
}

// Drops held buttons and keys without an up edge, and touches without an Ended phase.
void InputState::Reset() {
    pending_.clear();
    touches_.clear();
    buttons_ = {};
    keys_ = {};
    pointerPosition_ = pointerDelta_ = heldDirection_ = {0, 0};
}

// Pointer moves and held directions never wait, so they can take effect ahead of a touch or button
// event fed earlier. For held directions the last one fed wins.
bool InputState::Apply(const Event& e, FrameMarks& marks) {
    switch (e.kind) {
        case Kind::Begin:
        case Kind::Move:
        case Kind::End:
        case Kind::Cancel:
            // Events of one finger keep their order: once one waits, the rest wait behind it.
            if (marks.FingerWaits(e.id) || !ApplyTouch(e, marks)) {
                if (!marks.FingerWaits(e.id)) marks.fingersWaiting.push_back(e.id);
                return false;
            }
            return true;
        case Kind::PointerPosition:
            MovePointer(e.value);
            return true;
        case Kind::Button:
            // Press, release, press fed together take three frames. Without the waiting mark the
            // second press would find the button still held, count as done and be lost.
            if (marks.buttonWaiting[e.id] ||
                !ApplySwitch(buttons_[e.id], e.down, marks.buttonChanged[e.id])) {
                marks.buttonWaiting[e.id] = true;
                return false;
            }
            return true;
        case Kind::Key:
            if (marks.keyWaiting[e.id] ||
                !ApplySwitch(keys_[e.id], e.down, marks.keyChanged[e.id])) {
                marks.keyWaiting[e.id] = true;
                return false;
            }
            return true;
        case Kind::Held:
            heldDirection_ = e.value;
            return true;
    }
    return true;
}

// Begin, move and end fed together: the first frame shows Began. In the second the move sets Moved
// and the end then sets Ended, so the frame shows Ended with the movement in deltaPosition. The
// third frame removes the touch.
bool InputState::ApplyTouch(const Event& e, FrameMarks& marks) {
    Touch* t = Find(e.id);
    // Finger 0 is also the pointer; a touch waits when the pointer button cannot follow it.
    auto pointerCanFollow = [&](bool down) {
        // False only when finger 0 needs the button to flip and it has already flipped this frame.
        // It is asked before the touch changes, so a waiting event leaves nothing half done.
        return e.id != 0 || buttons_[0].held == down || !marks.buttonChanged[0];
    };
    auto pointerFollows = [&](bool down) {
        if (e.id == 0) ApplySwitch(buttons_[0], down, marks.buttonChanged[0]);
    };
    const bool beganNow = t && t->phase == TouchPhase::Began;
    const bool endedNow = t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);

    if (e.kind == Kind::Begin && !t) {
        if (!pointerCanFollow(true)) return false;
        touches_.push_back({e.id, e.value, {0, 0}, TouchPhase::Began, 1});
        pointerFollows(true);
        // A finger lands where it lands: the pointer jumps there without a movement.
        if (e.id == 0) pointerPosition_ = e.value;
        return true;
    }
    if (e.kind == Kind::Begin || e.kind == Kind::Move) {
        // A begin for a finger already down is taken as a move of it.
        if (!t) return true;
        // Began must be seen for a whole frame before it becomes Moved, and an ended finger must
        // be removed before its id can begin again.
        if (beganNow || endedNow) return false;
        // Moves add up: from x 100 to 110 and then 130 gives a delta of 30.
        t->deltaPosition += e.value - t->position;
        t->position = e.value;
        t->phase = TouchPhase::Moved;
        if (e.id == 0) MovePointer(e.value);
        return true;
    }
    // End or Cancel.
    if (!t || endedNow) return true;
    if (beganNow || !pointerCanFollow(false)) return false;
    t->phase = e.kind == Kind::End ? TouchPhase::Ended : TouchPhase::Canceled;
    pointerFollows(false);
    return true;
}

// Returns true when the switch already stands as asked, which raises no edge and does not use up
// the frame's one change.
bool InputState::ApplySwitch(Switch& s, bool down, bool& changedThisFrame) {
    if (s.held == down) return true;
    if (changedThisFrame) return false;
    s.held = down;
    (down ? s.down : s.up) = true;
    changedThisFrame = true;
    return true;
}

void InputState::MovePointer(Vector2 position) {
    pointerDelta_ += position - pointerPosition_;
    pointerPosition_ = position;
}

Touch* InputState::Find(int fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

const Touch* InputState::FindTouch(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// Opposite keys cancel to 0, and W with the up arrow still gives 1. Diagonals stay (1, 1), longer
// than 1, so callers wanting a unit vector must scale it.
Vector2 InputState::moveKeys() const {
    auto held = [&](KeyCode a, KeyCode b) { return keyHeld(a) || keyHeld(b) ? 1.0f : 0.0f; };
    return {held(KeyCode::D, KeyCode::RightArrow) - held(KeyCode::A, KeyCode::LeftArrow),
            held(KeyCode::W, KeyCode::UpArrow) - held(KeyCode::S, KeyCode::DownArrow)};
}

}  // namespace engine
