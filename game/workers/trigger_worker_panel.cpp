/*
 * Tests the panel first, so an unset or already open one ends the call before the collider's
 * parents are searched for a PlayerMovement; nothing here closes the panel.
 */
#include "game/workers/trigger_worker_panel.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/player_movement.hpp"

namespace cafe {

using namespace engine;

void TriggerWorkerPanel::OnTriggerEnter(Collider& other) {
    if (!panel || panel->activeSelf()) return;
    if (!other.gameObject().GetComponentInParent<PlayerMovement>(true)) return;
    panel->SetActive(true);
}

CAFE_REGISTER(TriggerWorkerPanel) {
    type.Base<Behaviour>().Field("panel", &TriggerWorkerPanel::panel);
}

}  // namespace cafe
