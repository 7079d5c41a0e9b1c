#pragma once
// Settings: the always-active object of the cafe's interface. It holds the settings panel
// (the game stands still while it is open) with the haptics switch, gives the pulses of
// haptic feedback while that is on, and hosts routines for objects that are hidden while they
// wait: the hiring panel that closes while the camera shows a newly hired worker and opens
// again once the camera is back on the player, the bonuses waiting to be offered again.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class GameObject;
class Toggle;
}  // namespace engine

namespace cafe {

class Settings : public engine::Behaviour {
  public:
    // The single instance, set on creation; other parts start routines on it.
    static Settings* settings;

    engine::Ref<engine::GameObject> SettingsPan;     // the settings panel
    engine::Color disabledCol{0.6f, 0.6f, 0.6f, 1};  // not read
    engine::Color enabledCol{1, 1, 1, 1};            // not read
    engine::Ref<engine::Toggle> vibSlider;           // the haptics switch
    bool vibrating = true;                           // haptics on

    // Seconds before the first look at the camera, between two looks, and after the camera
    // is found back on the player.
    static constexpr float kFirstLook = 1.0f;
    static constexpr float kLookStep = 0.1f;
    static constexpr float kSettle = 0.4f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // First start ("vibState" absent): "vibState" on, and "sounds" and "music" on unless the
    // save holds them already; binds the switch; applies "vibState".
    void Initialize();
    void InitVibrations();
    // Switches haptics on or off, saved, with the switch set to match.
    void SetVibState(bool state);
    // From the switch: its own state.
    void SetVibState();
    // A pulse while haptics are on: type 2 heavy, 1 medium, any other light.
    void Vibrate(int type);
    // Opens (the game stands still) or closes the settings panel.
    void PanelSet(bool state);
    // A pulse through the settings when there are any, else straight to the service.
    static void Pulse(int type);

    // Waits until the follow camera follows the player's character again (its movement
    // enabled), then activates `object`.
    engine::Routine WaitCamReturn(engine::Ref<engine::GameObject> object);
    // For content and scripts: starts WaitCamReturn on this object.
    void StartWaitCamReturn(engine::GameObject* object);
};

}  // namespace cafe
