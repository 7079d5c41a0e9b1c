#pragma once
// IngredientBoxBottle: a shelf that unpacks carried bottle boxes. A box that matches the
// shelf's identity is taken off the stack, its six bottles jump one by one into the slots
// and are counted, and the emptied box sinks away and is destroyed.
#include "engine/core/ref.hpp"
#include "game/stations/ingredient_box.hpp"

namespace cafe {

class IngredientBoxBottle : public IngredientBox {
  public:
    static constexpr int kBottlesPerBox = 6;
    static constexpr int kBottleCost = 5;

    engine::Ref<engine::GameObject> bottleTemplate;  // one bottle

    using IngredientBox::GiveIngredient;
    // A bottle from `bottleTemplate`; false when the shelf is full.
    bool AddIng() override;
    using IngredientBox::AddIng;
    // Unpacks the topmost matching box. A shelf with room for fewer than six still receives
    // all six: those beyond the capacity lie on the slot uncounted.
    bool GiveIngredient(PickUpObjects& pickUpObjects) override;
};

}  // namespace cafe
