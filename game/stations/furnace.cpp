/*
 * Runs an oven around two piles, raw blanks waiting to be baked and finished meals, and keeps
 * their sizes saved. Zone steps start routines that move items between a carrier's stack and the
 * piles or bake an item inside the stack, while the worker operations move items without the zone
 * checks. Hand-outs share one pattern: drop lost entries, take the newest item, offer it to the
 * stack, put it back if refused, and save only on success. The sliceGame flag spans several
 * routines and blocks the output zone while a slicing game is offered or played.
 */
#include "game/stations/furnace.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/store/prefs.hpp"
#include "game/core/cues.hpp"
#include "game/core/food.hpp"
#include "game/core/menu.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"
#include "game/economy/player_star.hpp"
#include "game/minigames/mini_game.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

namespace {
// A saved count beyond this is not a pile a player can have made: restoring it would flood
// the scene, so the pile is rebuilt up to here.
constexpr int kMostRestored = 200;
constexpr int kSpawnHeightOffset = 2;

// Covers both an index outside the list and a slot that is listed but empty, so callers can
// dereference the slot afterwards.
bool ValidSlot(const std::vector<Ref<Transform>>& slots, int index) {
    return index >= 0 && index < static_cast<int>(slots.size()) &&
           slots[static_cast<std::size_t>(index)];
}

// Compares object identity. Callers use it after PickUpNoCopy to learn whether the stack really
// took the item.
bool Holds(const PickUpObjects& stack, const GameObject& item) {
    const auto& inv = stack.inventory;
    return std::find_if(inv.begin(), inv.end(),
                        [&](const Ref<GameObject>& r) { return r == &item; }) != inv.end();
}

int SavedCount(const std::string& key, const char* pile, const std::string& ovenName) {
    const int saved = Prefs::GetInt(key);
    if (saved < 0 || saved > kMostRestored) {
        Log::Info("Furnace '{}': saved {} count {} under '{}' is out of range; kept to 0..{}",
                  ovenName, pile, saved, key, kMostRestored);
    }
    // A saved 250 restores 200 items and a saved -3 restores none.
    return std::clamp(saved, 0, kMostRestored);
}
}  // namespace

// ---- start and purchase -------------------------------------------------------------------

void Furnace::Start() {
    if (outputTemplate) {
        // The keys depend only on the template's name, so ovens whose templates share a name also
        // share their saved counts.
        blanksKey = SavedKeys::FurnaceBlanks(outputTemplate->name);
        mealsKey = SavedKeys::FurnaceMeals(outputTemplate->name);
    } else {
        Log::Info("Furnace '{}': no outputTemplate; its piles are neither saved nor restored",
                  gameObject().name);
    }
    // Replays the upgrade of a bought oven, which starts the main object's pop-up, before Load
    // puts the piles back.
    InitializeBuilding();
    // The last valid slot index, not the number of slots; -1 when there are none.
    blankPosCount = static_cast<int>(blankPositions.size()) - 1;
    Load();
}

void Furnace::UpgradeBuilding() {
    // The id key is written as 1 only after the base upgrade: 0 here means a real purchase,
    // not the first upgrade that every start-up of a bought oven runs again.
    if (Prefs::GetInt(SavedKeys::Building(buildingId)) == 0) {
        if (PlayerStar::Instance)
            PlayerStar::Instance->IncrementLevel();
        else
            Log::Info("Furnace '{}': no PlayerStar to raise", gameObject().name);
    }
    WorkSpace::UpgradeBuilding();
    // The replay at start-up also arrives at level 1, so a bought oven puts its food on the menu
    // again in each session.
    if (buildingLevel != 1) return;
    if (Menu::Instance)
        Menu::Instance->AddToMenu(outputFoodName);
    else
        Log::Info("Furnace '{}': no Menu to put {} on", gameObject().name,
                  ToString(outputFoodName));
    for (auto& panel : workerPan)
        if (panel) panel->SetActive(true);
}

void Furnace::OnDisable() { sliceGame = false; }

// ---- the piles ----------------------------------------------------------------------------

GameObject* Furnace::SpawnOn(const std::vector<Ref<Transform>>& slots,
                             std::vector<Ref<GameObject>>& pile) {
    // Without a template or a first slot nothing is created and the pile stays as it was; the
    // caller gets null.
    if (!outputTemplate) return nullptr;
    if (!ValidSlot(slots, 0)) {
        Log::Info("Furnace '{}': no slot 0 to rebuild its pile on", gameObject().name);
        return nullptr;
    }
    // A restored pile is stacked on slot 0 alone, since only the count was saved and not where
    // each item lay.
    Transform& slot = *slots[0];
    GameObject& copy = Instantiate(*outputTemplate, slot.position(), Identity(), &transform());
    copy.transform().SetParent(&slot, true);
    // The copy was made at the slot: while the main object pops up from a flat scale at
    // start-up, keeping the world pose under it would give a pose of infinities.
    copy.transform().set_localPosition({0, 0, 0});
    pile.emplace_back(&copy);
    // The copy is already in the pile and counts itself. With items 0.2 high, the first gets 0.2 *
    // (1 + 2) = 0.6 and the second 0.8.
    const float height =
        PickUpObjects::HeightOf(copy) * static_cast<float>(pile.size() + kSpawnHeightOffset);
    if (Tweens::Instance) Tweens::Instance->Pick(height, copy);
    copy.transform().set_localRotation(Identity());
    const float x = copy.transform().localScale().x;
    // Using X for all three axes makes the scale uniform again, whatever reparenting under a
    // scaled slot did to Y and Z.
    copy.transform().set_localScale({x, x, x});
    return &copy;
}

void Furnace::SpawnBlank() {
    // The rebuilt pile stands on slot 0, and the next blank brought in starts from there as well.
    blankPosCurrent = 0;
    SpawnOn(blankPositions, blanks);
}

void Furnace::SpawnMeal() {
    mealPosCurrent = 0;
    // The template is the raw blank: a restored meal needs its meal look, stage and price.
    if (GameObject* meal = SpawnOn(mealPositions, meals)) {
        TurnIntoMeal(*meal);
        if (auto* food = meal->GetComponent<FoodManager>()) food->cost = mealCost;
    }
}

void Furnace::Load() {
    if (blanksKey.empty()) return;
    // Both counts are written together, so the blanks key alone tells whether this oven has been
    // saved before.
    if (!Prefs::HasKey(blanksKey)) {
        Prefs::SetInt(blanksKey, GetBlanksCount());
        Prefs::SetInt(mealsKey, GetBlanksCount());
        return;
    }
    const int blankCount = SavedCount(blanksKey, "blank", gameObject().name);
    const int mealCount = SavedCount(mealsKey, "meal", gameObject().name);
    // Spawning does not save, so a count that was cut to the limit stays in the store until the
    // next Save.
    for (int i = 0; i < blankCount; ++i) SpawnBlank();
    for (int i = 0; i < mealCount; ++i) SpawnMeal();
}

// Only the two counts are kept; single items, their order and their slots are not.
void Furnace::Save() {
    if (blanksKey.empty()) return;
    Prefs::SetInt(blanksKey, GetBlanksCount());
    Prefs::SetInt(mealsKey, GetMealsCount());
}

// A reference to a destroyed object reads as null, and taking it from the end of a pile would
// dereference nothing. Routines that touch the piles call this first. The order of the remaining
// items is kept, so the last one is still the newest, and the store is written only if something
// was dropped.
void Furnace::ForgetLost() {
    const auto lost = [](const Ref<GameObject>& r) { return !r; };
    const std::size_t before = blanks.size() + meals.size();
    blanks.erase(std::remove_if(blanks.begin(), blanks.end(), lost), blanks.end());
    meals.erase(std::remove_if(meals.begin(), meals.end(), lost), meals.end());
    if (blanks.size() + meals.size() != before) Save();
}

// ---- zone steps ---------------------------------------------------------------------------

void Furnace::In(PickUpObjects& pickUpObjects) {
    WorkSpace::In(pickUpObjects);
    // The routine holds the stack by reference and not as a plain address, so it can notice a
    // stack that disappears during a wait.
    StartRoutine(InputRoutine(&pickUpObjects));
}

void Furnace::Out(PickUpObjects& pickUpObjects) {
    WorkSpace::Out(pickUpObjects);
    StartRoutine(OutputRoutine(&pickUpObjects));
}

void Furnace::Process(PickUpObjects& pickUpObjects) {
    WorkSpace::Process(pickUpObjects);
    StartRoutine(ProcessRoutine(&pickUpObjects));
}

Routine Furnace::InputRoutine(Ref<PickUpObjects> pickUpObjects) {
    for (;;) {
        // Tested again after every wait, so leaving the input action, losing the stack or emptying
        // it ends the transfer.
        if (!IsAction(actions::input) || !pickUpObjects || pickUpObjects->count() == 0) co_return;
        GameObject* item = nullptr;
        const auto& inv = pickUpObjects->inventory;
        // Searches from the top of the stack down, skipping empty entries and anything that is not
        // this oven's input food at the input stage. Other items may lie above the match.
        for (auto it = inv.rbegin(); it != inv.rend() && !item; ++it) {
            const FoodManager* f = *it ? (*it)->GetComponent<FoodManager>() : nullptr;
            if (f && f->foodName == inputFoodName && f->type == inputObj) item = it->get();
        }
        if (!item) co_return;
        if (!ValidSlot(blankPositions, blankPosCurrent)) {
            Log::Info("Furnace '{}': no input slot {}", gameObject().name, blankPosCurrent);
            co_return;
        }
        ForgetLost();
        // Added before the height is worked out, so the count includes it: the third blank, 0.2
        // high, is placed at 0.6.
        blanks.emplace_back(item);
        const float height = PickUpObjects::HeightOf(*item) * static_cast<float>(blanks.size());
        PutOn(*item, blankPositions, blankPosCurrent, height, *pickUpObjects, false);
        Save();
        // Goes round the slots: with three of them blankPosCount is 2, and the sequence is 0, 1,
        // 2, 0.
        blankPosCurrent = blankPosCurrent >= blankPosCount ? 0 : blankPosCurrent + 1;
        co_await Wait::Seconds(inputTimeout);
    }
}

Routine Furnace::OutputRoutine(Ref<PickUpObjects> pickUpObjects) {
    ForgetLost();
    // Hands out one meal per zone step at most, and none while a slicing game is pending.
    if (meals.empty() || !pickUpObjects || pickUpObjects->GetEmptySpace() <= 0 ||
        !IsAction(actions::output) || sliceGame)
        co_return;
    // Set before the first wait, so a second output step arriving meanwhile is turned away. From
    // here each way out has to clear it again: the refusal below does so itself, and otherwise
    // SliceOffer does.
    if (sliceMiniGame) sliceGame = true;
    GameObject& meal = *meals.back();
    RemoveRb(meal);
    meals.pop_back();
    pickUpObjects->PickUpNoCopy(meal);
    if (!Holds(*pickUpObjects, meal)) {
        // The stack refused it after all: it stays the oven's newest meal.
        meals.emplace_back(&meal);
        sliceGame = false;
        co_return;
    }
    Save();
    co_await Wait::Seconds(inputTimeout);
    co_await SliceOffer(pickUpObjects);
}

// The stack hangs under the character that carries it; the player's character is on layer 3.
bool Furnace::HeldByThePlayer(const PickUpObjects& pickUpObjects) {
    constexpr int kPlayerLayer = 3;
    const Transform* holder = pickUpObjects.transform().parent();
    return holder && holder->gameObject().layer() == kPlayerLayer;
}

Routine Furnace::SliceOffer(Ref<PickUpObjects> pickUpObjects) {
    // The caller has already set sliceGame; this routine's job is to clear it, at once if no game
    // starts and otherwise when the game is over.
    if (!sliceMiniGame || !pickUpObjects ||
        !sliceMiniGame->Try_StartMiniGame(pickUpObjects->gameObject())) {
        sliceGame = false;
        co_return;
    }
    for (;;) {
        // The game's end is found by polling, so the output opens again up to one inputTimeout
        // after it.
        co_await Wait::Seconds(inputTimeout);
        // A game that went away has ended as far as the oven can tell.
        if (!sliceMiniGame || !sliceMiniGame->gameInProgress) break;
    }
    sliceGame = false;
}

Routine Furnace::ProcessRoutine(Ref<PickUpObjects> pickUpObjects) {
    if (!pickUpObjects || pickUpObjects->count() == 0) co_return;
    SetProgressBar(true, timeToCook);
    // Bakes the oldest item of the stack where it is; it never enters the blanks or meals pile.
    // Once started, baking runs its full time without checking the zone again.
    Ref<GameObject> item = pickUpObjects->inventory.front();
    float timer = timeToCook;
    while (timer > 0) {
        co_await Wait::FixedStep();
        // Counts physics time: 3 seconds at a step of 0.02 take about 150 steps.
        timer -= Time::fixedDeltaTime();
    }
    // An item destroyed while baking yields no meal and no sound, but the progress bar below is
    // still switched off.
    if (item) {
        TurnIntoMeal(*item);
        if (auto* food = item->GetComponent<FoodManager>()) food->cost = mealCost;
        Cues::Raise(Cue::OvenDone);
    }
    SetProgressBar(false, timeToCook);
    // A meal baked in the player's own hands is a meal taken from this oven: its slicing game
    // is offered as after a meal from the output (a cook baking for the shelf is not asked).
    if (item && sliceMiniGame && !sliceGame && pickUpObjects && HeldByThePlayer(*pickUpObjects)) {
        sliceGame = true;
        co_await Wait::Seconds(inputTimeout);
        co_await SliceOffer(pickUpObjects);
    }
}

// ---- worker operations --------------------------------------------------------------------

void Furnace::BlankOut(PickUpObjects& pickUpObjects) {
    StartRoutine(BlankOutRoutine(&pickUpObjects));
}

Routine Furnace::BlankOutRoutine(Ref<PickUpObjects> pickUpObjects) {
    // The wait comes before the checks on purpose: the pile and the stack may both change during
    // it, and what counts is their state at the moment of the transfer.
    co_await Wait::Seconds(inputTimeout);
    ForgetLost();
    if (blanks.empty() || !pickUpObjects) co_return;
    GameObject& blank = *blanks.back();
    blanks.pop_back();
    pickUpObjects->PickUpNoCopy(blank);
    if (!Holds(*pickUpObjects, blank)) {
        // Back at the end of the pile, so the order and the saved count are as before the attempt.
        blanks.emplace_back(&blank);
        co_return;
    }
    Save();
}

void Furnace::InReadyMeal(PickUpObjects& pickUpObjects) {
    // Takes the front of the stack as it is: its food and stage are not checked, so callers must
    // have the meal there.
    if (pickUpObjects.count() == 0 || !pickUpObjects.inventory.front()) return;
    if (!ValidSlot(mealPositions, mealPosCurrent)) {
        Log::Info("Furnace '{}': no meal slot {}", gameObject().name, mealPosCurrent);
        return;
    }
    ForgetLost();
    GameObject& meal = *pickUpObjects.inventory.front();
    meals.emplace_back(&meal);
    const float height = PickUpObjects::HeightOf(meal) * static_cast<float>(meals.size());
    // Meals stay on the current slot; unlike the blanks, the index does not move on after a
    // delivery.
    PutOn(meal, mealPositions, mealPosCurrent, height, pickUpObjects, false);
    Save();
    Cues::Raise(Cue::OvenDone);
}

// The worker's version of the output: immediate, with no zone check and no slicing game. It
// therefore also works while sliceGame is holding back the output zone.
void Furnace::OutputWorker(PickUpObjects& pickUpObjects) {
    ForgetLost();
    if (meals.empty() || pickUpObjects.GetEmptySpace() <= 0) return;
    GameObject& meal = *meals.back();
    meals.pop_back();
    pickUpObjects.PickUpNoCopy(meal);
    if (!Holds(pickUpObjects, meal)) {
        meals.emplace_back(&meal);
        return;
    }
    Save();
}

// The pointer wrappers accept null and do nothing then; they are registered below under the names
// of the reference versions.
void Furnace::BlankOutFrom(PickUpObjects* p) {
    if (p) BlankOut(*p);
}
void Furnace::InReadyMealFrom(PickUpObjects* p) {
    if (p) InReadyMeal(*p);
}
void Furnace::OutputWorkerFrom(PickUpObjects* p) {
    if (p) OutputWorker(*p);
}

CAFE_REGISTER(Furnace) {
    type.Base<WorkSpace>()
        .Field("outputTemplate", &Furnace::outputTemplate)
        .Field("timeToCook", &Furnace::timeToCook)
        .Field("inputTimeout", &Furnace::inputTimeout)
        .Field("outputTimeout", &Furnace::outputTimeout)
        .Field("blankPositions", &Furnace::blankPositions)
        .Field("mealPositions", &Furnace::mealPositions)
        .Field("blankPosCount", &Furnace::blankPosCount)
        .Field("blankPosCurrent", &Furnace::blankPosCurrent)
        .Field("mealPosCurrent", &Furnace::mealPosCurrent)
        .Field("meals", &Furnace::meals)
        .Field("blanks", &Furnace::blanks)
        .Field("furnacePoint", &Furnace::furnacePoint)
        .Field("mealCost", &Furnace::mealCost)
        .Field("blanksKey", &Furnace::blanksKey)
        .Field("mealsKey", &Furnace::mealsKey)
        .Field("sliceMiniGame", &Furnace::sliceMiniGame)
        .Field("sliceGame", &Furnace::sliceGame)
        .Method("BlankOut", &Furnace::BlankOutFrom)
        .Method("InReadyMeal", &Furnace::InReadyMealFrom)
        .Method("OutputWorker", &Furnace::OutputWorkerFrom)
        .Method("GetMealsCount", &Furnace::GetMealsCount)
        .Method("GetBlanksCount", &Furnace::GetBlanksCount)
        .Method("SpawnBlank", &Furnace::SpawnBlank)
        .Method("SpawnMeal", &Furnace::SpawnMeal)
        .Method("Load", &Furnace::Load)
        .Method("Save", &Furnace::Save);
}

}  // namespace cafe
