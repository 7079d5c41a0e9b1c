/*
 * Keeps the list of dishes and their pictures, read by index. Both getters accept any index and
 * answer a bad one with a fallback.
 */
#include "game/core/menu.hpp"

#include "engine/core/registry.hpp"

namespace cafe {

using namespace engine;

Menu* Menu::Instance = nullptr;

// The latest menu to awake takes over Instance.
void Menu::Awake() { Instance = this; }

void Menu::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Menu::AddToMenu(Food::blankOrMealName newMeal) { menu.push_back(newMeal); }

int Menu::GetMealCount() const { return static_cast<int>(menu.size()); }

Food::blankOrMealName Menu::GetMealName(int index) const {
    // An empty menu therefore gives Pizza_Margaritta even for index 0.
    if (index < 0 || index >= GetMealCount()) return Food::blankOrMealName::Pizza_Margaritta;
    return menu[static_cast<std::size_t>(index)];
}

std::string Menu::GetMealSprite(int index) const {
    // Checked against the pictures, not the meals: with three meals and two pictures, index 2
    // gives an empty string.
    if (index < 0 || index >= static_cast<int>(menuSprites.size())) return "";
    return menuSprites[static_cast<std::size_t>(index)];
}

CAFE_REGISTER(Menu) {
    type.Base<Behaviour>()
        .Field("menu", &Menu::menu)
        .Field("menuSprites", &Menu::menuSprites)
        .Method("GetMealCount", &Menu::GetMealCount);
}

}  // namespace cafe
