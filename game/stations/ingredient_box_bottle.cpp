/*
 * Unpacks a carried box of bottles onto a shelf. GiveIngredient finds the topmost matching box on
 * the stack, parents it to a slot, moves its bottles one at a time into slots and counts them
 * through the base shelf, then sinks and destroys the emptied box. A slot is chosen from the
 * current count, so a bottle has to be counted before the next one's slot is looked up.
 */
#include "game/stations/ingredient_box_bottle.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"

namespace cafe {

using namespace engine;

namespace {
constexpr float kSinkDepth = 10.0f;
constexpr float kSinkSeconds = 1.0f;

// The box's first child holds the bottles: its first child is the next one to unpack.
GameObject* NextBottle(GameObject& box) {
    Transform* bottles = box.transform().child(0);
    Transform* bottle = bottles ? bottles->child(0) : nullptr;
    return bottle ? &bottle->gameObject() : nullptr;
}
}  // namespace

bool IngredientBoxBottle::AddIng() { return AddCopyOf(bottleTemplate); }

bool IngredientBoxBottle::GiveIngredient(PickUpObjects& pickUpObjects) {
    // The refusals all come before the stack is touched, so a false result leaves the box where it
    // was.
    if (GetInredientsCount() >= maxIngCount) return false;
    const int index = FindMatching(pickUpObjects);
    if (index < 0) return false;
    Transform* slot = SlotForCount();
    if (!slot) return false;
    GameObject& box = *pickUpObjects.inventory[static_cast<std::size_t>(index)];
    box.transform().SetParent(slot, true);
    pickUpObjects.RemoveObjectFromList(index);
    const bool player = IsPlayersStack(pickUpObjects);
    for (int i = 0; i < kBottlesPerBox; ++i) {
        // SetParent below takes the bottle out of the box, so the first child is a different
        // bottle on the next pass.
        GameObject* bottle = NextBottle(box);
        if (!bottle) {
            Log::Info("IngredientBoxBottle '{}': box '{}' held only {} bottles", gameObject().name,
                      box.name, i);
            break;
        }
        // Re-parented before its hop starts, so the hop runs in the slot's space.
        Transform* bottleSlot = SlotForCount();
        bottle->transform().SetParent(bottleSlot, true);
        if (Tweens::Instance)
            Tweens::Instance->PickFullPosition(vec::zero, *bottle);
        else
            bottle->transform().set_localPosition(vec::zero);
        bottle->transform().set_localRotation(bottleSlot->localRotation());
        // Counting moves SlotForCount on: from 3 items, this bottle went to child 3 and the next
        // goes to child 4, or to child 0 if there is no child 4.
        AddIng(*bottle);
        FoodManager* food = bottle->GetComponent<FoodManager>();
        if (!food) food = &bottle->AddComponent<FoodManager>();
        food->cost = kBottleCost;
        if (player) ingredientPutAction.Raise();
    }
    const Vector3 from = box.transform().position();
    if (Tweens::Instance)
        Tweens::Instance->Move(from, from - Vector3(0, kSinkDepth, 0), box.transform(),
                               kSinkSeconds);
    Destroy(box, kSinkSeconds);
    return true;
}

CAFE_REGISTER(IngredientBoxBottle) {
    type.Base<IngredientBox>().Field("bottleTemplate", &IngredientBoxBottle::bottleTemplate);
}

}  // namespace cafe
