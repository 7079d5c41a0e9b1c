/*
 * Turns a panel at start, on enable and, with alwaysLookAt set, after each frame. LookAtCamera
 * stores in turned_ what a turn was worked out from and the rotation it gave; LateUpdate asks
 * StillTurned whether all of that still holds and turns again only if it does not.
 */
#include "game/core/billboard.hpp"

#include <cstdint>
#include <cstring>

#include "engine/core/registry.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"

namespace cafe {

using namespace engine;

void Billboard::TakeMainCamera() {
    if (Camera* main = Camera::main()) camera = &main->transform();
}

void Billboard::Start() {
    if (Canvas* canvas = GetComponentInChildren<Canvas>(true)) canvas->worldCamera = Camera::main();
    TakeMainCamera();
    LookAtCamera();
}

void Billboard::OnEnable() {
    TakeMainCamera();
    LookAtCamera();
}

void Billboard::LateUpdate() {
    if (!alwaysLookAt || !gameObject().activeInHierarchy()) return;
    // With no camera held, this falls through to LookAtCamera, which looks for the main camera
    // again.
    if (const Transform* eye = camera.get(); eye && StillTurned(*eye)) return;
    LookAtCamera();
}

namespace {
// The same float bit for bit (0 and -0 differ, a NaN equals itself).
bool SameBits(float a, float b) {
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}
bool SameBits(Vector3 a, Vector3 b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}
bool SameBits(Quaternion a, Quaternion b) {
    return SameBits(a.w, b.w) && SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}
}  // namespace

bool Billboard::StillTurned(const Transform& eye) const {
    const Turned& t = turned_;
    const Transform& self = transform();
    const Transform* parent = self.parent();
    // An id of 0 stands for no parent, matching what LookAtCamera stores. Comparing the local
    // rotation also catches a rotation written by other code since the last turn.
    return t.made && eye.instanceId() == t.eyeId &&
           (parent ? parent->instanceId() : 0) == t.parentId &&
           SameBits(self.localRotation(), t.local) && SameBits(eye.forward(), t.eyeForward) &&
           SameBits(self.position(), t.at) &&
           SameBits(parent ? parent->rotation() : Identity(), t.parentRotation);
}

void Billboard::LookAtCamera() {
    if (!camera) TakeMainCamera();
    const Transform* eye = camera.get();
    if (!eye) return;
    Transform& self = transform();
    const Transform* parent = self.parent();
    Turned& t = turned_;
    // The inputs are taken before the turn. At (1, 2, 3) with a camera forward of (0, 0, 1), the
    // panel looks at (1, 2, 4).
    t.at = self.position();
    t.eyeForward = eye->forward();
    t.parentRotation = parent ? parent->rotation() : Identity();
    // Along the camera's forward, not at the camera: every panel stays parallel to the screen.
    self.LookAt(t.at + t.eyeForward);
    // Read only after LookAt, since this is the turn's result; an earlier read would make
    // StillTurned fail after any turn that changed the rotation.
    t.local = self.localRotation();
    t.eyeId = eye->instanceId();
    t.parentId = parent ? parent->instanceId() : 0;
    t.made = true;
}

CAFE_REGISTER(Billboard) {
    type.Base<Behaviour>()
        .Field("camera", &Billboard::camera)
        .Field("alwaysLookAt", &Billboard::alwaysLookAt)
        .Method("LookAtCamera", &Billboard::LookAtCamera);
}

}  // namespace cafe
