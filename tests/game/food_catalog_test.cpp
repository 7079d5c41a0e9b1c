// What an item is and what the cafe offers: the value names the saved keys are built from, a
// blank turning into its meal in place, the menu in the order the ovens fill it, and a
// customer paying the prices of what it carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "game/core/food.hpp"
#include "game/core/menu.hpp"
#include "tests/game/customer_scene.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Each pair sets the text ToString returns beside the spelling expected of it, value by value, so
// a changed spelling shows up under the name it belongs to.
TEST(FoodNames, EveryValueReadsAsTheSavedKeysSpellIt) {
    using F = Food;
    struct Case {
        std::string text, want;
    };
    const std::vector<Case> cases = {
        {ToString(F::foodType::Ingredient), "Ingredient"},
        {ToString(F::foodType::Blank), "Blank"},
        {ToString(F::foodType::Meal), "Meal"},
        {ToString(F::ingredientsName::Dough), "Dough"},
        {ToString(F::ingredientsName::Tomato), "Tomato"},
        {ToString(F::ingredientsName::Cheese), "Cheese"},
        {ToString(F::ingredientsName::Ham), "Ham"},
        {ToString(F::ingredientsName::Mushrooms), "Mushrooms"},
        {ToString(F::ingredientsName::Sausage), "Sausage"},
        {ToString(F::ingredientsName::Cabbage), "Cabbage"},
        {ToString(F::ingredientsName::Shrimp), "Shrimp"},
        {ToString(F::ingredientsName::Pineapple), "Pineapple"},
        {ToString(F::blankOrMealName::Pizza_Margaritta), "Pizza_Margaritta"},
        {ToString(F::blankOrMealName::Pizza_Proshutto), "Pizza_Proshutto"},
        {ToString(F::blankOrMealName::Pasta_1), "Pasta_1"},
        {ToString(F::blankOrMealName::Pasta_2), "Pasta_2"},
        {ToString(F::blankOrMealName::Water_1), "Water_1"},
        {ToString(F::blankOrMealName::Water_2), "Water_2"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.want);
    // The stored integers follow the declaration order.
    EXPECT_EQ(static_cast<int>(F::ingredientsName::Pineapple), 8);
    // Checking the last value of a list is enough to notice an insertion or a removal before it:
    // nine ingredient names counted from 0 end at 8, and six dish names end at 5.
    EXPECT_EQ(static_cast<int>(F::blankOrMealName::Water_2), 5);
}

// Tests put objects into the engine's current scene, by template or by hand, and run one frame
// before they read the components.
class Catalog : public ::testing::Test {
  protected:
    Catalog() : files(SceneFiles::DefaultContentDir()) { Log::SetEcho(false); }
    Scene& scene() { return engine.scene(); }

    Engine engine;
    SceneFiles files;
};

// The FoodManager pointer is taken before the change and compared afterwards, which is how the
// test tells a change in place from a replacement object.
TEST_F(Catalog, BlankBecomesItsMealInPlaceAndKeepsItsPrice) {
    GameObject& blank = Instantiate(files.Template(scene(), "Blank_Pasta_1"));
    engine.Frame();
    FoodManager* id = blank.GetComponent<FoodManager>();
    ASSERT_NE(id, nullptr);
    // Both looks are read by index below, child 0 raw and child 1 finished, so the test has to
    // stop here if the template has fewer than two children.
    ASSERT_GE(blank.transform().childCount(), 2);
    EXPECT_EQ(id->type, Food::foodType::Blank);
    EXPECT_TRUE(blank.transform().child(0)->gameObject().activeSelf());
    EXPECT_FALSE(blank.transform().child(1)->gameObject().activeSelf());
    // A price set by the test itself: if TurnIntoMeal wrote a price of its own, the 17 expected
    // below would be gone.
    id->cost = 17;

    TurnIntoMeal(blank);
    EXPECT_EQ(blank.GetComponent<FoodManager>(), id) << "the same object, not a copy";
    EXPECT_EQ(id->type, Food::foodType::Meal);
    EXPECT_EQ(id->foodName, Food::blankOrMealName::Pasta_1);
    EXPECT_EQ(id->cost, 17) << "the price is the oven's business";
    EXPECT_FALSE(blank.transform().child(0)->gameObject().activeSelf()) << "raw look hidden";
    EXPECT_TRUE(blank.transform().child(1)->gameObject().activeSelf()) << "finished look shown";
}

// The menu is filled by direct calls, without any oven, so the order and the repeats seen here
// come from AddToMenu alone.
TEST_F(Catalog, MenuKeepsEveryAddedMealInOrderAndPicturesByPosition) {
    Menu& menu = scene().Create("Menu").AddComponent<Menu>();
    engine.Frame();
    // Other code reaches the menu through this static pointer, so it has to name the component
    // just added once the first frame has run.
    ASSERT_EQ(Menu::Instance, &menu);
    EXPECT_EQ(menu.GetMealCount(), 0) << "an empty menu at first";
    // Three different pictures for two dishes: a lookup by dish would give "margaritta" at index
    // 2, while a lookup by position gives "second margaritta".
    menu.menuSprites = {"margaritta", "pasta", "second margaritta"};

    // A second oven of a dish it already has adds that dish again.
    menu.AddToMenu(Food::blankOrMealName::Pizza_Margaritta);
    menu.AddToMenu(Food::blankOrMealName::Pasta_1);
    menu.AddToMenu(Food::blankOrMealName::Pizza_Margaritta);
    // This has to be an ASSERT, because the loop below reads indexes 0 to 2 and needs all three
    // entries to exist.
    ASSERT_EQ(menu.GetMealCount(), 3);
    const std::vector<Food::blankOrMealName> want = {Food::blankOrMealName::Pizza_Margaritta,
                                                     Food::blankOrMealName::Pasta_1,
                                                     Food::blankOrMealName::Pizza_Margaritta};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu.GetMealName(i), want[static_cast<std::size_t>(i)]);
        EXPECT_EQ(menu.GetMealSprite(i), menu.menuSprites[static_cast<std::size_t>(i)])
            << "pictures go by position, not by dish";
    }
}

// The scene is loaded in the constructor, so shelves, clients and piles are there before a test
// body begins.
class Prices : public customertest::CustomerScene {
  protected:
    Prices() { Load(); }
};

// The two meals get different prices, 10 and 35, so only a real sum gives 45; one price taken
// twice would give 20 or 70.
TEST_F(Prices, CustomerPaysTheSumOfThePricesOfTheMealsItCarries) {
    // One meal the shelf made from its template, one at a baked price.
    IngredientBox& shelf = Shelf(0);
    ASSERT_TRUE(shelf.AddIng());
    ASSERT_TRUE(shelf.AddIng());
    FoodManager* madeByShelf = shelf.heldIng[0]->GetComponent<FoodManager>();
    ASSERT_NE(madeByShelf, nullptr);
    EXPECT_EQ(madeByShelf->type, Food::foodType::Meal);
    EXPECT_EQ(madeByShelf->cost, 10) << "the template's price";
    // Only the second meal is repriced. The first keeps the 10 it got from its template, which was
    // checked just above.
    shelf.heldIng[1]->GetComponent<FoodManager>()->cost = 35;

    Attend(0);
    Ref<Client> c = &Spawn(0);
    // The order count is set by hand only after the client has checked the menu, and the 2 matches
    // the two meals waiting on the shelf.
    ASSERT_TRUE(RunUntil([&] { return c->menuChecked; }, 20));
    c->orderCount[0] = 2;
    // Money above zero is not enough to stop at, as the pile may still be placing the payment;
    // waiting for placing to end makes the next line read the full sum.
    ASSERT_TRUE(RunUntil([&] { return Pile(0).HeldMoney() > 0 && !Pile(0).placing; }, 40));
    EXPECT_EQ(Pile(0).HeldMoney(), 45);
}

}  // namespace
