#pragma once
// Joystick: the on-screen stick the player walks with. A drag pulls the handle away from the
// ring's centre; the direction is the handle's offset over the ring's radius, at most 1 long.
// Drags start anywhere that is not a button (or only inside the joystick's own rectangle when
// `wholeScreen` is off); WASD and the arrows push it too, and scripts and the bot hold it in a
// direction with SetHeld.
//
// ResetDirection sets the stored direction to (0, 0) and re-centres the handle: a drag in
// progress sets it again the next time the finger moves; a held direction and held keys set it
// again in the next frame.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class UIRect;

class Joystick : public Behaviour {
  public:
    float radius = 150;  // canvas units: how far the handle reaches at full deflection
    float deadZone = 0;  // deflections shorter than this (0..1 of the radius) read as none
    bool wholeScreen = true;
    bool floating = true;  // the ring jumps to where a drag starts
    bool useKeys = true;
    Ref<UIRect> background;  // the ring, moved while floating
    Ref<UIRect> handle;      // the knob, placed at handlePosition

    // For drawing: screen pixels of the ring's centre and the knob, and whether a drag holds it.
    Vector2 backgroundPosition{0, 0};
    Vector2 handlePosition{0, 0};
    bool dragging = false;

    Vector2 Direction();
    float Horizontal();
    float Vertical();
    void ResetDirection();

    // The direction scripts and the bot hold the joystick in, from the next frame on; (0, 0)
    // lets go. It drives every joystick that no finger is dragging.
    static void SetHeld(Vector2 direction);
    static Vector2 held();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    static constexpr int kPointer = -1;  // the drag comes from the pointer, not a finger
    // Reads this frame's input once; later calls in the same frame keep what it found.
    void Process();
    void TryStartDrag();
    bool CanStartAt(Vector2 screen);
    void EndDrag();
    Vector2 FromScreen(Vector2 screen) const;
    float ScreenRadius() const;
    Vector2 RestPosition() const;
    void PlaceVisuals();

    Vector2 input_{0, 0};
    int finger_ = 0;
    Vector3 restLocal_{0, 0, 0};
    std::uint64_t processedFrame_ = UINT64_MAX;
};

}  // namespace engine
