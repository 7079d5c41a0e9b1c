#pragma once
// Settings: the always-active object of the cafe's interface. Besides the settings panel it
// hosts routines for objects that are hidden while they wait, such as the hiring panel that
// closes while the camera shows a newly hired worker and opens again once the camera is back
// on the player.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace cafe {

class Settings : public engine::Behaviour {
  public:
    // The single instance, set on creation; other parts start routines on it.
    static Settings* settings;

    // Seconds before the first look at the camera, between two looks, and after the camera
    // is found back on the player.
    static constexpr float kFirstLook = 1.0f;
    static constexpr float kLookStep = 0.1f;
    static constexpr float kSettle = 0.4f;

    void Awake() override;
    void OnDestroy() override;

    // Waits until the follow camera follows the player's character again (its movement
    // enabled), then activates `object`.
    engine::Routine WaitCamReturn(engine::Ref<engine::GameObject> object);
    // For content and scripts: starts WaitCamReturn on this object.
    void StartWaitCamReturn(engine::GameObject* object);
};

}  // namespace cafe
