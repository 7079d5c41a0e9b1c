#pragma once
// WorkSpace: a purchasable station that the player and the workers feed and empty (the prep
// table, the oven). Its interaction zones call In, Out or Process with the player's carried
// stack; the station's transfer routines then move items one at a time and stop at their next
// item once `actionId` is no longer their action. Also the placement of items on station slots
// and the progress bar.
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/core/food.hpp"
#include "game/stations/building.hpp"

namespace engine {
class Image;
class Transform;
}  // namespace engine

namespace cafe {

class PickUpObjects;

class WorkSpace : public Building {
  public:
    enum class actions : int { nothing = 0, input = 1, output = 2, process = 3 };

    Food::foodType inputObj = Food::foodType::Ingredient;
    Food::ingredientsName inputIngName = Food::ingredientsName::Dough;  // no step reads it
    Food::blankOrMealName inputFoodName = Food::blankOrMealName::Pizza_Margaritta;
    Food::foodType outputObj = Food::foodType::Ingredient;               // no step reads it
    Food::ingredientsName outputIngName = Food::ingredientsName::Dough;  // no step reads it
    Food::blankOrMealName outputFoodName = Food::blankOrMealName::Pizza_Margaritta;
    int actionId = 0;  // a value of WorkSpace::actions: the action now in progress
    engine::Ref<engine::Image> progress;  // its canvas group is found among its parents
    std::vector<float> heights;           // no step fills or reads them
    float holderHeight = 0;
    int showProgressCount = 0;
    float heightSum() const;

    // Only the building's InitializeBuilding.
    void Start() override;

    virtual void In(PickUpObjects& pickUpObjects);
    virtual void Out(PickUpObjects& pickUpObjects);
    virtual void Process(PickUpObjects& pickUpObjects);
    virtual void PlayerLeft();
    // The same steps for content and scripts, which hand over a stack by reference (null:
    // nothing happens).
    void InFrom(PickUpObjects* pickUpObjects);
    void OutFrom(PickUpObjects* pickUpObjects);
    void ProcessFrom(PickUpObjects* pickUpObjects);

    // Places a carried item on slot `currentPos` of `PosCollection`: takes it out of the
    // stack (what lay above closes the gap) and hops it to `height` above the slot.
    void PutOn(engine::GameObject& newObj,
               const std::vector<engine::Ref<engine::Transform>>& PosCollection, int currentPos,
               float height, PickUpObjects& pickUpObjects, bool addRb);
    // Lets only vertical movement free, so items set down settle on each other.
    void AddRb(engine::GameObject& obj);
    void RemoveRb(engine::GameObject& obj);
    // Shows (and starts filling) or hides the progress bar.
    void SetProgressBar(bool state, float timeToCook);
    // Fills the bar over `timeToCook` seconds; hiding the bar does not stop it.
    engine::Routine ManageProgressBar(float timeToCook);

    bool IsAction(actions a) const { return actionId == static_cast<int>(a); }
};

}  // namespace cafe
