#include "game/workers/waiter.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/navagent.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/ingredient_box.hpp"

namespace cafe {

using namespace engine;

namespace {
Furnace* OvenOf(const Ref<Transform>& entry) {
    return entry ? entry->GetComponent<Furnace>() : nullptr;
}

IngredientBox* ShelfOf(const Ref<Transform>& entry) {
    return entry ? entry->GetComponent<IngredientBox>() : nullptr;
}

// The oven's finished meals that still exist (one taken away elsewhere is not counted).
int ReadyMeals(const Furnace& oven) {
    return static_cast<int>(std::count_if(oven.meals.begin(), oven.meals.end(),
                                          [](const Ref<GameObject>& meal) { return !!meal; }));
}

// Where the waiter stands to take a meal: the oven's first meal slot, as it is.
Vector3 MealPoint(const Furnace& oven) {
    if (!oven.mealPositions.empty() && oven.mealPositions[0])
        return oven.mealPositions[0]->position();
    return oven.transform().position();
}

// The shelf would take one of the stack's items now: it has room and a slot, and the stack
// holds a meal of its dish.
bool ShelfTakesFrom(const IngredientBox& shelf, const PickUpObjects& stack) {
    if (!shelf.gameObject().activeInHierarchy()) return false;
    if (shelf.GetInredientsCount() >= shelf.maxIngCount) return false;
    if (!shelf.ingHolder || shelf.ingHolder->childCount() == 0) return false;
    return std::any_of(stack.inventory.begin(), stack.inventory.end(),
                       [&](const Ref<GameObject>& item) { return item && shelf.Matches(*item); });
}
}  // namespace

void Waiter::Start() {
    pickUpObjects = GetComponentInChildren<PickUpObjects>(true);
    agent = GetComponent<NavAgent>();
    anim = GetComponentInChildren<Animator>(true);
    if (!pickUpObjects)
        Log::Info("Waiter '{}': no carried stack among its children; it carries nothing",
                  gameObject().name);
    if (mealBoxes.empty())
        Log::Info("Waiter '{}': no meal shelves to fill; what it collects stays carried",
                  gameObject().name);
    if (agent) agent->SetDestination(transform().position());
    StartRoutine(OnPosition());
}

void Waiter::OnEnable() {
    Worker::OnEnable();
    // The first activation starts at Start; a later one finds its routines stopped.
    if (!started()) return;
    if (pickUpObjects && pickUpObjects->count() > 0)
        StartRoutine(PutMeal());
    else
        StartRoutine(TakeMeal());
}

bool Waiter::CarriesMealForAShelf() const {
    if (!pickUpObjects || pickUpObjects->count() == 0) return false;
    return std::any_of(mealBoxes.begin(), mealBoxes.end(), [&](const Ref<Transform>& entry) {
        const IngredientBox* shelf = ShelfOf(entry);
        return shelf && ShelfTakesFrom(*shelf, *pickUpObjects);
    });
}

Routine Waiter::Arrive() {
    co_await WaitUntilStopped(waitTime);
    co_await Wait::Seconds(waitTime);
}

Routine Waiter::OnPosition() {
    if (!mealBoxes.empty() && mealBoxes[0]) WalkTo(*mealBoxes[0]);
    co_await Wait::Seconds(waitTime);
    co_await Arrive();
    StartRoutine(TakeMeal());
}

Routine Waiter::TakeMeal() {
    co_await Wait::Seconds(waitTime);
    activeCount = 0;
    // By index: the list may change while the waiter walks.
    for (std::size_t i = 0; i < furnaces.size(); ++i) {
        const Ref<Transform> entry = furnaces[i];
        const Furnace* oven = OvenOf(entry);
        if (!oven || ReadyMeals(*oven) < kMealsToCollect) continue;
        co_await Wait::Seconds(waitTime);
        oven = OvenOf(entry);
        if (oven && agent) agent->SetDestination(MealPoint(*oven));
        co_await Wait::Seconds(waitTime);
        co_await Arrive();
        // Meals taken by the player meanwhile count too: the oven's last meal always stays.
        Furnace* now = OvenOf(entry);
        if (now && pickUpObjects && ReadyMeals(*now) >= kMealsToCollect)
            now->OutputWorker(*pickUpObjects);
        ++activeCount;
    }
    // No oven ready, but meals still carried from an earlier trip that a shelf now has room
    // for: they go there instead of waiting in the waiter's hands for the next full oven.
    if (activeCount > 0 || CarriesMealForAShelf())
        StartRoutine(PutMeal());
    else
        StartRoutine(TakeMeal());
}

Routine Waiter::PutMeal() {
    co_await Wait::Seconds(waitTime);
    // Every shelf, whether or not the waiter carries something for it.
    for (std::size_t i = 0; i < mealBoxes.size(); ++i) {
        const Ref<Transform> entry = mealBoxes[i];
        if (!entry) continue;
        WalkTo(*entry);
        co_await Wait::Seconds(waitTime);
        co_await Arrive();
        for (;;) {
            IngredientBox* shelf = ShelfOf(entry);
            if (!shelf || !pickUpObjects || !shelf->GiveIngredient(*pickUpObjects)) break;
            co_await Wait::Seconds(waitTime);
        }
    }
    co_await Wait::Seconds(waitTime);
    StartRoutine(TakeMeal());
}

CAFE_REGISTER(Waiter) {
    type.Base<Worker>()
        .Field("furnaces", &Waiter::furnaces)
        .Field("mealBoxes", &Waiter::mealBoxes)
        .Field("activeCount", &Waiter::activeCount)
        .Field("pickUpObjects", &Waiter::pickUpObjects)
        .Field("agent", &Waiter::agent)
        .Field("anim", &Waiter::anim)
        .Field("waitTime", &Waiter::waitTime)
        .Method("CarriesMealForAShelf", &Waiter::CarriesMealForAShelf);
}

}  // namespace cafe
