/*
 * Reveals the shelves only while the building is still at level 0, then hands every call on to
 * Building::UpgradeBuilding.
 */
#include "game/stations/warehouse.hpp"

#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"

namespace cafe {

using namespace engine;

void Warehouse::UpgradeBuilding() {
    if (buildingLevel == 0) {
        for (auto& shelf : holder) {
            if (!shelf) continue;
            if (!shelf->activeSelf()) {
                shelf->SetActive(true);
                StartRoutine(PupUpEffect(shelf));
            }
            // A shelf that was already active gets no pop-up, but its zone is switched on all the
            // same.
            if (auto* zone = shelf->GetComponent<BoxCollider>()) zone->set_enabled(true);
        }
    }
    Building::UpgradeBuilding();
}

CAFE_REGISTER(Warehouse) { type.Base<Building>().Field("holder", &Warehouse::holder); }

}  // namespace cafe
