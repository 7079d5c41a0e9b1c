/*
 * Keeps the haptics switch consistent in four places, the saved value, `vibrating`, the haptics
 * service and the slider, and also stops game time for the settings panel and delays an object
 * until the camera is back on the player. Initialize loads the switch and connects the slider.
 * After that, the SetVibState overload with an argument pushes a state out to the slider, and the
 * one without takes the state from it. Pulses go through the shared instance while one exists.
 */
#include "game/progression/settings.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/services/services.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/toggle.hpp"
#include "game/core/cam_controller.hpp"
#include "game/core/player_movement.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

Settings* Settings::settings = nullptr;

void Settings::Awake() {
    // Initialize runs here and again in Start. It may be repeated, because it fills in only absent
    // keys and replaces the slider's handler.
    Initialize();
    settings = this;
}

void Settings::Start() {
    Initialize();
    // Brings back normal speed if PanelSet(true) had left the time scale at 0.
    Time::set_timeScale(1);
}

void Settings::Initialize() {
    if (!Prefs::HasKey(SavedKeys::VibState)) {
        // A save from before the haptics switch may hold the player's "off" for sounds or
        // music (the sound manager's own switches): only an absent one is switched on.
        for (const char* key : {SavedKeys::Sounds, SavedKeys::Music})
            if (!Prefs::HasKey(key)) Prefs::SetInt(key, 1);
        // From now on the key exists and this block is skipped, so a later "off" for sounds or
        // music is never touched here.
        Prefs::SetInt(SavedKeys::VibState, 1);
    }
    if (vibSlider) {
        // Without this the second Initialize would add a second handler, and each toggle would be
        // saved and applied twice.
        vibSlider->onValueChanged.RemoveAllListeners();
        Ref<Settings> self(this);
        // The event's argument is ignored; SetVibState reads the slider itself.
        vibSlider->onValueChanged.AddListener([self](bool) {
            if (self) self->SetVibState();
        });
    }
    InitVibrations();
}

void Settings::InitVibrations() {
    // Switched on before the saved value is examined, which is what leaves the service on in the
    // last branch below.
    Services::Haptics().Enable();
    const int state = Prefs::GetInt(SavedKeys::VibState, 1);
    if (!Prefs::HasKey(SavedKeys::VibState) || state == 1) {
        Prefs::SetInt(SavedKeys::VibState, 1);
        SetVibState(true);
    } else if (state == 0) {
        SetVibState(false);
    } else {
        // Another value (a damaged save): the service stays on, no pulses are asked for.
        vibrating = false;
        Log::Info("Settings: vibState {} is neither on nor off; no haptic pulses", state);
    }
}

void Settings::SetVibState(bool state) {
    Prefs::SetInt(SavedKeys::VibState, state ? 1 : 0);
    vibrating = state;
    if (state)
        Services::Haptics().Enable();
    else
        Services::Haptics().Disable();
    // Set without notifying, since the slider's handler would otherwise call the other overload
    // and save the same state again.
    if (vibSlider) vibSlider->SetIsOnWithoutNotify(state);
}

void Settings::SetVibState() {
    // Without a slider the current state is simply saved and applied again.
    const bool state = vibSlider ? vibSlider->isOn : vibrating;
    Prefs::SetInt(SavedKeys::VibState, state ? 1 : 0);
    vibrating = state;
    if (state)
        Services::Haptics().Enable();
    else
        Services::Haptics().Disable();
}

void Settings::Vibrate(int type) {
    if (!vibrating) return;
    HapticsService& haptics = Services::Haptics();
    // 2 is heavy and 1 is medium; any other value, 0 and negatives included, gives a light pulse.
    if (type == 2)
        haptics.Heavy();
    else if (type == 1)
        haptics.Medium();
    else
        haptics.Light();
}

void Settings::Pulse(int type) {
    // The `vibrating` switch is consulted only while an instance exists; otherwise the request
    // goes straight to the service.
    if (settings) {
        settings->Vibrate(type);
        return;
    }
    HapticsService& haptics = Services::Haptics();
    if (type == 2)
        haptics.Heavy();
    else if (type == 1)
        haptics.Medium();
    else
        haptics.Light();
}

void Settings::PanelSet(bool state) {
    // Time stops or resumes even when no panel object is assigned.
    Time::set_timeScale(state ? 0.0f : 1.0f);
    if (SettingsPan) SettingsPan->SetActive(state);
}

void Settings::OnDestroy() {
    // If another Settings has taken over the pointer meanwhile, it stays in place.
    if (settings == this) settings = nullptr;
}

namespace {

// Null both without a main camera and when that camera has no CamController.
CamController* FollowCamera() {
    Camera* camera = Camera::main();
    return camera ? camera->GetComponent<CamController>() : nullptr;
}

// The camera follows the player's character, and the player can walk.
bool FollowsPlayer(const CamController& cam) {
    const Transform* target = cam.GetTarget();
    // The target may be a child of the character, so the movement is looked for up its parents. A
    // disabled movement counts as not yet back.
    const PlayerMovement* movement =
        target ? target->gameObject().GetComponentInParent<PlayerMovement>(true) : nullptr;
    return movement && movement->enabled();
}

}  // namespace

Routine Settings::WaitCamReturn(Ref<GameObject> object) {
    Ref<CamController> cam(FollowCamera());
    co_await Wait::Seconds(kFirstLook);
    // `cam` is a Ref because the camera may be destroyed during the waits; the loop below then
    // ends, and the object still opens.
    if (!cam) {
        // No follow camera to wait for: nothing holds the object back.
        Log::Info("Settings: no follow camera on the main camera; '{}' opens at once",
                  object ? object->name : std::string("?"));
    } else {
        while (cam && !FollowsPlayer(*cam)) co_await Wait::Seconds(kLookStep);
        // One more pause after the camera is back on the player, before the object appears.
        co_await Wait::Seconds(kSettle);
    }
    // The object may itself have been destroyed while this routine waited.
    if (object) object->SetActive(true);
}

// Starts the wait and returns at once; this wrapper is what is registered under the name
// "WaitCamReturn".
void Settings::StartWaitCamReturn(GameObject* object) {
    StartRoutine(WaitCamReturn(Ref<GameObject>(object)));
}

CAFE_REGISTER(Settings) {
    type.Base<Behaviour>()
        .Field("SettingsPan", &Settings::SettingsPan)
        .Field("disabledCol", &Settings::disabledCol)
        .Field("enabledCol", &Settings::enabledCol)
        .Field("vibSlider", &Settings::vibSlider)
        .Field("vibrating", &Settings::vibrating)
        .Method("WaitCamReturn", &Settings::StartWaitCamReturn)
        .Method("PanelSet", &Settings::PanelSet)
        .Method("SetVibState", static_cast<void (Settings::*)()>(&Settings::SetVibState))
        .Method("Vibrate", &Settings::Vibrate);
}

}  // namespace cafe
