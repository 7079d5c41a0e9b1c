/*
 * Keeps two toggles in step with the sound manager, which owns both settings. Show copies its
 * values to the toggles; SetSounds and SetMusic carry changes the other way. No setting is stored
 * here.
 */
#include "game/ui/sound_toggles.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/toggle.hpp"
#include "game/services/sound_manager.hpp"

namespace cafe {

using namespace engine;

void SoundToggles::OnEnable() { Show(); }

void SoundToggles::Start() { Show(); }

void SoundToggles::Show() {
    const SoundManager* manager = SoundManager::Instance;
    // Without a manager the toggles keep the state they have.
    if (!manager) return;
    // Setting the toggle silently matters: an ordinary change would call back into SetSounds and
    // hand the manager its own value as if the player had chosen it.
    if (soundsToggle) soundsToggle->SetIsOnWithoutNotify(manager->sounds);
    if (musicToggle) musicToggle->SetIsOnWithoutNotify(manager->music);
}

void SoundToggles::SetSounds(bool on) {
    // The manager is looked up on every call, so it may appear after this panel.
    if (SoundManager::Instance)
        SoundManager::Instance->SetSounds(on);
    else
        Log::Info("SoundToggles '{}': no SoundManager in the scene; sounds stay as they are",
                  name());
}

void SoundToggles::SetMusic(bool on) {
    if (SoundManager::Instance)
        SoundManager::Instance->SetMusic(on);
    else
        Log::Info("SoundToggles '{}': no SoundManager in the scene; music stays as it is", name());
}

CAFE_REGISTER(SoundToggles) {
    type.Base<Behaviour>()
        .Field("soundsToggle", &SoundToggles::soundsToggle)
        .Field("musicToggle", &SoundToggles::musicToggle)
        .Method("Show", &SoundToggles::Show)
        .Method("SetSounds", &SoundToggles::SetSounds)
        .Method("SetMusic", &SoundToggles::SetMusic);
}

}  // namespace cafe
