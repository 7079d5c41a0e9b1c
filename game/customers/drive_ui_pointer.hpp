#pragma once
// DriveUiPointer: the screen-edge arrows toward drive-thru windows with a car waiting. While a
// window is off the central part of the screen, an arrow near the screen's edge points from
// the player's side toward it; once the window is well on screen its arrow hides (and comes
// back when the window leaves again). The drive-thru registers and removes its windows.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Transform;
}  // namespace engine

namespace cafe {

class DriveUiPointer : public engine::Behaviour {
  public:
    // The instance, set on creation.
    static DriveUiPointer* driveUi;

    // The arrow template in the screen's interface: inactive, its position the centre the
    // arrows are placed around. Child 0 is the arrow; child 1 of the arrow an upright icon.
    engine::Ref<engine::GameObject> maxIndicator;
    engine::Ref<engine::Transform> playerPos;  // the player: the money-flow object, at start
    std::vector<engine::Ref<engine::Transform>> driveInicated;  // windows pointed at

    void Awake() override;
    void Start() override;
    // Switched off, the arrows go; switched on again, every window still indicated gets one.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Points at `drivePosition` until UnIndicate (once: a second call changes nothing).
    void IndicateCar(engine::Transform* drivePosition);
    // Its arrow goes at the next check.
    void UnIndicate(engine::Transform* drivePosition);
    bool IsIndicated(const engine::Transform* drivePosition) const;
    // For content and scripts.
    void IndicateCarObject(engine::GameObject* drivePosition);
    void UnIndicateObject(engine::GameObject* drivePosition);

    // One window's arrow, for as long as the window is indicated.
    engine::Routine Indicate(engine::Ref<engine::Transform> drivePosition);

    // Where an arrow goes for a window seen at screen point `window`, with `toWindow` the way
    // from the player to the window on the ground as the screen shows it (x to the right, y
    // up), `centre` the template's position and a screen of `width` x `height` pixels.
    struct Placement {
        bool outside = false;  // the window is off the inner rectangle: the arrow shows
        engine::Vector3 position{0, 0, 0};
        // The copy's rotation about the screen's normal, in degrees, counter-clockwise from
        // the screen's right: an arrow drawn pointing right then points at the window.
        float angle = 0;
    };
    static Placement ArrowPlacement(engine::Vector3 window, engine::Vector2 toWindow,
                                    engine::Vector3 centre, int width, int height);
    // The ground direction from `from` to `to` in screen axes for a camera turned by
    // `cameraRotation` (its right and its up along the ground), for ArrowPlacement.
    static engine::Vector2 OnScreen(engine::Quaternion cameraRotation, engine::Vector3 from,
                                    engine::Vector3 to);

  private:
    std::vector<engine::Ref<engine::GameObject>> arrows_;  // the copies now on screen
};

}  // namespace cafe
