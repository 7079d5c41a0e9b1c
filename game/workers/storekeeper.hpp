#pragma once
// Storekeeper: the hired hand who keeps the kitchen shelves stocked. It walks past the storage
// room's endless sources taking one of each kind it does not already carry, then along the
// kitchen shelves putting each item onto the shelf of its kind, and starts over. It never
// idles: with nothing to do it keeps polling.
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/workers/worker.hpp"

namespace engine {
class NavAgent;
class Transform;
}  // namespace engine

namespace cafe {

class IngredientBox;
class PickUpObjects;

class Storekeeper : public Worker {
  public:
    // The storage sources (endless shelves) in visiting order; an inactive one is locked.
    std::vector<engine::Ref<engine::Transform>> ingBoxes;
    // The kitchen shelves to refill, in visiting order, each under a Warehouse building.
    std::vector<engine::Ref<engine::Transform>> warehouses;
    int activeCount = 0;  // active sources this trip; also how many kitchen shelves it visits
    engine::Ref<PickUpObjects> pickUpObjects;  // in the children, taken at start
    engine::Ref<engine::NavAgent> agent;       // on the worker, taken at start
    float waitTime = 0.1f;                     // polling step

    void Start() override;
    // A storekeeper switched off and on again goes back to fetching.
    void OnEnable() override;

    // The two states, each starting the other when it ends.
    engine::Routine TakeIngredient();
    engine::Routine PutIngredient();

    // The stack holds an item of the kind of `shelf`'s template, searching from the top.
    bool CarriesKindOf(const IngredientBox& shelf) const;
};

}  // namespace cafe
