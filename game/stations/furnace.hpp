#pragma once
// Furnace: the oven, the station that turns blanks into meals. The player drops blanks of its
// dish onto its input slots; the cook takes them, has the oven bake the bottom item of its
// stack for `timeToCook` seconds and sets the meal down on the meal slot, where the player or
// the waiter takes it. Buying the oven puts its dish on the menu and raises the level star.
// Both piles are saved after every change and rebuilt at start.
#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/stations/work_space.hpp"

namespace engine {
class Transform;
}  // namespace engine

namespace cafe {

class MiniGame;
class PickUpObjects;

class Furnace : public WorkSpace {
  public:
    engine::Ref<engine::GameObject> outputTemplate;  // the oven's blank, to rebuild the piles
    float timeToCook = 2;                            // seconds of baking
    float inputTimeout = 0;   // seconds between two items moved by the oven's routines
    float outputTimeout = 0;  // no step reads it
    std::vector<engine::Ref<engine::Transform>> blankPositions;  // input slots
    std::vector<engine::Ref<engine::Transform>> mealPositions;   // meal slots
    int blankPosCount = 0;                               // highest input slot index, taken at start
    int blankPosCurrent = 0;                             // next input slot
    int mealPosCurrent = 0;                              // meal slot in use; no step advances it
    std::vector<engine::Ref<engine::GameObject>> meals;  // finished meals, oldest first
    std::vector<engine::Ref<engine::GameObject>> blanks;  // blanks waiting, oldest first
    engine::Ref<engine::Transform> furnacePoint;          // where the cook stands
    int mealCost = 5;                                     // price of each meal baked here
    std::string blanksKey, mealsKey;                      // saved counts, built at start
    // The pizza-slicing game offered after each meal taken here; none: no game.
    engine::Ref<MiniGame> sliceMiniGame;
    bool sliceGame = false;  // a meal was handed out and its slicing game is pending or running

    // Builds the saved keys, initialises the building, rebuilds both piles.
    void Start() override;
    // Raises the level star on a real purchase only; at level 1 puts the dish on the menu.
    void UpgradeBuilding() override;
    // The routines stop with the oven: a slicing game they were minding is no longer pending.
    void OnDisable() override;

    // Zone steps.
    void In(PickUpObjects& pickUpObjects) override;
    void Out(PickUpObjects& pickUpObjects) override;
    // Bakes whatever lies at the bottom of the stack (the cook calls it directly).
    void Process(PickUpObjects& pickUpObjects) override;

    // Worker operations.
    // After `inputTimeout`, the newest blank onto the stack (the cook).
    void BlankOut(PickUpObjects& pickUpObjects);
    // The stack's bottom item onto the meal slot (the cook, after baking).
    void InReadyMeal(PickUpObjects& pickUpObjects);
    // The newest meal onto the stack, if there is one and room (the waiter).
    void OutputWorker(PickUpObjects& pickUpObjects);
    int GetMealsCount() const { return static_cast<int>(meals.size()); }
    int GetBlanksCount() const { return static_cast<int>(blanks.size()); }

    // A copy of the blank template on input slot 0 (blank look) or the meal slot (meal look,
    // type Meal, this oven's mealCost).
    void SpawnBlank();
    void SpawnMeal();
    // Rebuilds both piles from the saved counts (writes them as 0 when missing).
    void Load();
    // Writes both counts.
    void Save();

    // For content and scripts (null: nothing happens).
    void BlankOutFrom(PickUpObjects* pickUpObjects);
    void InReadyMealFrom(PickUpObjects* pickUpObjects);
    void OutputWorkerFrom(PickUpObjects* pickUpObjects);

    // The routines behind the steps.
    engine::Routine InputRoutine(engine::Ref<PickUpObjects> pickUpObjects);
    engine::Routine OutputRoutine(engine::Ref<PickUpObjects> pickUpObjects);
    engine::Routine ProcessRoutine(engine::Ref<PickUpObjects> pickUpObjects);
    engine::Routine BlankOutRoutine(engine::Ref<PickUpObjects> pickUpObjects);
    // Offers the slicing game to the player who holds `pickUpObjects` and waits for it to end.
    engine::Routine SliceOffer(engine::Ref<PickUpObjects> pickUpObjects);
    static bool HeldByThePlayer(const PickUpObjects& pickUpObjects);

  private:
    // Copies the template under slot 0 of `slots` and hops it onto the pile of `pile`.
    engine::GameObject* SpawnOn(const std::vector<engine::Ref<engine::Transform>>& slots,
                                std::vector<engine::Ref<engine::GameObject>>& pile);
    // Drops entries whose item was destroyed elsewhere (the trash can, a customer).
    void ForgetLost();
};

}  // namespace cafe
