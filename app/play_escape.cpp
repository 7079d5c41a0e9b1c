/*
 * Toggles the settings panel by passing PanelSet the opposite of the panel's present state; the
 * first usable Settings found ends the search.
 */
#include "app/play_escape.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "game/progression/settings.hpp"

namespace cafe::app {

bool PressEscape(engine::Scene& scene) {
    for (Settings* settings : scene.FindObjectsOfType<Settings>()) {
        if (!settings->isActiveAndEnabled() || !settings->SettingsPan) continue;
        settings->PanelSet(!settings->SettingsPan->activeSelf());
        return true;
    }
    return false;
}

}  // namespace cafe::app
