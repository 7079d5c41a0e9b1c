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
    if (alwaysLookAt && gameObject().activeInHierarchy()) LookAtCamera();
}

void Billboard::LookAtCamera() {
    if (!camera) TakeMainCamera();
    const Transform* eye = camera.get();
    if (!eye) return;
    // Along the camera's forward, not at the camera: every panel stays parallel to the screen.
    transform().LookAt(transform().position() + eye->forward());
}

CAFE_REGISTER(Billboard) {
    type.Base<Behaviour>()
        .Field("camera", &Billboard::camera)
        .Field("alwaysLookAt", &Billboard::alwaysLookAt)
        .Method("LookAtCamera", &Billboard::LookAtCamera);
}

}  // namespace cafe
