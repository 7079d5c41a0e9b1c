#pragma once
// SoundToggles: the two switches of the settings panel for sounds and music. Each time it
// shows it sets the switches to what the sound manager holds (without announcing it); the
// switches' authored calls come back to SetSounds and SetMusic, which hand the player's
// choice to the sound manager (saved there).
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Toggle;
}

namespace cafe {

class SoundToggles : public engine::Behaviour {
  public:
    engine::Ref<engine::Toggle> soundsToggle;
    engine::Ref<engine::Toggle> musicToggle;

    void OnEnable() override;
    // Again at start: the sound manager may have woken after this.
    void Start() override;
    // Shows the manager's switches on the toggles.
    void Show();
    void SetSounds(bool on);
    void SetMusic(bool on);
};

}  // namespace cafe
