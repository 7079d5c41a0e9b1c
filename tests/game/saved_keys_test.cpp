// The saved keys as the cafe spells them, and who owns each.
#include "game/services/saved_keys.hpp"

#include <gtest/gtest.h>

using namespace cafe;

// Pins the text of the saved keys and the owner each one is traced back to, working on plain
// strings with no scene or store. The first test compares what the SavedKeys builders return with
// literal spellings. The second passes literal keys to SavedKeys::Owner and compares the names it
// returns. Because the expected strings are written out here, changing a builder's spelling fails
// a test, and that spelling is what finds a value in an existing save.
TEST(SavedKeys, BuiltKeysKeepTheirExactSpelling) {
    struct Case {
        std::string built, expected;
    };
    // The max-count key has two spellings chosen by the last argument: false gives
    // "IngBoxCMaxount", true gives "IngBoxMaxCount". Spaces in a quest text turn into underscores
    // one for one, so two spaces give two underscores.
    const Case cases[] = {
        {SavedKeys::Building(12), "12"},
        {SavedKeys::Building(-3), "-3"},
        {SavedKeys::BuildingCost(12), "12_cost"},
        {SavedKeys::ShelfCount("Shelf", ToString(Food::ingredientsName::Tomato)),
         "ShelfTomatoIngBoxCount"},
        {SavedKeys::ShelfMaxCount("Shelf", "Tomato", false), "ShelfTomatoIngBoxCMaxount"},
        {SavedKeys::ShelfMaxCount("MealShelf", ToString(Food::blankOrMealName::Pizza_Margaritta),
                                  true),
         "MealShelfPizza_MargarittaIngBoxMaxCount"},
        {SavedKeys::BlankTableCount("PizzaBlank"), "PizzaBlank_onBlankTableCount"},
        {SavedKeys::FurnaceMeals("PizzaBlank"), "PizzaBlank_mealsOnFurnaceCount"},
        {SavedKeys::CashCount("17"), "17CashCount"},
        {SavedKeys::WorkerLevel("Cook1"), "worker_Cook1_level"},
        {SavedKeys::Pointed("Oven", 200), "Oven200_Pointed"},
        {SavedKeys::SkinAds(2), "skin_2_ad"},
        {SavedKeys::TutorProgressGuard("mainTutor", 3, ""), "mainTutor3"},
        {SavedKeys::QuestCurrent("ManageClients"), "ManageClients_current"},
        {SavedKeys::QuestTarget("ManageClients"), "ManageClients_target"},
        {SavedKeys::QuestCompleted("SlicePizza"), "SlicePizza_completed"},
        {SavedKeys::QuestProgressGuard("Serve many  customers", 10), "Serve_many__customers10"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(SavedKeys, EveryKeyNamesItsOwner) {
    struct Case {
        std::string key, owner;
    };
    // "mainTutor3" has an owner while "mainTutor" has none, so the number matters; an unknown key
    // yields an empty string, and a key used by two classes names both in one string.
    const Case cases[] = {
        {"Coins", "Wallet"},
        {"12", "Building"},
        {"12_cost", "Building"},
        {"ShelfTomatoIngBoxCount", "IngredientBox"},
        {"ShelfTomatoIngBoxCMaxount", "IngredientBox"},
        {"17CashCount", "CashHolder"},
        {"worker_Cook1_level", "WorkerManager"},
        {"TutorStage", "Tutorial"},
        {"TutorTransform", "Tutorial"},
        {"mainTutor3", "AnalyticsManager (one-time guard)"},
        {"mainTutor", ""},
        {"ManageClients_current", "Quest"},
        {"BringIngredients_completed", "Quest"},
        {"Oven200_Pointed", "TutorPointOn"},
        {"reg_day_unread", "AnalyticsManager"},
        {"shelves_bonus_get_once", "BonusTrigger"},
        {"sounds", "SoundManager, Settings"},
        {"something else", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SavedKeys::Owner(c.key), c.owner) << c.key;
}
