#pragma once
// The cafe's menu: the meals on offer in the order the ovens added them, each with the
// picture shown in a customer's order bubble.
#include <string>
#include <vector>

#include "game/core/food.hpp"

namespace cafe {

class Menu : public engine::Behaviour {
  public:
    static Menu* Instance;

    std::vector<Food::blankOrMealName> menu;
    std::vector<std::string> menuSprites;  // entry i is the picture of entry i of the menu

    void Awake() override;
    void OnDestroy() override;

    // Appends without a duplicate check: a second oven of a dish adds a second entry.
    void AddToMenu(Food::blankOrMealName newMeal);
    int GetMealCount() const;
    Food::blankOrMealName GetMealName(int index) const;
    std::string GetMealSprite(int index) const;
};

}  // namespace cafe
