#include "game/core/billboard.hpp"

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
    const Transform* eye = camera.get();
    const Turned& t = turned_;
    if (eye && eye->instanceId() == t.eyeId && eye->version() == t.eyeVersion &&
        transform().version() == t.ownVersion)
        return;
    LookAtCamera();
}

void Billboard::LookAtCamera() {
    if (!camera) TakeMainCamera();
    const Transform* eye = camera.get();
    if (!eye) return;
    // Along the camera's forward, not at the camera: every panel stays parallel to the screen.
    Transform& self = transform();
    self.LookAt(self.position() + eye->forward());
    // Both worked out now, so that any later move of either or of a parent shows in its
    // version (a move above a transform whose matrix is stale does not reach it).
    eye->localToWorldMatrix();
    self.localToWorldMatrix();
    turned_.eyeId = eye->instanceId();
    turned_.eyeVersion = eye->version();
    turned_.ownVersion = self.version();
}

CAFE_REGISTER(Billboard) {
    type.Base<Behaviour>()
        .Field("camera", &Billboard::camera)
        .Field("alwaysLookAt", &Billboard::alwaysLookAt)
        .Method("LookAtCamera", &Billboard::LookAtCamera);
}

}  // namespace cafe
