#pragma once
// IngredientBox: one shelf holding items of one kind, described by an item template. An
// infinite shelf (the storage room's source) throws a fresh copy of its template onto the
// player's stack once per time-out; a finite shelf keeps a counted, saved pile that the player,
// the storekeeper and the waiter fill from their stacks and that workers and customers take
// from. A meal shelf (`isFood`) at the counter holds finished meals and matches by dish.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/core/food.hpp"

namespace engine {
class Collider;
class Object;
class Transform;
}  // namespace engine

namespace cafe {

class FoodManager;
class IngredientCountIndicator;
class PickUpObjects;

class IngredientBox : public engine::Behaviour {
  public:
    // Raised when the player puts one item onto a finite shelf (never for workers).
    static engine::Notification ingredientPutAction;

    std::vector<engine::Ref<engine::GameObject>> heldIng;  // the pile, oldest first
    bool infinite = false;
    bool ready = true;  // false during an infinite shelf's time-out
    // The item template; its FoodManager is the shelf's identity.
    engine::Ref<engine::GameObject> ingredient;
    // Parent of the slots (each child is one slot): the shelf's child 1, taken at start.
    engine::Ref<engine::Transform> ingHolder;
    int maxIngCount = 0;  // multiplied by 10 at start on a meal shelf
    float timeOut = 0;    // seconds between two items from an infinite shelf
    float jumpPower = 1.5f;
    std::string boxKey;     // saved count, built at start
    std::string boxMaxKey;  // saved capacity: written once, never read
    bool isFood = false;    // meal shelf
    int uiPanId = -1;       // this shelf's panel in the count indicator; -1: none
    // Infinite shelf only: give items only while the player is nearly still.
    bool checkIsPlayerStopped = false;
    engine::Ref<IngredientCountIndicator> indicator;

    // Creates one item from the template on the shelf; false when the shelf is full. On a
    // meal shelf the item is a meal at its dish's price (the mealCost of the oven that bakes
    // the dish, a bought one first), so a rebuilt meal costs what a baked one does.
    virtual bool AddIng();
    // Moves the topmost matching item of `pickUpObjects` onto the shelf; false when the shelf
    // is full or the stack holds nothing it takes.
    virtual bool GiveIngredient(PickUpObjects& pickUpObjects);

    // Throws the newest item onto the stack; false when the shelf is empty or the stack
    // refuses it (then the item stays on the shelf).
    bool TakeIngredient(PickUpObjects& pickUpObjects);
    // Throws the newest item to `target`'s position; the item keeps its parent. False when the
    // shelf is empty or its newest item was destroyed (that entry is forgotten).
    bool TakeIngredient(engine::Transform& target);
    // Infinite shelf: a fresh copy of the template onto the stack, when it has room.
    void TakeIngredientInf(PickUpObjects& pickUpObjects);
    // Counts `newIng` as the newest item (it is not moved); false when that would overfill.
    bool AddIng(engine::GameObject& newIng);
    // Forgets the newest item (it is neither moved nor destroyed); false when empty.
    bool RemoveIng();
    // Writes the count and shows it on this shelf's panel.
    void SaveParams();

    int GetInredientsCount() const { return static_cast<int>(heldIng.size()); }
    bool IsFull() const { return GetInredientsCount() == maxIngCount; }
    // The newest item, or null.
    engine::GameObject* GetIngredientToCook() const;
    void SetIngredientBoxCapacity(int n) { maxIngCount = n; }
    Food::foodType GetFoodType() const;
    Food::blankOrMealName GetFoodName() const;
    Food::ingredientsName GetIngredientName() const;

    // "3/14": the count and the capacity, as the panels show them.
    std::string CountText() const;
    // Whether `item` is something this shelf takes from a stack.
    bool Matches(const engine::GameObject& item) const;

    // For content and scripts: a stack (or an object holding one below it), or a transform.
    bool GiveIngredient(engine::Object* stack);
    bool TakeIngredient(engine::Object* target);
    void TakeIngredientInf(engine::Object* stack);

    void Start() override;
    void OnEnable() override;
    void OnTriggerStay(engine::Collider& other) override;

  protected:
    // Creates a copy of `original` in the next slot (the meal look on a meal shelf).
    bool AddCopyOf(const engine::Ref<engine::GameObject>& original);
    // The slot for the current count: the ingHolder child at that index, else slot 0.
    engine::Transform* SlotForCount() const;
    // The index in the stack's inventory of its topmost item that this shelf takes; -1: none.
    int FindMatching(const PickUpObjects& pickUpObjects) const;
    // Whether the stack's holder sits under the player's character (layer 3).
    static bool IsPlayersStack(const PickUpObjects& pickUpObjects);
    const FoodManager* ItemIdentity() const;

  private:
    engine::Routine TimeOutRoutine();
    void LoadCount();
};

}  // namespace cafe
