/*
 * Runs the worker as a cycle of three routines: fetch from the shelves, unload at the table, work
 * the table. Each routine ends by entering the next state through Enter, which records it in
 * `blankerState`, so OnEnable can resume a cycle that was cut short. Waiting is done by polling in
 * steps of `waitTime`. The table does the actual transfer and cooking; the routines here start
 * that work and watch its counts to see when it is done.
 */
#include "game/workers/blanker.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/navagent.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/soft_anim_transition.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/ingredient_box.hpp"

namespace cafe {

using namespace engine;

namespace {
constexpr float kPastCookTime = 0.1f;  // the blank is surely made once this much more passed
// Blanks waiting on the table beyond which the blanker starts no new batch: with nobody taking
// them it would make blanks without end and the table's pile (and the frame) would grow.
constexpr int kMostBlanksWaiting = 8;

// Whether the table takes anything `stack` holds: what it does not take would stay carried.
bool HoldsAnythingFor(const PickUpObjects& stack, const BlankTable& table) {
    return std::any_of(
        stack.inventory.begin(), stack.inventory.end(), [&](const Ref<GameObject>& item) {
            // Empty entries and items without a FoodManager count as nothing the table would take.
            const FoodManager* f = item ? item->GetComponent<FoodManager>() : nullptr;
            return f && f->type == table.inputObj;
        });
}
}  // namespace

void Blanker::Start() {
    anim = GetComponentInChildren<Animator>(true);
    blankTable = GetComponentInParent<BlankTable>(true);
    pickUpObjects = GetComponentInChildren<PickUpObjects>(true);
    agent = GetComponent<NavAgent>();
    // Without a table no state is entered, and OnEnable makes the same check, so switching the
    // worker off and on does not start the cycle either.
    if (!blankTable) {
        Log::Info("Blanker '{}': no prep table among its parents; it stays idle",
                  gameObject().name);
        return;
    }
    ToTakeIngredient();
}

void Blanker::OnEnable() {
    Worker::OnEnable();
    // The first enable comes before Start, which enters the first state itself. Without the
    // started() check two cycles would run side by side.
    if (started() && blankTable) Enter(blankerState);
}

// A routine already running is not stopped here. The state routines therefore call this as their
// last act; entering a state in the middle of one would leave both running.
void Blanker::Enter(BlankerState state) {
    blankerState = state;
    switch (state) {
        case BlankerState::TakeIngredient:
            StartRoutine(TakeIngredient());
            break;
        case BlankerState::PutIngredient:
            StartRoutine(PutIngredient());
            break;
        case BlankerState::Cooking:
            StartRoutine(Cooking());
            break;
    }
}

void Blanker::ToTakeIngredient() { Enter(BlankerState::TakeIngredient); }
void Blanker::ToPutIngredient() { Enter(BlankerState::PutIngredient); }
void Blanker::ToCooking() { Enter(BlankerState::Cooking); }

bool Blanker::AllShelvesHold() const {
    // A missing shelf counts as stocked, since TakeIngredient skips it; otherwise one empty entry
    // would keep the worker asleep for good. An empty list also passes.
    return std::all_of(
        ingredientBoxes.begin(), ingredientBoxes.end(),
        [](const Ref<IngredientBox>& shelf) { return !shelf || shelf->GetInredientsCount() > 0; });
}

Routine Blanker::TakeIngredient() {
    PlaySleep(true);
    for (;;) {
        // Sampled before the wait, so even a stocked kitchen costs one sleep of 2 x 0.1 = 0.2 s at
        // the default step. Seven waiting blanks still allow a new batch, eight do not. Stock may
        // change during the sleep, which is why each shelf is checked again below.
        const bool ready =
            AllShelvesHold() && blankTable && blankTable->GetBlanksCount() < kMostBlanksWaiting;
        co_await Wait::Seconds(2 * waitTime);
        if (ready) break;
    }
    PlaySleep(false);
    for (std::size_t i = 0; i < ingredientBoxes.size(); ++i) {
        // A copy rather than a reference into the list, which could dangle if the list changed
        // while the routine is suspended.
        const Ref<IngredientBox> shelf = ingredientBoxes[i];
        while (shelf && shelf->GetInredientsCount() == 0) co_await Wait::Seconds(2 * waitTime);
        if (!shelf) continue;
        WalkTo(shelf->transform());
        // One step passes before polling for the stop, which gives the walk time to begin.
        co_await Wait::Seconds(waitTime);
        co_await WaitUntilStopped(waitTime);
        for (;;) {
            if (!shelf || !pickUpObjects) break;
            // A failed take is tried again every two steps, for instance when someone else emptied
            // the shelf during the walk. A successful one is followed by two steps of pause before
            // the next shelf.
            if (shelf->TakeIngredient(*pickUpObjects)) {
                co_await Wait::Seconds(waitTime);
                co_await Wait::Seconds(waitTime);
                break;
            }
            // Nothing but the table empties this stack: a full one would wait here for good,
            // so the blanker takes what it carries to the table instead.
            if (pickUpObjects->GetEmptySpace() <= 0) {
                Log::Info(
                    "Blanker '{}': its stack is full before its last shelf; it takes what "
                    "it carries to the table",
                    gameObject().name);
                ToPutIngredient();
                // Leaves at once, because the next state has already been started; going on would
                // run both.
                co_return;
            }
            co_await Wait::Seconds(2 * waitTime);
        }
    }
    ToPutIngredient();
}

Routine Blanker::PutIngredient() {
    co_await Wait::Seconds(waitTime);
    if (!blankTable) co_return;
    // Without an agent or a table point no walk is ordered, and the worker unloads from where it
    // stands.
    if (agent && blankTable->blankTablePoint)
        agent->SetDestination(blankTable->blankTablePoint->position());
    co_await Wait::Seconds(waitTime);
    co_await WaitUntilStopped(waitTime);
    if (!blankTable || !pickUpObjects) co_return;
    // Called once to start the unloading; the loop below only watches the stack for its end.
    blankTable->WorkerIn(*pickUpObjects);
    for (;;) {
        // Empty means that all places are free, for example 4 free of a maximum of 4. A missing
        // stack counts as empty, so the wait cannot hang on it.
        const bool empty =
            !pickUpObjects || pickUpObjects->GetEmptySpace() == pickUpObjects->maxCountObjects;
        // What the table does not take stays carried: waiting for it to go would be for good.
        const bool nothingFor =
            !empty && blankTable && !HoldsAnythingFor(*pickUpObjects, *blankTable);
        // The wait comes after the sampling, so one more step passes between seeing the stack done
        // and starting to cook.
        co_await Wait::Seconds(waitTime);
        if (empty || nothingFor) break;
    }
    ToCooking();
}

Routine Blanker::Cooking() {
    if (!blankTable) co_return;
    // The walk is ordered again because OnEnable can resume directly in this state. Coming from
    // PutIngredient, the worker is already there.
    if (agent && blankTable->blankTablePoint)
        agent->SetDestination(blankTable->blankTablePoint->position());
    co_await Wait::Seconds(waitTime);
    co_await WaitUntilStopped(waitTime);
    if (!blankTable) co_return;
    // Turning waits until the walk has ended, so that the worker faces the table while working.
    Face(blankTable->transform().position());
    if (anim) anim->SetBool("Cooking", true);
    if (anim && SoftAnimTransition::Instance) SoftAnimTransition::Instance->StartAnim(*anim);
    // One call starts one blank, and the wait covers its cooking: a `timeToCook` of 2 s gives 2.1
    // s per pass. The loop goes on while the table's first ingredient count is above zero. If it
    // is zero at the outset, the worker goes straight on to the next round.
    while (blankTable && blankTable->GetIngType1Count() > 0) {
        if (pickUpObjects) blankTable->WorkerProcess(*pickUpObjects);
        co_await Wait::Seconds(blankTable->timeToCook + kPastCookTime);
    }
    // Both animation changes are undone before the next state, so the worker does not walk off in
    // the cooking pose.
    if (anim) anim->SetBool("Cooking", false);
    if (anim && SoftAnimTransition::Instance) SoftAnimTransition::Instance->StopAnim(*anim);
    co_await Wait::Seconds(waitTime);
    ToTakeIngredient();
}

namespace {
const bool enums = [] {
    RegisterEnum<Blanker::BlankerState>("Blanker.BlankerState",
                                        {{"TakeIngredient", Blanker::BlankerState::TakeIngredient},
                                         {"PutIngredient", Blanker::BlankerState::PutIngredient},
                                         {"Cooking", Blanker::BlankerState::Cooking}});
    return true;
}();
}  // namespace

// The references filled in by Start are registered as fields too, as is `blankerState`, the state
// from which OnEnable resumes.
CAFE_REGISTER(Blanker) {
    type.Base<Worker>()
        .Field("ingredientBoxes", &Blanker::ingredientBoxes)
        .Field("blankTable", &Blanker::blankTable)
        .Field("pickUpObjects", &Blanker::pickUpObjects)
        .Field("agent", &Blanker::agent)
        .Field("anim", &Blanker::anim)
        .Field("waitTime", &Blanker::waitTime)
        .Field("blankerState", &Blanker::blankerState)
        .Method("ToTakeIngredient", &Blanker::ToTakeIngredient)
        .Method("ToPutIngredient", &Blanker::ToPutIngredient)
        .Method("ToCooking", &Blanker::ToCooking);
}

}  // namespace cafe
