#pragma once
// UnlockBuildingManager: the unlock chain of the cafe. It holds the building objects that are
// not yet available (inactive); buying a building activates those that follow it, which then
// restore their own state in their creation step. The chain re-runs at every start-up.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace cafe {

class UnlockBuildingManager : public engine::Behaviour {
  public:
    static UnlockBuildingManager* Instance;  // the first one created keeps it

    std::vector<engine::Ref<engine::GameObject>> CafeProps;  // buildings not yet available

    // Activates every listed building whose previousBuildingId is `buildingId` (and reports
    // it as made available), then drops the bought building from the list. Negative ids
    // take no part.
    void UnlockNewBuildingForBuild(int buildingId);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace cafe
