/*
 * Turns a finger, the mouse pointer, a scripted direction or the keys into one direction of length
 * at most 1. Process does the work once per frame, started by Update or by whichever caller asks
 * for the direction first, so the order in which behaviours update does not matter. A drag belongs
 * to the finger or pointer that began it and takes precedence; without one, a held direction comes
 * before the keys. The positions are kept in screen pixels and then copied to the visuals.
 */
#include "engine/ui/joystick.hpp"

#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/uirect.hpp"
#include "engine/ui/uisystem.hpp"

namespace engine {

namespace {
// Shortens only: (3, 4) becomes (0.6, 0.8), while (0.3, 0) stays, so a half push remains a half
// push.
Vector2 ClampLength(Vector2 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1 ? v / len : v;
}
// Two keys give (1, 1), scaled here to about (0.71, 0.71), so diagonals are no faster than
// straight lines.
Vector2 Unit(Vector2 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 0 ? v / len : Vector2(0, 0);
}
Vector2 Flat(Vector3 v) { return {v.x, v.y}; }
// Moves a visual only when it is elsewhere, so still visuals do not look moved.
void PlaceAt(Transform& t, Vector2 screen) {
    Vector3 p = t.position();
    if (!ApproxEqual(Vector2(p.x, p.y), screen)) t.set_position({screen.x, screen.y, p.z});
}
}  // namespace

void Joystick::SetHeld(Vector2 direction) {
    Input::EnsureInstalled();
    Input::state().SetHeldDirection(direction);
}

Vector2 Joystick::held() { return Input::state().heldDirection(); }

void Joystick::Awake() {
    if (!GetComponent<UIRect>()) gameObject().AddComponent<UIRect>();
    Input::EnsureInstalled();
}

void Joystick::Start() {
    // Remembered in local units, so a floating background returns to its place under its parent
    // even if the parent has moved or been scaled.
    if (UIRect* b = background.get()) restLocal_ = b->transform().localPosition();
    backgroundPosition = handlePosition = RestPosition();
}

void Joystick::Update() { Process(); }

void Joystick::OnDisable() {
    EndDrag();
    // Forgets that this frame was processed, so a joystick enabled again within it reads the input
    // afresh.
    processedFrame_ = UINT64_MAX;
}

Vector2 Joystick::Direction() {
    Process();
    return input_;
}
float Joystick::Horizontal() { return Direction().x; }
float Joystick::Vertical() { return Direction().y; }

// The drag itself goes on: a finger that then lies still keeps giving zero, because Process reads
// a drag again only when it moves.
void Joystick::ResetDirection() {
    Process();  // what this frame's input says is spent; the reset holds for the frame
    input_ = {0, 0};
    handlePosition = backgroundPosition;
    PlaceVisuals();
}

void Joystick::Process() {
    const std::uint64_t frame = Time::frameCount();
    if (processedFrame_ == frame) return;
    processedFrame_ = frame;
    if (!isActiveAndEnabled()) {
        EndDrag();
        return;
    }
    const InputState& s = Input::state();
    if (dragging) {
        if (finger_ == kPointer) {
            // Any touch ends a mouse drag. TryStartDrag below may then hand the joystick to that
            // touch in the same frame.
            if (s.touchCount() > 0 || !s.pointerButtonHeld(0))
                EndDrag();
            else if (s.pointerDelta() != Vector2(0, 0))
                input_ = FromScreen(s.pointerPosition());
        } else {
            const Touch* t = s.FindTouch(finger_);
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)
                EndDrag();
            else if (t->phase == TouchPhase::Moved)
                input_ = FromScreen(t->position);
        }
    }
    if (!dragging) TryStartDrag();
    if (!dragging) {
        backgroundPosition = RestPosition();
        const Vector2 h = s.heldDirection();
        if (h != Vector2(0, 0))
            input_ = ClampLength(h);
        else if (useKeys)
            input_ = Unit(s.moveKeys());
        else
            input_ = {0, 0};
    }
    handlePosition = backgroundPosition + input_ * ScreenRadius();
    PlaceVisuals();
}

void Joystick::TryStartDrag() {
    const InputState& s = Input::state();
    // Only a touch that began this frame can start a drag, so a finger sliding in from elsewhere
    // is ignored.
    for (const Touch& t : s.touches()) {
        if (t.phase != TouchPhase::Began || !CanStartAt(t.position)) continue;
        dragging = true;
        finger_ = t.fingerId;
        // The centre must move before FromScreen measures from it; a floating joystick therefore
        // starts at zero under the finger.
        if (floating) backgroundPosition = t.position;
        input_ = FromScreen(t.position);
        return;
    }
    // Finger 0 presses the pointer button too, so the pointer counts only when there are no
    // touches.
    if (s.touchCount() == 0 && s.pointerButtonDown(0) && CanStartAt(s.pointerPosition())) {
        dragging = true;
        finger_ = kPointer;
        if (floating) backgroundPosition = s.pointerPosition();
        input_ = FromScreen(s.pointerPosition());
    }
}

// Without a scene no drag can start, as there is no UI system to ask what lies under the point.
bool Joystick::CanStartAt(Vector2 screen) {
    Scene* scene = gameObject().scene();
    if (!scene) return false;
    UISystem& ui = scene->System<UISystem>();
    // A touch on a button is the button's; one on the joystick's own graphics is a drag.
    if (Graphic* g = ui.Raycast(screen); g && !g->transform().IsChildOf(transform())) return false;
    if (wholeScreen) return true;
    const UIRect* r = GetComponent<UIRect>();
    const Canvas* c = GetComponentInParent<Canvas>();
    return r && r->ContainsScreenPoint(screen, c ? c->eventCamera() : nullptr);
}

void Joystick::EndDrag() {
    const bool was = dragging;
    dragging = false;
    input_ = {0, 0};
    if (was) {
        // The background goes back before RestPosition reads it; the other way round, the drag's
        // position would be taken for the rest position.
        if (UIRect* b = background.get(); b && floating)
            b->transform().set_localPosition(restLocal_);
        backgroundPosition = handlePosition = RestPosition();
        PlaceVisuals();
    }
}

// With a radius of 100 pixels and a dead zone of 0.1, 50 pixels to the right give 0.5, 5 give 0
// and 300 give 1. Values past the dead zone are not rescaled, so they start at 0.1.
Vector2 Joystick::FromScreen(Vector2 screen) const {
    Vector2 v = ClampLength((screen - backgroundPosition) / ScreenRadius());
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len < deadZone ? Vector2(0, 0) : v;
}

// A radius of 100 at scale 0.5 is 50 pixels. The result is always above zero, because FromScreen
// divides by it.
float Joystick::ScreenRadius() const {
    float scale = std::abs(transform().lossyScale().x);
    float r = radius * (scale > 0 ? scale : 1.0f);
    return r > 0 ? r : 1.0f;
}

Vector2 Joystick::RestPosition() const {
    if (const UIRect* b = background.get()) return Flat(b->transform().position());
    return Flat(transform().position());
}

void Joystick::PlaceVisuals() {
    // A background that is not floating, or not being dragged, is left where its layout puts it.
    if (UIRect* b = background.get(); b && floating && dragging)
        PlaceAt(b->transform(), backgroundPosition);
    if (UIRect* h = handle.get()) PlaceAt(h->transform(), handlePosition);
}

CAFE_REGISTER(Joystick) {
    type.Base<Behaviour>()
        .Field("radius", &Joystick::radius)
        .Field("deadZone", &Joystick::deadZone)
        .Field("wholeScreen", &Joystick::wholeScreen)
        .Field("floating", &Joystick::floating)
        .Field("useKeys", &Joystick::useKeys)
        .Field("background", &Joystick::background)
        .Field("handle", &Joystick::handle)
        .Method("ResetDirection", &Joystick::ResetDirection);
}

}  // namespace engine
