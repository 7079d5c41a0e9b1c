#pragma once
// Bonuses: the operations the cafe's bonus effects are bound to in the scene: money into the
// wallet, shelves filled half-way, and a move of a bonus to another of the authored spots.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace cafe {

class Bonuses : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::Transform>> pivots;  // the children of pivotParent
    engine::Ref<engine::Transform> pivotParent;

    void Start() override;
    // Every shelf among the active children of `boxesParent` gets half its capacity (rounded
    // toward zero) in ingredients.
    void FillIngredients(engine::GameObject* boxesParent);
    void GiveMoney(int howMuch);
    // Moves `bTransform` to a pivot chosen at random.
    void ChangePlace(engine::GameObject* bTransform);
};

}  // namespace cafe
