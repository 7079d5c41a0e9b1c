/*
 * Static access to one shared InputState: feeding calls queue events in it, and reading calls
 * return what its last BeginFrame made of them. Each feeding call first tries to hook the state
 * into the current engine, because queued events do nothing until BeginFrame runs. The hook
 * carries a token whose destructor clears the state, so input left by one engine cannot reach the
 * next.
 */
#include "engine/ui/input.hpp"

#include <memory>
#include <set>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {
// Never destroyed: an engine that outlives static destruction may still clear it.
InputState& TheState() {
    static auto* state = new InputState();
    return *state;
}

// One flag for all engines: while one engine's hook lives, Install does nothing for another.
bool hooked = false;

// Lives inside the engine's frame-start hook and dies with the engine's list of hooks.
struct HookToken {
    HookToken() = default;
    HookToken(const HookToken&) = delete;
    HookToken& operator=(const HookToken&) = delete;
    ~HookToken() {
        hooked = false;
        TheState().Reset();
    }
};
}  // namespace

InputState& Input::state() { return TheState(); }

void Input::Install(Engine& engine) {
    if (hooked) return;
    hooked = true;
    // Copies of the lambda share this token, so the state is reset once, when the last copy goes,
    // and not whenever a temporary copy dies.
    auto token = std::make_shared<HookToken>();
    engine.AddFrameStartHook([token] { TheState().BeginFrame(); });
}

// Without a current engine this does nothing; events still queue, and the next feeding call tries
// again.
void Input::EnsureInstalled() {
    if (Engine* e = Engine::TryCurrent()) Install(*e);
}

int Input::touchCount() { return TheState().touchCount(); }
const std::vector<Touch>& Input::touches() { return TheState().touches(); }

// An index holds for one frame only: removing an ended touch shifts those behind it. Follow a
// finger by its fingerId instead.
Touch Input::GetTouch(int index) {
    const auto& all = TheState().touches();
    if (index < 0 || index >= static_cast<int>(all.size())) {
        Log::Line("Input: no touch number " + std::to_string(index));
        return Touch{};
    }
    return all[static_cast<std::size_t>(index)];
}

bool Input::GetMouseButtonDown(int button) { return TheState().pointerButtonDown(button); }
bool Input::GetMouseButton(int button) { return TheState().pointerButtonHeld(button); }
bool Input::GetMouseButtonUp(int button) { return TheState().pointerButtonUp(button); }
Vector2 Input::mousePosition() { return TheState().pointerPosition(); }
bool Input::GetKey(KeyCode key) { return TheState().keyHeld(key); }
bool Input::GetKeyDown(KeyCode key) { return TheState().keyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return TheState().keyUp(key); }

// Mouse axes are not clamped: 30 pixels to the right in one frame read 3.
float Input::GetAxis(std::string_view name) {
    constexpr float kMouseSensitivity = 0.1f;
    const InputState& s = TheState();
    if (name == "Mouse X") return s.pointerDelta().x * kMouseSensitivity;
    if (name == "Mouse Y") return s.pointerDelta().y * kMouseSensitivity;
    if (name == "Horizontal") return s.moveKeys().x;
    if (name == "Vertical") return s.moveKeys().y;
    static std::set<std::string, std::less<>> reported;
    // The insertion succeeds only for a name not seen before, so asking for an unknown axis every
    // frame logs one line.
    if (reported.insert(std::string(name)).second)
        Log::Line("Input: no axis named '" + std::string(name) + "'");
    return 0;
}

void Input::BeginTouch(Vector2 position, int fingerId) {
    EnsureInstalled();
    TheState().BeginTouch(position, fingerId);
}
void Input::MoveTouch(Vector2 position, int fingerId) {
    EnsureInstalled();
    TheState().MoveTouch(position, fingerId);
}
void Input::EndTouch(int fingerId) {
    EnsureInstalled();
    TheState().EndTouch(fingerId);
}
void Input::CancelTouch(int fingerId) {
    EnsureInstalled();
    TheState().CancelTouch(fingerId);
}
void Input::SetPointerPosition(Vector2 position) {
    EnsureInstalled();
    TheState().SetPointerPosition(position);
}
void Input::SetPointerButton(int button, bool down) {
    EnsureInstalled();
    TheState().SetPointerButton(button, down);
}
void Input::SetKey(KeyCode key, bool down) {
    EnsureInstalled();
    TheState().SetKey(key, down);
}

}  // namespace engine
