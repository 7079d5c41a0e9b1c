#pragma once
// Waiter: the hired hand who carries finished meals from the ovens to the meal shelves at the
// counter. One trip takes one meal from every oven that has at least two ready (the last one
// stays for the player), then walks along every meal shelf and sets down what each takes.
// Meals that fit nowhere stay carried for the next trip.
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/workers/worker.hpp"

namespace engine {
class Animator;
class NavAgent;
class Transform;
}  // namespace engine

namespace cafe {

class Furnace;
class IngredientBox;
class PickUpObjects;

class Waiter : public Worker {
  public:
    // An oven is collected from only while it holds at least this many meals.
    static constexpr int kMealsToCollect = 2;

    // The ovens to collect from, in visiting order, each carrying a Furnace.
    std::vector<engine::Ref<engine::Transform>> furnaces;
    // The meal shelves to fill, in visiting order; the first is also the waiter's post.
    std::vector<engine::Ref<engine::Transform>> mealBoxes;
    int activeCount = 0;                       // ovens visited in this trip
    engine::Ref<PickUpObjects> pickUpObjects;  // in the children, taken at start
    engine::Ref<engine::NavAgent> agent;       // on the worker, taken at start
    engine::Ref<engine::Animator> anim;        // in the children, taken at start
    float waitTime = 0.1f;                     // polling step

    void Start() override;
    // A waiter switched off and on again goes back to work: to the shelves with what it
    // carries, else to the ovens.
    void OnEnable() override;

    // Its three states: the walk to its post (only at start), collecting, unloading.
    engine::Routine OnPosition();
    engine::Routine TakeMeal();
    engine::Routine PutMeal();

    // Some active meal shelf of the list has room for a meal the waiter carries.
    bool CarriesMealForAShelf() const;

  private:
    // Wait until stopped, then one more polling step.
    engine::Routine Arrive();
};

}  // namespace cafe
