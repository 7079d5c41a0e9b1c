#pragma once
// Blanker: the hired hand who runs a prep table. It collects one ingredient from each of its
// kitchen shelves, lays them on the table and works the table until they have become a blank,
// then starts over. While any of its shelves is empty it waits, asleep, until they are filled.
// Its object is a child of its prep table's.
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/workers/worker.hpp"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace cafe {

class BlankTable;
class IngredientBox;
class PickUpObjects;

class Blanker : public Worker {
  public:
    enum class BlankerState { TakeIngredient = 0, PutIngredient = 1, Cooking = 2 };

    // The kitchen shelves it draws from, in visiting order (one per ingredient of its blank).
    std::vector<engine::Ref<IngredientBox>> ingredientBoxes;
    engine::Ref<BlankTable> blankTable;        // among the parents, taken at start
    engine::Ref<PickUpObjects> pickUpObjects;  // in the children, taken at start
    engine::Ref<engine::NavAgent> agent;       // on the worker, taken at start
    engine::Ref<engine::Animator> anim;        // in the children; gets "Cooking"
    float waitTime = 0.1f;                     // polling step
    BlankerState blankerState = BlankerState::TakeIngredient;

    void Start() override;
    // A blanker switched off and on again picks its cycle up at the state it was in.
    void OnEnable() override;

    // Entering a state sets `blankerState` and starts the routine of that name.
    void ToTakeIngredient();
    void ToPutIngredient();
    void ToCooking();

    engine::Routine TakeIngredient();
    engine::Routine PutIngredient();
    engine::Routine Cooking();

  private:
    // Every shelf of `ingredientBoxes` holds at least one item.
    bool AllShelvesHold() const;
    void Enter(BlankerState state);
};

}  // namespace cafe
