#include "game/progression/settings.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/camera.hpp"
#include "game/core/cam_controller.hpp"
#include "game/core/player_movement.hpp"

namespace cafe {

using namespace engine;

Settings* Settings::settings = nullptr;

void Settings::Awake() { settings = this; }

void Settings::OnDestroy() {
    if (settings == this) settings = nullptr;
}

namespace {

CamController* FollowCamera() {
    Camera* camera = Camera::main();
    return camera ? camera->GetComponent<CamController>() : nullptr;
}

// The camera follows the player's character, and the player can walk.
bool FollowsPlayer(const CamController& cam) {
    const Transform* target = cam.GetTarget();
    const PlayerMovement* movement =
        target ? target->gameObject().GetComponentInParent<PlayerMovement>(true) : nullptr;
    return movement && movement->enabled();
}

}  // namespace

Routine Settings::WaitCamReturn(Ref<GameObject> object) {
    Ref<CamController> cam(FollowCamera());
    co_await Wait::Seconds(kFirstLook);
    if (!cam) {
        // No follow camera to wait for: nothing holds the object back.
        Log::Info("Settings: no follow camera on the main camera; '{}' opens at once",
                  object ? object->name : std::string("?"));
    } else {
        while (cam && !FollowsPlayer(*cam)) co_await Wait::Seconds(kLookStep);
        co_await Wait::Seconds(kSettle);
    }
    if (object) object->SetActive(true);
}

void Settings::StartWaitCamReturn(GameObject* object) {
    StartRoutine(WaitCamReturn(Ref<GameObject>(object)));
}

CAFE_REGISTER(Settings) {
    type.Base<Behaviour>().Method("WaitCamReturn", &Settings::StartWaitCamReturn);
}

}  // namespace cafe
