#include "game/core/billboard.hpp"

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
    if (const Transform* eye = camera.get(); eye && StillTurned(*eye)) return;
    LookAtCamera();
}

namespace {
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

bool Billboard::StillTurned(const Transform& eye) const {
    const Turned& t = turned_;
    const Transform& self = transform();
    const Transform* parent = self.parent();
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
    t.at = self.position();
    t.eyeForward = eye->forward();
    t.parentRotation = parent ? parent->rotation() : Identity();
    // Along the camera's forward, not at the camera: every panel stays parallel to the screen.
    self.LookAt(t.at + t.eyeForward);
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
