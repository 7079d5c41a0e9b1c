/*
 * Moves and turns a character from mouse input, all in Update. Button presses switch the walking
 * flag and cross-fade the animation, then the walk step is applied, then the rotation for the
 * chosen axes. The step therefore uses the facing left by the previous frame.
 */
#include "game/core/stickman_controller.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/input.hpp"

namespace cafe {

using namespace engine;

void StickmanController::Update() {
    if (Input::GetMouseButtonDown(0)) {
        goForward = true;
        if (Animator* a = _animator.get()) a->CrossFade(walk, 0.1f);
    }
    if (Input::GetMouseButtonUp(0)) {
        goForward = false;
        if (Animator* a = _animator.get()) a->CrossFade(idle, 0.1f);
    }
    if (goForward) {
        // The vertical part is dropped without normalizing again, so pitch shortens the step: at
        // 40 degrees and speed 3 the character covers about 2.3 units per second.
        const Vector3 f = transform().forward();
        transform().set_position(transform().position() +
                                 Vector3(f.x, 0, f.z) * _speed * Time::deltaTime());
    }
    switch (axes) {
        case RotationAxis::MouseXAndY:
            // Both angles are computed before the rotation is written, because UpdateYaw starts
            // from the transform's current angles.
            UpdatePitch();
            UpdateYaw();
            transform().set_localEulerAngles({_rotationX, _rotationY, 0});
            break;
        // As the test scenes expect: MouseX turns only the pitch, MouseY only the yaw.
        case RotationAxis::MouseX:
            // The other two angles are written as 0, so any yaw set elsewhere is lost in this
            // mode.
            UpdatePitch();
            transform().set_localEulerAngles({_rotationX, 0, 0});
            break;
        case RotationAxis::MouseY:
            UpdateYaw();
            transform().set_localEulerAngles({0, _rotationY, 0});
            break;
    }
}

// Pitch builds up in its own field and not from the transform, so the limits apply to a signed
// angle. From 38, an axis value of -1 at sensitivity 9 gives 47, which is clamped to 40.
void StickmanController::UpdatePitch() {
    _rotationX =
        std::clamp(_rotationX - Input::GetAxis("Mouse Y") * sensitivityVer, minVert, maxVert);
}

void StickmanController::UpdateYaw() {
    float yaw = transform().localEulerAngles().y + Input::GetAxis("Mouse X") * sensitivityHor;
    // Brings the angle into the signed range before the clamp. A reading of 350 plus 9 gives 359,
    // which becomes -1 and lies within -20 to 20; unwrapped, it would be clamped to 20. One
    // correction is enough for turns of less than a full circle.
    if (yaw > 180) yaw -= 360;
    if (yaw < -180) yaw += 360;
    if (_isBoundedHorizontaly) yaw = std::clamp(yaw, minHor, maxHor);
    _rotationY = yaw;
}

CAFE_REGISTER(StickmanController) {
    RegisterEnum<StickmanController::RotationAxis>(
        "RotationAxis", {{"MouseXAndY", StickmanController::RotationAxis::MouseXAndY},
                         {"MouseX", StickmanController::RotationAxis::MouseX},
                         {"MouseY", StickmanController::RotationAxis::MouseY}});
    type.Base<Behaviour>()
        .Field("axes", &StickmanController::axes)
        .Field("sensitivityHor", &StickmanController::sensitivityHor)
        .Field("sensitivityVer", &StickmanController::sensitivityVer)
        .Field("minVert", &StickmanController::minVert)
        .Field("maxVert", &StickmanController::maxVert)
        .Field("minHor", &StickmanController::minHor)
        .Field("maxHor", &StickmanController::maxHor)
        .Field("_rotationX", &StickmanController::_rotationX)
        .Field("_rotationY", &StickmanController::_rotationY)
        .Field("_speed", &StickmanController::_speed)
        .Field("_animator", &StickmanController::_animator)
        .Field("_isBoundedHorizontaly", &StickmanController::_isBoundedHorizontaly)
        .Field("goForward", &StickmanController::goForward)
        .Field("idle", &StickmanController::idle)
        .Field("walk", &StickmanController::walk);
}

}  // namespace cafe
