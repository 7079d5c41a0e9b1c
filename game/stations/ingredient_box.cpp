/*
 * Runs a shelf that holds items of one kind, told by its template. A finite shelf takes matching
 * items from the player in its zone and hands them out again through TakeIngredient; an infinite
 * one makes a fresh copy for the player and then waits out a pause. The pile is heldIng, newest
 * last, and each change to it goes through SaveParams, which stores the count and refreshes the
 * panel. Start builds the saved keys, the capacity, the slot holder and the indicator first,
 * because rebuilding the saved pile needs them all.
 */
#include "game/stations/ingredient_box.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/store/prefs.hpp"
#include "game/core/cues.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/ingredient_count_indicator.hpp"

namespace cafe {

using namespace engine;

// Shared by all shelves; GiveIngredient raises it only when the item came from the player's stack.
engine::Notification IngredientBox::ingredientPutAction;

namespace {
// Layer that marks the player, both for the collider in the zone and for the parent of a stack.
constexpr int kPlayerLayer = 3;
// Applied once, in Start, to shelves with isFood set.
constexpr int kMealShelfCapacityFactor = 10;
// Below this speed the player counts as standing still.
constexpr float kStoppedSpeed = 1.0f;
// Seconds a copy remains in the scene after the stack refused it.
constexpr float kRefusedCopyLifetime = 2.0f;
const Vector3 kAboveShelf{0, 1, 0};

// The price the cafe sets for `dish`: the `mealCost` of an oven that bakes it, a bought one
// first (its building key tells, whichever of the two starts first). None when no oven bakes
// it (bottled water); the item's own cost then stands.
// The scene's ovens while a shelf rebuilds its saved pile: one search of the scene for the
// whole pile rather than one for every meal in it (a whole cafe's shelves at start).
const std::vector<Furnace*>* ovensWhileLoading = nullptr;

// For two ovens of the dish, the first not bought at 5 and the second bought at 8, the loop notes
// 5 and then returns 8; were neither bought, 5 would stand.
std::optional<int> DishPrice(const Scene* scene, Food::blankOrMealName dish) {
    if (!scene) return std::nullopt;
    std::optional<int> price;
    std::vector<Furnace*> found;
    if (!ovensWhileLoading) found = scene->FindObjectsOfType<Furnace>(true);
    for (const Furnace* oven : ovensWhileLoading ? *ovensWhileLoading : found) {
        if (oven->inputFoodName != dish) continue;
        const bool bought =
            oven->buildingLevel >= 1 || Prefs::GetInt(SavedKeys::Building(oven->buildingId)) == 1;
        // A bought oven ends the search, so among several bought ones the first in the list sets
        // the price.
        if (bought) return oven->mealCost;
        if (!price) price = oven->mealCost;
    }
    return price;
}

// A stack passed directly is tried first, so that very stack is used and not whichever one the
// child search would find. Null fails every cast and gives null.
PickUpObjects* StackOf(Object* o) {
    if (auto* stack = dynamic_cast<PickUpObjects*>(o)) return stack;
    if (auto* c = dynamic_cast<Component*>(o)) return c->GetComponentInChildren<PickUpObjects>();
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponentInChildren<PickUpObjects>();
    return nullptr;
}
}  // namespace

// ---- identity -------------------------------------------------------------------------

const FoodManager* IngredientBox::ItemIdentity() const {
    // Read from the template at each call, so a changed template changes what the shelf accepts.
    // Null when there is no template or it has no FoodManager.
    return ingredient ? ingredient->GetComponent<FoodManager>() : nullptr;
}

// The defaults of these three getters let Start build keys without an identity. They do not make
// items match, because Matches tests the identity itself.
Food::foodType IngredientBox::GetFoodType() const {
    const FoodManager* f = ItemIdentity();
    return f ? f->type : Food::foodType::Ingredient;
}

Food::blankOrMealName IngredientBox::GetFoodName() const {
    const FoodManager* f = ItemIdentity();
    return f ? f->foodName : Food::blankOrMealName::Pizza_Margaritta;
}

Food::ingredientsName IngredientBox::GetIngredientName() const {
    const FoodManager* f = ItemIdentity();
    return f ? f->ingName : Food::ingredientsName::Dough;
}

// The type must fit as well as the name: a meal shelf refuses a blank of its own dish.
bool IngredientBox::Matches(const GameObject& item) const {
    const FoodManager* shelf = ItemIdentity();
    const FoodManager* f = item.GetComponent<FoodManager>();
    if (!shelf || !f) return false;
    if (isFood) return f->foodName == shelf->foodName && f->type == Food::foodType::Meal;
    return f->ingName == shelf->ingName && f->type == Food::foodType::Ingredient;
}

// ---- start ----------------------------------------------------------------------------

void IngredientBox::Start() {
    if (!ItemIdentity())
        Log::Info(
            "IngredientBox '{}': its ingredient template has no FoodManager; it takes and "
            "gives nothing",
            gameObject().name);
    // The keys are made from the object's name and the item, so renaming the shelf or changing its
    // template can leave the old count unread.
    const std::string item = isFood ? ToString(GetFoodName()) : ToString(GetIngredientName());
    boxKey = SavedKeys::ShelfCount(gameObject().name, item);
    boxMaxKey = SavedKeys::ShelfMaxCount(gameObject().name, item, isFood);
    // Must come before LoadCount, which stops at the capacity: with 14 set, a meal shelf can
    // restore up to 140. The clamped product guards against int overflow.
    if (isFood) maxIngCount = ClampedProduct(maxIngCount, kMealShelfCapacityFactor);
    // The children of this holder are the slots. Without it SlotForCount gives null, and neither
    // AddCopyOf nor GiveIngredient can fill the shelf.
    ingHolder = transform().child(1);
    if (!ingHolder) Log::Info("IngredientBox '{}': no slot holder (child 1)", gameObject().name);
    // Fetched before LoadCount, since each restored item updates the panel through SaveParams.
    indicator = IngredientCountIndicator::Instance;
    if (uiPanId >= 0) {
        if (indicator)
            indicator->Activate(uiPanId, CountText(), GetInredientsCount());
        else
            Log::Info("IngredientBox '{}': panel {} but no count indicator in the scene",
                      gameObject().name, uiPanId);
    }
    // Infinite shelves keep no saved count.
    if (!infinite) LoadCount();
}

void IngredientBox::LoadCount() {
    // First run: the present count and capacity are written and no items are created.
    if (!Prefs::HasKey(boxKey)) {
        Prefs::SetInt(boxKey, GetInredientsCount());
        Prefs::SetInt(boxMaxKey, maxIngCount);
        return;
    }
    // A saved count beyond the capacity (or a nonsense one) stops at the first refusal.
    const int saved = Prefs::GetInt(boxKey);
    // The ovens are looked up once here for DishPrice; an ingredient shelf or an empty pile needs
    // no search.
    const Scene* scene = gameObject().scene();
    std::vector<Furnace*> ovens;
    if (isFood && scene && saved > 0) ovens = scene->FindObjectsOfType<Furnace>(true);
    // Given back however the loop ends, so that no later price looks at this list.
    struct OvensWhileLoading {
        // Holds the list that was in use before, and the destructor puts it back. Without that,
        // the global would point at the local vector after this method returns.
        const std::vector<Furnace*>* before;
        ~OvensWhileLoading() { ovensWhileLoading = before; }
    } kept{std::exchange(ovensWhileLoading, ovens.empty() ? nullptr : &ovens)};
    // AddIng rewrites the saved count at each step, so the bound was read beforehand. With 20
    // saved and room for 14, the loop ends with 14 items and 14 saved. A negative count creates
    // nothing.
    for (int i = 0; i < saved; ++i)
        if (!AddIng()) break;
}

void IngredientBox::OnEnable() {
    // A time-out cut short by switching the shelf off would otherwise leave it never ready.
    ready = true;
}

std::string IngredientBox::CountText() const {
    return std::to_string(GetInredientsCount()) + "/" + std::to_string(maxIngCount);
}

// ---- the zone -------------------------------------------------------------------------

void IngredientBox::OnTriggerStay(Collider& other) {
    // Other layers are ignored; workers are served through direct calls and not by this zone.
    if (!ready || other.gameObject().layer() != kPlayerLayer) return;
    PickUpObjects* stack = other.gameObject().GetComponentInChildren<PickUpObjects>();
    // A finite shelf takes one item per call and returns before the time-out, so ready stays as it
    // is.
    if (!infinite) {
        if (stack) GiveIngredient(*stack);
        return;
    }
    bool serve = true;
    if (checkIsPlayerStopped) {
        // The agent is searched for upwards from the collider. A player without one is served as
        // if standing still.
        const NavAgent* agent = other.gameObject().GetComponentInParent<NavAgent>();
        serve = !agent || Magnitude(agent->velocity()) < kStoppedSpeed;
    }
    if (serve && stack) TakeIngredientInf(*stack);
    // The time-out runs even when the player was too fast to be served.
    StartRoutine(TimeOutRoutine());
}

// If the routine is stopped during the wait, its last line is not reached; OnEnable is what makes
// the shelf ready again.
Routine IngredientBox::TimeOutRoutine() {
    ready = false;
    co_await Wait::Seconds(timeOut);
    ready = true;
}

// ---- giving out -----------------------------------------------------------------------

void IngredientBox::TakeIngredientInf(PickUpObjects& pickUpObjects) {
    // Room is checked before copying, so a full stack does not cost an instance. The second test
    // is for the stack's separate room for boxes.
    if (pickUpObjects.GetEmptySpace() <= 0 || pickUpObjects.GetEmptySpaceForBoxes() == 0) return;
    if (!ingredient) return;
    // The copy starts one unit above the shelf and does not enter heldIng, so the count is
    // unchanged.
    GameObject& copy = Instantiate(*ingredient, transform().position() + kAboveShelf,
                                   engine::Identity(), &transform());
    if (!pickUpObjects.PickUpNoCopy(copy, jumpPower)) Destroy(copy, kRefusedCopyLifetime);
}

bool IngredientBox::TakeIngredient(PickUpObjects& pickUpObjects) {
    if (pickUpObjects.GetEmptySpace() <= 0 || heldIng.empty()) return false;
    // Only looked at here; the entry leaves the list once the stack has accepted the item.
    GameObject* item = GetIngredientToCook();
    if (!item) {
        // Something destroyed the newest item under the shelf: it no longer counts.
        RemoveIng();
        return false;
    }
    // Only an item the stack really took leaves the count; a refused one stays on the shelf.
    if (!pickUpObjects.PickUpNoCopy(*item, jumpPower)) return false;
    RemoveIng();
    return true;
}

// Hands the newest item to a place rather than a stack: it has no room to check and does not
// change the item's parent itself.
bool IngredientBox::TakeIngredient(Transform& target) {
    if (heldIng.empty()) return false;
    GameObject* item = GetIngredientToCook();
    // As above: a destroyed newest item is forgotten, and nothing was handed out.
    if (!item) {
        RemoveIng();
        return false;
    }
    // Without the tween service the item is put at the target at once, so the hand-over works
    // either way.
    if (Tweens::Instance)
        Tweens::Instance->PickGlobal(target.position(), *item);
    else
        item->transform().set_position(target.position());
    RemoveIng();
    return true;
}

// Null has two meanings, an empty shelf or a newest item that was destroyed. Both TakeIngredient
// overloads rule out the empty case first, so for them null means destroyed.
GameObject* IngredientBox::GetIngredientToCook() const {
    return heldIng.empty() ? nullptr : heldIng.back().get();
}

// ---- filling --------------------------------------------------------------------------

Transform* IngredientBox::SlotForCount() const {
    Transform* slots = ingHolder.get();
    if (!slots || slots->childCount() == 0) return nullptr;
    const int count = GetInredientsCount();
    // With 8 slots, the sixth item (count 5) goes to child 5. From count 8 on, items go to slot 0,
    // which matters where the capacity exceeds the number of slots.
    return slots->child(count < slots->childCount() ? count : 0);
}

// Copies the shelf's own template; LoadCount repeats this until it is refused.
bool IngredientBox::AddIng() { return AddCopyOf(ingredient); }

bool IngredientBox::AddCopyOf(const Ref<GameObject>& original) {
    // The capacity itself may be reached: at 13 of 14 an item is added, at 14 of 14 it is refused.
    if (GetInredientsCount() + 1 > maxIngCount) return false;
    Transform* slot = SlotForCount();
    if (!original || !slot) {
        Log::Info("IngredientBox '{}': no {} to create an item from", gameObject().name,
                  original ? "slot" : "template");
        return false;
    }
    GameObject& copy = Instantiate(*original);
    Transform& t = copy.transform();
    // The parent is set first because the position, rotation and scale that follow are relative to
    // it.
    t.SetParent(slot, false);
    t.set_localPosition(vec::zero);
    t.set_localRotation(slot->localRotation());
    t.set_localScale(vec::one);
    // A template with fewer than two children is left as it is, and its price is not looked up
    // either.
    if (isFood && t.childCount() > 1) {
        TurnIntoMeal(copy);
        // A meal rebuilt here costs what the same meal baked does, so a restart never changes
        // what customers pay.
        FoodManager* food = copy.GetComponent<FoodManager>();
        // When no oven bakes the dish there is no price, and the cost that came with the copy
        // remains.
        if (food)
            if (std::optional<int> price = DishPrice(gameObject().scene(), food->foodName))
                food->cost = *price;
    }
    heldIng.emplace_back(&copy);
    SaveParams();
    return true;
}

// Only enters the item in the pile: the caller has to place it on a slot and make sure that it
// matches.
bool IngredientBox::AddIng(GameObject& newIng) {
    if (GetInredientsCount() + 1 > maxIngCount) return false;
    heldIng.emplace_back(&newIng);
    SaveParams();
    return true;
}

// Drops the entry, not the object, which by then is with its new holder or already destroyed.
// False means the pile was empty.
bool IngredientBox::RemoveIng() {
    if (heldIng.empty()) return false;
    heldIng.pop_back();
    SaveParams();
    return true;
}

void IngredientBox::SaveParams() {
    // Until Start has built the key nothing is saved, so an early change cannot write under an
    // empty name.
    if (!infinite && !boxKey.empty()) Prefs::SetInt(boxKey, GetInredientsCount());
    if (uiPanId >= 0 && indicator) indicator->SetParams(uiPanId, CountText(), GetInredientsCount());
}

int IngredientBox::FindMatching(const PickUpObjects& pickUpObjects) const {
    // Searched from the end, so the item added last is given first; entries whose object is gone
    // are skipped. The result is an index into the inventory.
    for (int i = pickUpObjects.count() - 1; i >= 0; --i) {
        const GameObject* item = pickUpObjects.inventory[static_cast<std::size_t>(i)].get();
        if (item && Matches(*item)) return i;
    }
    return -1;
}

// The layer is read from the stack's direct parent; a stack without a parent does not count as the
// player's.
bool IngredientBox::IsPlayersStack(const PickUpObjects& pickUpObjects) {
    const Transform* parent = pickUpObjects.transform().parent();
    return parent && parent->gameObject().layer() == kPlayerLayer;
}

bool IngredientBox::GiveIngredient(PickUpObjects& pickUpObjects) {
    // At or above: a capacity lowered under the count takes nothing more either.
    if (GetInredientsCount() >= maxIngCount) return false;
    // Capacity, match and slot are all checked before anything moves, so a refusal leaves both the
    // stack and the shelf unchanged.
    const int index = FindMatching(pickUpObjects);
    if (index < 0) return false;
    Transform* slot = SlotForCount();
    if (!slot) return false;
    // The reference is taken before the item leaves the inventory, as the index no longer stands
    // for it afterwards.
    GameObject& item = *pickUpObjects.inventory[static_cast<std::size_t>(index)];
    // Keeps the world position, so the hop starts where the item was on the stack and ends at the
    // slot's origin.
    item.transform().SetParent(slot, true);
    pickUpObjects.RemoveObjectFromList(index);
    if (Tweens::Instance)
        Tweens::Instance->PickFullPosition(vec::zero, item);
    else
        item.transform().set_localPosition(vec::zero);
    item.transform().set_localRotation(slot->localRotation());
    // The result can be ignored because room was checked above. The slot was chosen from the count
    // before this call, so with 3 held the item lies on child 3.
    AddIng(item);
    if (isFood) Cues::Raise(Cue::MealOnShelf);
    // Items brought by workers go on the shelf without this notification.
    if (IsPlayersStack(pickUpObjects)) ingredientPutAction.Raise();
    return true;
}

// ---- by name --------------------------------------------------------------------------

bool IngredientBox::GiveIngredient(Object* stack) {
    // False also when no stack can be found from the object passed.
    PickUpObjects* s = StackOf(stack);
    return s && GiveIngredient(*s);
}

// A stack or a transform is used directly. For a game object, a stack among its children comes
// first, and only without one does the item go to the object's position.
bool IngredientBox::TakeIngredient(Object* target) {
    if (auto* stack = dynamic_cast<PickUpObjects*>(target)) return TakeIngredient(*stack);
    if (auto* t = dynamic_cast<Transform*>(target)) return TakeIngredient(*t);
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        if (auto* stack = go->GetComponentInChildren<PickUpObjects>())
            return TakeIngredient(*stack);
        return TakeIngredient(go->transform());
    }
    return false;
}

// Does nothing when the object leads to no stack.
void IngredientBox::TakeIngredientInf(Object* stack) {
    if (PickUpObjects* s = StackOf(stack)) TakeIngredientInf(*s);
}

// The casts pick one overload for each name: the versions that take an Object, and the AddIng
// without arguments. The typed overloads are for C++ callers.
CAFE_REGISTER(IngredientBox) {
    type.Base<Behaviour>()
        .Field("heldIng", &IngredientBox::heldIng)
        .Field("infinite", &IngredientBox::infinite)
        .Field("ready", &IngredientBox::ready)
        .Field("ingredient", &IngredientBox::ingredient)
        .Field("ingHolder", &IngredientBox::ingHolder)
        .Field("maxIngCount", &IngredientBox::maxIngCount)
        .Field("timeOut", &IngredientBox::timeOut)
        .Field("jumpPower", &IngredientBox::jumpPower)
        .Field("boxKey", &IngredientBox::boxKey)
        .Field("boxMaxKey", &IngredientBox::boxMaxKey)
        .Field("isFood", &IngredientBox::isFood)
        .Field("uiPanId", &IngredientBox::uiPanId)
        .Field("checkIsPlayerStopped", &IngredientBox::checkIsPlayerStopped)
        .Field("indicator", &IngredientBox::indicator)
        .Property<int>("count", [](IngredientBox& b) { return b.GetInredientsCount(); })
        .Method("AddIng", static_cast<bool (IngredientBox::*)()>(&IngredientBox::AddIng))
        .Method("GiveIngredient",
                static_cast<bool (IngredientBox::*)(Object*)>(&IngredientBox::GiveIngredient))
        .Method("TakeIngredient",
                static_cast<bool (IngredientBox::*)(Object*)>(&IngredientBox::TakeIngredient))
        .Method("TakeIngredientInf",
                static_cast<void (IngredientBox::*)(Object*)>(&IngredientBox::TakeIngredientInf))
        .Method("RemoveIng", &IngredientBox::RemoveIng)
        .Method("SaveParams", &IngredientBox::SaveParams)
        .Method("SetIngredientBoxCapacity", &IngredientBox::SetIngredientBoxCapacity)
        .Method("GetInredientsCount", &IngredientBox::GetInredientsCount)
        .Method("IsFull", &IngredientBox::IsFull);
}

}  // namespace cafe
