/*
 * Gives the item enumerations their text names, registers those names and the item components with
 * the engine, and turns a blank into a meal in place. The ToString functions are the single source
 * of the names: Names calls them for each value to build the tables that RegisterEnum receives.
 */
#include "game/core/food.hpp"

#include "engine/core/registry.hpp"

namespace cafe {

using namespace engine;

Food* Food::instance = nullptr;

void Food::Awake() {
    // The first to awake keeps the place; later ones leave it alone, and OnDestroy clears it only
    // for the holder.
    if (!instance) instance = this;
}

void Food::OnDestroy() {
    if (instance == this) instance = nullptr;
}

const char* ToString(Food::foodType v) {
    switch (v) {
        case Food::foodType::Ingredient:
            return "Ingredient";
        case Food::foodType::Blank:
            return "Blank";
        case Food::foodType::Meal:
            return "Meal";
    }
    return "Ingredient";
}

const char* ToString(Food::ingredientsName v) {
    // Indexed by the enum's number, so the order here must follow the enum and the bound below
    // must equal the count of names. A value outside 0 to 8 reads as "Dough".
    static const char* names[] = {"Dough",   "Tomato",  "Cheese", "Ham",      "Mushrooms",
                                  "Sausage", "Cabbage", "Shrimp", "Pineapple"};
    int i = static_cast<int>(v);
    return i >= 0 && i < 9 ? names[i] : "Dough";
}

const char* ToString(Food::blankOrMealName v) {
    static const char* names[] = {"Pizza_Margaritta", "Pizza_Proshutto", "Pasta_1",
                                  "Pasta_2",          "Water_1",         "Water_2"};
    int i = static_cast<int>(v);
    return i >= 0 && i < 6 ? names[i] : "Pizza_Margaritta";
}

void TurnIntoMeal(GameObject& item) {
    Transform& t = item.transform();
    // Both looks must exist before either is switched. An item with fewer than two children keeps
    // its look but still has its type changed.
    if (t.childCount() > 1) {
        t.child(0)->gameObject().SetActive(false);
        t.child(1)->gameObject().SetActive(true);
    }
    if (auto* f = item.GetComponent<FoodManager>()) f->type = Food::foodType::Meal;
}

namespace {
template <class E, int N>
std::vector<std::pair<std::string, E>> Names() {
    std::vector<std::pair<std::string, E>> out;
    out.reserve(N);
    // Walks 0 to N - 1, so the enum must be numbered without gaps and N must be its count. With N
    // = 9 the pairs run from "Dough", 0 to "Pineapple", 8; a larger N would add "Dough" again for
    // 9.
    for (int i = 0; i < N; ++i) out.emplace_back(ToString(static_cast<E>(i)), static_cast<E>(i));
    return out;
}
// The variable exists only so that its initialiser registers the enums during static
// initialisation.
const bool enums = [] {
    RegisterEnum<Food::foodType>("Food.foodType", Names<Food::foodType, 3>());
    RegisterEnum<Food::ingredientsName>("Food.ingredientsName", Names<Food::ingredientsName, 9>());
    RegisterEnum<Food::blankOrMealName>("Food.blankOrMealName", Names<Food::blankOrMealName, 6>());
    return true;
}();
}  // namespace

CAFE_REGISTER(Food) {
    type.Base<Behaviour>()
        .Field("type", &Food::type)
        .Field("ingName", &Food::ingName)
        .Field("foodName", &Food::foodName);
}

CAFE_REGISTER(FoodManager) {
    type.Base<Behaviour>()
        .Field("type", &FoodManager::type)
        .Field("foodName", &FoodManager::foodName)
        .Field("ingName", &FoodManager::ingName)
        .Field("cost", &FoodManager::cost)
        // Content cannot name a field "type" (that key names the component's type), so item
        // templates set the stage through this alias.
        .Property<Food::foodType>(
            "foodType", [](FoodManager& f) { return f.type; },
            [](FoodManager& f, const Food::foodType& v) { f.type = v; });
}

CAFE_REGISTER(IngredientManager) {
    type.Base<Behaviour>()
        .Field("type", &IngredientManager::type)
        .Field("ingName", &IngredientManager::ingName);
}

}  // namespace cafe
