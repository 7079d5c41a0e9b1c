// A meal shelf holds ten times its authored capacity; a capacity too large for that is held
// at the largest count instead of wrapping round to a negative one that takes nothing.
#include <gtest/gtest.h>

#include <climits>

#include "tests/game/shelf_scene.hpp"

using namespace engine;
using namespace cafe;

namespace {

class MealShelfCapacity : public cafe::shelftest::ShelfScene {};

TEST_F(MealShelfCapacity, ScaledCapacityStaysInRange) {
    struct Case {
        const char* name;
        int authored;
        int capacity;
    };
    const Case cases[] = {
        {"CounterSmall", 3, 30},
        {"CounterHuge", 300000000, INT_MAX},
        {"CounterLargest", INT_MAX, INT_MAX},
    };
    std::vector<IngredientBox*> shelves;
    for (const Case& c : cases)
        shelves.push_back(&MakeShelf("MealShelf", c.name, "Blank_Pasta_2", c.authored));
    engine.Frame();  // start steps
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        IngredientBox& shelf = *shelves[i];
        EXPECT_EQ(shelf.maxIngCount, cases[i].capacity);
        EXPECT_TRUE(shelf.AddIng()) << "an empty shelf takes a meal";
        EXPECT_FALSE(shelf.IsFull());
    }
}

}  // namespace
