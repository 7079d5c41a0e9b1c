/*
 * Runs the cook as a chain of five states, each a routine that ends by starting another. Enter
 * records the state and starts its routine; the usual round is Waiting, TakeIngredients,
 * PutInFurnace, Cooking, PutOnTable and back to Waiting. The carried stack links them: a blank
 * enters it at the oven or the table, becomes a meal while still at the bottom, and is offered to
 * the oven again at the meal slot. Start has to run first, since it finds the oven and the stack.
 * A state that cannot go on falls back to Waiting.
 */
#include "game/workers/cook.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/store/prefs.hpp"
#include "game/core/character_anim_manager.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/furnace.hpp"

namespace cafe {

using namespace engine;

namespace {
// The tutorial stage after which the cook may collect blanks from the prep table.
constexpr int kTableFromStageAbove = 4;
// Meals waiting on the oven beyond which the cook leaves the prep table's blanks alone: with
// nobody buying, it would bake without end and the oven's pile (and the frame) would grow.
constexpr std::size_t kMostMealsWaiting = 8;
// A clip half whose end event never comes (a clip without its events) is given up after this
// many seconds, so the cook does not stand at the oven for good.
constexpr float kLongestClipHalf = 10.0f;
// A blank not yet baked this long after the oven's baking time is put in again.
constexpr float kBakeGrace = 1.0f;

Transform* FirstSlot(const std::vector<Ref<Transform>>& slots) {
    return slots.empty() ? nullptr : slots[0].get();
}

bool IsMeal(const GameObject& item) {
    const FoodManager* food = item.GetComponent<FoodManager>();
    return food && food->type == Food::foodType::Meal;
}
}  // namespace

// These five references are overwritten with what is found here, so of the references only
// blankTable has to be set from outside. Without an oven no state is entered, and OnEnable stops
// at the same test later.
void Cook::Start() {
    cAM = GetComponentInChildren<CharacterAnimManager>(true);
    anim = GetComponentInChildren<Animator>(true);
    furnace = GetComponentInParent<Furnace>(true);
    pickUpObjects = GetComponentInChildren<PickUpObjects>(true);
    agent = GetComponent<NavAgent>();
    if (!furnace) {
        Log::Info("Cook '{}': no oven among its parents; it stays idle", gameObject().name);
        return;
    }
    ToWaiting();
}

void Cook::OnEnable() {
    Worker::OnEnable();
    // On the first activation Start has not run yet and will enter the first state itself; going
    // on here would start a second routine.
    if (!started() || !furnace) return;
    // Being switched off in the middle of Cooking can leave the agent disabled, the bottom item
    // hidden and the clip's flag set, so all three are put back before a state is entered.
    SetAgentOn(true);
    SetBottomVisible(true);
    if (anim) anim->SetBool("Cooking", false);
    if (pickUpObjects && pickUpObjects->count() > 0)
        ToPutInFurnace();
    else
        ToWaiting();
}

// ---- states -------------------------------------------------------------------------------

void Cook::Enter(CookState state) {
    cookState = state;
    switch (state) {
        case CookState::Waiting:
            StartRoutine(Waiting());
            break;
        case CookState::TakeIngredients:
            StartRoutine(TakeIngredients());
            break;
        case CookState::PutInFurnace:
            StartRoutine(PutInFurnace());
            break;
        case CookState::Cooking:
            StartRoutine(Cooking());
            break;
        case CookState::PutOnTable:
            StartRoutine(PutOnTable());
            break;
    }
}

void Cook::ToWaiting() { Enter(CookState::Waiting); }
void Cook::ToTakeIngredients() { Enter(CookState::TakeIngredients); }
void Cook::ToPutInFurnace() { Enter(CookState::PutInFurnace); }
void Cook::ToCooking() { Enter(CookState::Cooking); }
void Cook::ToPutOnTable() { Enter(CookState::PutOnTable); }

bool Cook::WorkAvailable() const {
    if (furnace && !furnace->blanks.empty()) return true;
    // Blanks on the table must pass two limits that those on the oven's input do not. With the
    // constants above, stage 5 is the first to qualify, and the table is used with 7 meals on the
    // oven but not with 8.
    return blankTable && blankTable->GetBlanksCount() > 0 &&
           Prefs::GetInt(SavedKeys::TutorStage, 0) > kTableFromStageAbove &&
           (!furnace || furnace->meals.size() < kMostMealsWaiting);
}

Routine Cook::Waiting() {
    PlaySleep(true);
    if (agent && furnace && furnace->furnacePoint)
        agent->SetDestination(furnace->furnacePoint->position());
    for (;;) {
        if (WorkAvailable()) {
            PlaySleep(false);
            ToTakeIngredients();
            co_return;
        }
        // Blanks taken from the table beyond the first stay carried: with no more work coming
        // they would be held for good, so the cook bakes the next of them.
        if (pickUpObjects && pickUpObjects->count() > 0) {
            PlaySleep(false);
            ToPutInFurnace();
            co_return;
        }
        co_await Wait::Seconds(2 * waitTime);
    }
}

Routine Cook::TakeIngredients() {
    if (furnace && !furnace->blanks.empty())
        co_await TakeFromOven();
    else
        co_await TakeFromTable();
}

Routine Cook::TakeFromOven() {
    Transform* slot = furnace ? FirstSlot(furnace->blankPositions) : nullptr;
    if (!slot) {
        Log::Info("Cook '{}': its oven has no blank slot to fetch from", gameObject().name);
        co_await Wait::Seconds(waitTime);
        ToWaiting();
        co_return;
    }
    // The slot is held by a Ref across the waits, because a plain pointer could not show that the
    // slot had gone; later uses test it first.
    Ref<Transform> at(slot);
    if (agent) agent->SetDestination(at->position() - at->right());
    co_await Wait::Seconds(waitTime);
    co_await WaitUntilStopped(2 * waitTime);
    if (at) Face(at->position());
    co_await Wait::Seconds(waitTime);
    if (furnace && pickUpObjects) furnace->BlankOut(*pickUpObjects);
    co_await Wait::Seconds(waitTime);
    // Goes on even if nothing was fetched: Cooking finds the empty stack and returns to Waiting.
    ToPutInFurnace();
}

Routine Cook::TakeFromTable() {
    Transform* slot = blankTable ? FirstSlot(blankTable->blankPositions) : nullptr;
    if (!slot) {
        // The pause matters: Waiting could find the same blanks at once, and the two states would
        // chase each other without yielding.
        co_await Wait::Seconds(waitTime);
        ToWaiting();
        co_return;
    }
    Ref<Transform> at(slot);
    if (agent) agent->SetDestination(at->position() + at->right());
    co_await Wait::Seconds(waitTime);
    for (;;) {
        // Unlike the walk to the oven's input, this one is given up when the table runs empty
        // while the cook is still moving.
        if (!agent || Magnitude(agent->velocity()) == 0) break;
        co_await Wait::Seconds(2 * waitTime);
        if (!blankTable || blankTable->GetBlanksCount() == 0) {
            ToWaiting();
            co_return;
        }
    }
    if (at) Face(at->position());
    // Takes blanks one step apart until WorkerOut reports false, so the stack may end up with
    // several; each pass through Cooking waits for the bottom one alone.
    while (blankTable && pickUpObjects && blankTable->WorkerOut(*pickUpObjects))
        co_await Wait::Seconds(waitTime);
    ToPutInFurnace();
}

Routine Cook::PutInFurnace() {
    if (agent && furnace && furnace->furnacePoint)
        agent->SetDestination(furnace->furnacePoint->position());
    co_await Wait::Seconds(waitTime);
    co_await WaitUntilStopped(waitTime);
    if (furnace) Face(furnace->transform().position());
    ToCooking();
}

Routine Cook::Cooking() {
    if (!pickUpObjects || pickUpObjects->count() == 0) {
        ToWaiting();
        co_return;
    }
    // The agent stays off until the baking is over, so each way out below turns it on again first:
    // the next state sends the cook walking.
    SetAgentOn(false);
    co_await Wait::Seconds(waitTime);
    co_await PlayHalf(false);  // put in: the blank goes into the oven at the clip's middle
    if (anim) anim->SetBool("Cooking", false);
    if (!furnace || !pickUpObjects) {
        SetAgentOn(true);
        ToWaiting();
        co_return;
    }
    // Remembered before Process so that the loop can tell this blank from whatever else comes to
    // the bottom. With an empty stack the Ref is empty and the loop is skipped.
    Ref<GameObject> item =
        pickUpObjects->count() > 0 ? pickUpObjects->inventory.front() : Ref<GameObject>();
    furnace->Process(*pickUpObjects);
    float waited = 0;
    // Only the item still at the bottom can turn into a meal; one taken away ends the wait.
    while (item && pickUpObjects && pickUpObjects->count() > 0 &&
           pickUpObjects->inventory.front() == item && !IsMeal(*item)) {
        co_await Wait::Seconds(waitTime);
        waited += waitTime;
        // The sum counts the steps asked for, not clock time, and starts again at 0 after each
        // retry. With a timeToCook of 5, the blank is put in again once the sum passes 6.
        if (furnace && pickUpObjects && waited > furnace->timeToCook + kBakeGrace) {
            furnace->Process(*pickUpObjects);
            waited = 0;
        }
    }
    co_await PlayHalf(true);  // take out: the meal shows again at the clip's middle
    if (anim) anim->SetBool("Cooking", false);
    SetAgentOn(true);
    ToPutOnTable();
}

// Sets the flags that the clip's events change, then waits for the middle and for the end. Without
// a CharacterAnimManager there are no events to wait for, so the item is shown or hidden at once.
// The animator's flag is left on; Cooking clears it after each half.
Routine Cook::PlayHalf(bool showAtMiddle) {
    if (anim) anim->SetBool("Cooking", true);
    if (!cAM) {
        SetBottomVisible(showAtMiddle);
        co_return;
    }
    cAM->isAnimation = true;
    cAM->isAnimationCenter = false;
    // One deadline covers both waits: if the middle comes after 4 seconds, 6 remain for the end.
    // If it passes before the middle, the item is still shown or hidden and the second wait ends
    // at once.
    const double until = Time::time() + kLongestClipHalf;
    while (cAM && !cAM->isAnimationCenter && Time::time() < until) co_await Wait::EndOfFrame();
    SetBottomVisible(showAtMiddle);
    if (cAM) cAM->isAnimationCenter = false;
    while (cAM && cAM->isAnimation && Time::time() < until) co_await Wait::EndOfFrame();
    if (cAM && cAM->isAnimation) {
        Log::Info("Cook '{}': the cooking clip sent no end event; the cook goes on",
                  gameObject().name);
        cAM->isAnimation = false;
    }
}

Routine Cook::PutOnTable() {
    Transform* slot = furnace ? FirstSlot(furnace->mealPositions) : nullptr;
    if (!slot) {
        Log::Info("Cook '{}': its oven has no meal slot", gameObject().name);
        co_await Wait::Seconds(waitTime);
        ToWaiting();
        co_return;
    }
    Ref<Transform> at(slot);
    if (agent) agent->SetDestination(at->position() + at->right());
    co_await Wait::Seconds(waitTime);
    co_await WaitUntilStopped(waitTime);
    if (at) Face(at->position());
    if (furnace && pickUpObjects) furnace->InReadyMeal(*pickUpObjects);
    co_await Wait::Seconds(waitTime);
    ToWaiting();
}

// ---- helpers ------------------------------------------------------------------------------

void Cook::SetBottomVisible(bool visible) {
    if (!pickUpObjects || pickUpObjects->count() == 0) return;
    GameObject* bottom = pickUpObjects->inventory.front().get();
    if (!bottom) return;
    for (MeshRenderer* r : bottom->GetComponentsInChildren<MeshRenderer>(true))
        r->set_enabled(visible);
}

void Cook::SetAgentOn(bool on) {
    if (agent) agent->set_enabled(on);
}

namespace {
// The lambda runs during static initialisation, only for its call to RegisterEnum; the bool gives
// it something to initialise. A new state needs an entry here and a case in Enter.
const bool enums = [] {
    RegisterEnum<Cook::CookState>("Cook.CookState",
                                  {{"Waiting", Cook::CookState::Waiting},
                                   {"TakeIngredients", Cook::CookState::TakeIngredients},
                                   {"PutInFurnace", Cook::CookState::PutInFurnace},
                                   {"Cooking", Cook::CookState::Cooking},
                                   {"PutOnTable", Cook::CookState::PutOnTable}});
    return true;
}();
}  // namespace

CAFE_REGISTER(Cook) {
    type.Base<Worker>()
        .Field("furnace", &Cook::furnace)
        .Field("blankTable", &Cook::blankTable)
        .Field("pickUpObjects", &Cook::pickUpObjects)
        .Field("agent", &Cook::agent)
        .Field("anim", &Cook::anim)
        .Field("cAM", &Cook::cAM)
        .Field("waitTime", &Cook::waitTime)
        .Field("cookState", &Cook::cookState)
        .Method("ToWaiting", &Cook::ToWaiting)
        .Method("ToTakeIngredients", &Cook::ToTakeIngredients)
        .Method("ToPutInFurnace", &Cook::ToPutInFurnace)
        .Method("ToCooking", &Cook::ToCooking)
        .Method("ToPutOnTable", &Cook::ToPutOnTable)
        .Method("WorkAvailable", &Cook::WorkAvailable);
}

}  // namespace cafe
