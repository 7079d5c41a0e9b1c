/*
 * Moves ingredients from the sources to the kitchen shelves in two routines that keep starting
 * each other. TakeIngredient counts the active sources into activeCount and fills the carried
 * stack; PutIngredient uses that count as its limit and unloads what the shelves accept. Whatever
 * stays in the stack carries over to the next trip and keeps more of its kind from being fetched.
 * Both routines begin with a wait, so even a trip with nothing to do yields.
 */
#include "game/workers/storekeeper.hpp"

#include <algorithm>

#include "engine/core/gameobject.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/navagent.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/stations/ingredient_box.hpp"
#include "game/stations/warehouse.hpp"

namespace cafe {

using namespace engine;

namespace {
// The capacity at which the storekeeper takes two of each kind instead of one.
constexpr int kDoubleTakeCapacity = 8;

IngredientBox* ShelfOf(const Ref<Transform>& entry) {
    return entry ? entry->GetComponent<IngredientBox>() : nullptr;
}

bool IsActive(const Ref<Transform>& entry) {
    return entry && entry->gameObject().activeInHierarchy();
}

// A kitchen shelf is served once its shelf unit is bought: the unit's object is active and the
// shelf it shows on purchase is too.
bool IsBought(const Transform& shelf) {
    if (!shelf.gameObject().activeInHierarchy()) return false;
    const Warehouse* unit = shelf.GetComponentInParent<Warehouse>(true);
    return !unit || unit->gameObject().activeInHierarchy();
}
}  // namespace

void Storekeeper::Start() {
    pickUpObjects = GetComponentInChildren<PickUpObjects>(true);
    agent = GetComponent<NavAgent>();
    if (agent) agent->SetDestination(transform().position());
    StartRoutine(TakeIngredient());
}

void Storekeeper::OnEnable() {
    Worker::OnEnable();
    // The first activation starts at Start; a later one finds its routines stopped.
    if (started()) StartRoutine(TakeIngredient());
}

bool Storekeeper::CarriesKindOf(const IngredientBox& shelf) const {
    if (!pickUpObjects) return false;
    const Food::ingredientsName kind = shelf.GetIngredientName();
    const auto& inv = pickUpObjects->inventory;
    // Only whether a match exists matters, so two items of a kind count like one; entries that are
    // gone or have no FoodManager are passed over.
    return std::any_of(inv.rbegin(), inv.rend(), [&](const Ref<GameObject>& item) {
        const FoodManager* food = item ? item->GetComponent<FoodManager>() : nullptr;
        return food && food->ingName == kind;
    });
}

Routine Storekeeper::TakeIngredient() {
    co_await Wait::Seconds(waitTime);
    activeCount = 0;
    for (const auto& source : ingBoxes) {
        if (!IsActive(source)) continue;
        co_await Wait::Seconds(waitTime);
        ++activeCount;
    }
    if (activeCount == 0) {
        StartRoutine(TakeIngredient());
        co_return;
    }
    for (std::size_t i = 0; i < ingBoxes.size(); ++i) {
        const Ref<Transform> source = ingBoxes[i];
        IngredientBox* box = IsActive(source) ? ShelfOf(source) : nullptr;
        if (!box || CarriesKindOf(*box)) {
            co_await Wait::Seconds(waitTime);
            continue;
        }
        WalkTo(*source);
        co_await Wait::Seconds(2 * waitTime);
        co_await WaitUntilStopped(waitTime);
        // The source may have been locked or removed during the walk, so it is looked up again
        // before anything is taken.
        box = IsActive(source) ? ShelfOf(source) : nullptr;
        if (!box || !pickUpObjects) continue;
        box->TakeIngredientInf(*pickUpObjects);
        // The carried kinds were checked before the walk, so the first take does not block this
        // one. At a capacity of 8, four sources with kinds not yet carried mean 8 takes; at 6 they
        // mean 4.
        if (pickUpObjects->maxCountObjects == kDoubleTakeCapacity)
            box->TakeIngredientInf(*pickUpObjects);
    }
    StartRoutine(PutIngredient());
}

Routine Storekeeper::PutIngredient() {
    co_await Wait::Seconds(waitTime);
    // Only as many kitchen shelves as there were active sources, and never past the list.
    const int visits = std::min(activeCount, static_cast<int>(warehouses.size()));
    // The limit counts list positions, not shelves served: with 3 active sources and 5 shelves,
    // only positions 0 to 2 are looked at, and one not yet bought uses up its turn.
    for (int i = 0; i < visits; ++i) {
        const Ref<Transform> entry = warehouses[static_cast<std::size_t>(i)];
        if (!entry || !IsBought(*entry)) {
            co_await Wait::Seconds(waitTime);
            continue;
        }
        IngredientBox* shelf = ShelfOf(entry);
        if (!shelf || !CarriesKindOf(*shelf)) continue;
        WalkTo(*entry);
        co_await Wait::Seconds(2 * waitTime);
        co_await WaitUntilStopped(waitTime);
        // Gives items one step apart until GiveIngredient reports false. The shelf is looked up
        // afresh each time, since it may go away during the wait.
        for (;;) {
            shelf = entry ? ShelfOf(entry) : nullptr;
            if (!shelf || !pickUpObjects || !shelf->GiveIngredient(*pickUpObjects)) break;
            co_await Wait::Seconds(waitTime);
        }
    }
    co_await Wait::Seconds(waitTime);
    StartRoutine(TakeIngredient());
}

CAFE_REGISTER(Storekeeper) {
    type.Base<Worker>()
        .Field("ingBoxes", &Storekeeper::ingBoxes)
        .Field("warehouses", &Storekeeper::warehouses)
        .Field("activeCount", &Storekeeper::activeCount)
        .Field("pickUpObjects", &Storekeeper::pickUpObjects)
        .Field("agent", &Storekeeper::agent)
        .Field("waitTime", &Storekeeper::waitTime);
}

}  // namespace cafe
