#include "game/stations/unlock_building_manager.hpp"

#include "engine/core/registry.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/stations/building.hpp"

namespace cafe {

using namespace engine;

UnlockBuildingManager* UnlockBuildingManager::Instance = nullptr;

void UnlockBuildingManager::Awake() {
    if (!Instance) Instance = this;
}

void UnlockBuildingManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void UnlockBuildingManager::UnlockNewBuildingForBuild(int buildingId) {
    if (buildingId < 0) return;
    // Activating a follower runs its creation step at once (a bought one unlocks its own
    // followers later, from its start step); a subclass's creation step may touch the list,
    // so it is walked over a copy.
    const std::vector<Ref<GameObject>> props = CafeProps;
    for (const Ref<GameObject>& prop : props) {
        if (!prop) continue;
        Building* building = prop->GetComponent<Building>();
        if (!building || building->previousBuildingId != buildingId) continue;
        prop->SetActive(true);
        if (!prop) continue;
        AnalyticsManager::SendBuildingLevel(prop->name, building->buildingLevel, "");
    }
    for (auto it = CafeProps.begin(); it != CafeProps.end(); ++it) {
        Building* building = *it ? (*it)->GetComponent<Building>() : nullptr;
        if (building && building->buildingId == buildingId) {
            CafeProps.erase(it);
            break;
        }
    }
}

CAFE_REGISTER(UnlockBuildingManager) {
    type.Base<Behaviour>()
        .Field("CafeProps", &UnlockBuildingManager::CafeProps)
        .Method("UnlockNewBuildingForBuild", &UnlockBuildingManager::UnlockNewBuildingForBuild);
}

}  // namespace cafe
