#pragma once
// What a portable object is: the three item enumerations (scoped under Food, their value names
// are part of the saved keys), the identity component every item carries, and two identity
// components that take no part in the game.
#include <string>

#include "engine/core/component.hpp"

namespace cafe {

class Food : public engine::Behaviour {
  public:
    // The stage of an item.
    enum class foodType : int { Ingredient = 0, Blank = 1, Meal = 2 };
    // Which ingredient.
    enum class ingredientsName : int {
        Dough = 0,
        Tomato = 1,
        Cheese = 2,
        Ham = 3,
        Mushrooms = 4,
        Sausage = 5,
        Cabbage = 6,
        Shrimp = 7,
        Pineapple = 8
    };
    // Which dish: a blank and the meal baked from it share the name; bottled water is a meal.
    enum class blankOrMealName : int {
        Pizza_Margaritta = 0,
        Pizza_Proshutto = 1,
        Pasta_1 = 2,
        Pasta_2 = 3,
        Water_1 = 4,
        Water_2 = 5
    };

    static Food* instance;  // the first one created

    foodType type = foodType::Ingredient;
    ingredientsName ingName = ingredientsName::Dough;
    blankOrMealName foodName = blankOrMealName::Pizza_Margaritta;

    void Awake() override;
    void OnDestroy() override;
};

// The value names exactly as the saved keys spell them ("Pizza_Margaritta").
const char* ToString(Food::foodType v);
const char* ToString(Food::ingredientsName v);
const char* ToString(Food::blankOrMealName v);

// The identity component on every portable object: stations, customers and workers decide
// what to take by these values only.
class FoodManager : public engine::Behaviour {
  public:
    Food::foodType type = Food::foodType::Ingredient;
    Food::blankOrMealName foodName = Food::blankOrMealName::Pizza_Margaritta;
    Food::ingredientsName ingName = Food::ingredientsName::Dough;
    int cost = 10;  // what a walk-in customer pays for this item
};

class IngredientManager : public engine::Behaviour {
  public:
    Food::foodType type = Food::foodType::Ingredient;
    Food::ingredientsName ingName = Food::ingredientsName::Dough;
};

// A blank becomes a meal in place: child 0 (the raw look) hidden, child 1 (the finished look)
// shown, type Meal. Cost is the caller's business.
void TurnIntoMeal(engine::GameObject& item);

}  // namespace cafe
