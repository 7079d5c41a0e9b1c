/*
 * Leads a new player from the starting cash through the purchases, the storage and kitchen
 * shelves, and the first meal cooked and sold. StartTutor picks the stage to begin or resume; each
 * numbered stage waits for the player and ends in ToStage, which stops what runs, saves the
 * progress and starts the next. The arrow is driven by small routines that watch curTargetObject
 * and end when the target moves elsewhere. Stages change the customer line, the carrying room and
 * the cooking times for a while, so each such value is set aside before it is changed.
 */
#include "game/progression/tutorial.hpp"

#include <algorithm>
#include <iterator>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/store/prefs.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"
#include "game/customers/client_line.hpp"
#include "game/customers/line_controller.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/economy/money_flow.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/building.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/ingredient_box.hpp"
#include "game/stations/output_table_work_space.hpp"
#include "game/stations/work_space_collision.hpp"

namespace cafe {

using namespace engine;

Tutorial* Tutorial::Instance = nullptr;

namespace {
constexpr float kStartDelay = 0.3f;
constexpr int kFirstFinishedStage = 5;  // a launch from here on only finishes
constexpr int kStorageHoldsMore = 4;    // room the stack gains at each storage shelf reached
constexpr float kShelfCheckSeconds = 0.2f;
constexpr float kCounterCheckSeconds = 0.1f;
constexpr float kQuickRespawnTime = 1.0f;  // customers come quickly while the tutorial runs
constexpr int kQuickSpawnQueueLength = 4;

// Null both for an empty reference and for an object without a FoodManager, so callers test the
// result.
const FoodManager* ItemOf(const Ref<GameObject>& item) {
    return item ? item->GetComponent<FoodManager>() : nullptr;
}

// The type is compared as well as the name: an item that is not an ingredient does not count,
// whatever its ingName says.
bool HoldsIngredient(const PickUpObjects& stack, Food::ingredientsName name) {
    return std::any_of(stack.inventory.begin(), stack.inventory.end(), [&](const auto& item) {
        const FoodManager* f = ItemOf(item);
        return f && f->type == Food::foodType::Ingredient && f->ingName == name;
    });
}

bool Holds(const PickUpObjects& stack, Food::foodType type) {
    return std::any_of(stack.inventory.begin(), stack.inventory.end(), [type](const auto& item) {
        const FoodManager* f = ItemOf(item);
        return f && f->type == type;
    });
}

bool HoldsMeal(const PickUpObjects& stack) { return Holds(stack, Food::foodType::Meal); }

// The ingredient a shelf holds, read from its item template.
const FoodManager* ShelfItem(const Transform& shelf) {
    const auto* box = shelf.gameObject().GetComponent<IngredientBox>();
    return box ? ItemOf(box->ingredient) : nullptr;
}

// Scripts may hand over either an object or one of its components; anything else, null included,
// gives null.
Transform* TransformOf(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return &go->transform();
    if (auto* c = dynamic_cast<Component*>(o)) return &c->transform();
    return nullptr;
}
}  // namespace

// ---- start and stage changes --------------------------------------------------------------

void Tutorial::Awake() {
    // The first instance stays; OnDestroy clears the pointer only for that one, so a second
    // tutorial going away does not unset it.
    if (!Instance) Instance = this;
}

void Tutorial::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Called by name, so the string has to match the method name registered at the end.
void Tutorial::Start() { Invoke("StartTutor", kStartDelay); }

void Tutorial::StartTutor() {
    if (clientLine) {
        // Read before stage 0 overwrites them; StageX writes these two values back.
        origRespawnTime = clientLine->respawnTime;
        origClientCount = clientLine->maxQueryLenght;
    } else {
        Log::Info("Tutorial '{}': no clientLine; the customer line is left as it is",
                  gameObject().name);
    }
    if (pointer) {
        // Switching the parent shows and hides the arrow along with whatever else hangs under it.
        // HidePointer relies on tutorManager being set here.
        GameObject* parent = pointer->parentObject();
        // An arrow without a parent is shown and hidden by itself.
        tutorManager = parent ? parent : pointer.get();
    } else {
        Log::Info("Tutorial '{}': no pointer; the way is shown by the path line alone",
                  gameObject().name);
    }
    if (Prefs::GetInt(SavedKeys::TutorStage) >= kFirstFinishedStage) {
        // Not through ToStage: nothing is saved or reported, but the stage reads as finished.
        currentStage = Prefs::GetInt(SavedKeys::TutorStage);
        StartRoutine(StageX());
        return;
    }
    if (!Prefs::HasKey(SavedKeys::TutorStage)) {
        currentTransform = 0;
        ToStage(0);
        return;
    }
    const int stage = Prefs::GetInt(SavedKeys::TutorStage);
    // An index past the last way point is not corrected: CurrentPoint returns null for it and
    // PassWayPoint then leads on to stage 3.
    currentTransform = Prefs::GetInt(SavedKeys::TutorTransform);
    if (currentTransform < 0) {
        // Not an index a stage change writes: the way points are walked again from the start.
        Log::Info("Tutorial '{}': saved way point {} is not one; resumed from way point 0",
                  gameObject().name, currentTransform);
        currentTransform = 0;
    }
    ToStage(stage);
}

// Stops the arrow routines along with the calling stage, so each stage starts its own pointing.
// Stage and way point are saved together before the stage runs: currentTransform must be up to
// date before the call, and a relaunch begins the saved stage from its start.
void Tutorial::ToStage(int stage) {
    StopAllRoutines();
    currentStage = stage;
    Prefs::SetInt(SavedKeys::TutorStage, stage);
    Prefs::SetInt(SavedKeys::TutorTransform, currentTransform);
    AnalyticsManager::SendTutorProgress(mainTutor, stage, "");
    using StageRoutine = Routine (Tutorial::*)();
    static constexpr StageRoutine kStages[] = {
        &Tutorial::Stage0, &Tutorial::Stage1, &Tutorial::Stage2, &Tutorial::Stage3,
        &Tutorial::Stage4, &Tutorial::Stage5, &Tutorial::Stage6};
    // Seven stages have a routine, 0 to 6. Any other number, such as the 7 that stage 6 passes,
    // runs StageX.
    const bool numbered = stage >= 0 && stage < static_cast<int>(std::size(kStages));
    // The member pointer is taken out first: g++ 12 under UBSan miscompiles a call through
    // `(this->*kStages[stage])()`, checking (and loading) a garbage index, and crashes.
    const StageRoutine routine = numbered ? kStages[stage] : &Tutorial::StageX;
    StartRoutine((this->*routine)());
}

// ---- the stages ---------------------------------------------------------------------------
// A stage that calls ToStage has been stopped by it: it returns at once.

Routine Tutorial::Stage0() {
    if (clientLine) {
        clientLine->respawnTime = kQuickRespawnTime;
        clientLine->maxQueryLenght = kQuickSpawnQueueLength;
    }
    // The storage room stays hidden until stage 3 shows its shelves one by one.
    if (!storageRoom.empty() && storageRoom[0] && storageRoom[0]->parent())
        for (Transform* child : storageRoom[0]->parent()->children())
            child->gameObject().SetActive(false);
    // Lifts the arrow one unit higher for this stage only; UpPointTo reads the height every frame,
    // so the change shows at once. It has to be undone before ToStage, or the later stages would
    // keep it.
    ++upHeight;
    co_await Wait::FixedStep();
    Ref<Transform> cash = CurrentPoint();
    if (cash) {
        StartUpPoint(*cash);
        DrawPathTo(*cash);
    } else {
        Log::Info("Tutorial '{}': no starting cash at way point {}; stage 0 is passed",
                  gameObject().name, currentTransform);
    }
    // Picking the cash up switches its object off.
    while (cash && cash->gameObject().activeSelf()) co_await Wait::FixedStep();
    --upHeight;
    // Moved on before ToStage saves it, so that stage 1 and a relaunch both look at the way point
    // after the cash.
    ++currentTransform;
    ToStage(1);
}

Routine Tutorial::Stage1() {
    co_await Wait::FixedStep();
    Ref<Transform> point = CurrentPoint();
    if (!point) {
        PassWayPoint();
        co_return;
    }
    // The arrow travels with the player and points the way; stage 2 then takes over with the arrow
    // above the same way point.
    StartPoint(*point);
    DrawPathTo(*point);
    while (!Reached(point, contactDistance)) co_await Wait::FixedStep();
    ToStage(2);
}

// Steps over an entry without a point. With three way points, an empty entry 1 gives index 2 and
// stage 1, while an empty entry 2 gives index 3 and stage 3. An index already past the end is not
// raised further.
void Tutorial::PassWayPoint() {
    if (currentTransform < static_cast<int>(tutorTransforms.size())) {
        Log::Info("Tutorial '{}': way point {} has no point; it is passed", gameObject().name,
                  currentTransform);
        ++currentTransform;
    }
    ToStage(currentTransform >= static_cast<int>(tutorTransforms.size()) ? 3 : 1);
}

Routine Tutorial::Stage2() {
    co_await Wait::FixedStep();
    Ref<Transform> point = CurrentPoint();
    if (!point) {
        PassWayPoint();
        co_return;
    }
    StartUpPoint(*point);
    // The way point is a spot somewhere under the building, so the building is looked for among
    // its parents.
    Ref<Building> building = point->gameObject().GetComponentInParent<Building>(true);
    if (!building)
        Log::Info("Tutorial '{}': way point {} ('{}') is in no building; it is passed",
                  gameObject().name, currentTransform, point->gameObject().name);
    for (;;) {
        // Looked at before the first wait, so a building that already has level 1 is passed at
        // once, as after a relaunch. The index grows only here; walking away returns to stage 1
        // for the same way point.
        if (!building || building->buildingLevel >= 1) {
            ++currentTransform;
            ToStage(currentTransform >= static_cast<int>(tutorTransforms.size()) ? 3 : 1);
            co_return;
        }
        co_await Wait::FixedStep();
        if (!point || !PlayerWithin(*point, contactDistance)) {
            ToStage(1);
            co_return;
        }
    }
}

Routine Tutorial::Stage3() {
    if (clientLine) {
        // Kept for stage 5, which puts it back.
        initialMaxMealCount = clientLine->mealMaxCount;
        clientLine->mealMaxCount = 1;
    }
    Ref<PickUpObjects> stack = PlayerStack();
    if (!stack) Log::Info("Tutorial '{}': no player's stack to watch", gameObject().name);
    const int capacity = stack ? stack->maxCountObjects : 0;
    // The player starts with no room at all, and VisitStorageShelves adds 4 per shelf: 4 at the
    // first, 8 at the second, 12 at the third. This ties what can be carried to the shelves
    // already visited.
    if (stack) stack->maxCountObjects = 0;

    co_await VisitStorageShelves();

    // Back to the capacity set aside above, not the sum the shelves added up to.
    if (stack) stack->maxCountObjects = capacity;
    if (!storageRoom.empty() && storageRoom[0] && storageRoom[0]->parent())
        for (Transform* child : storageRoom[0]->parent()->children())
            if (auto* box = child->gameObject().GetComponent<BoxCollider>()) box->set_enabled(true);

    co_await StockKitchenShelves();
    StopPath();
    ToStage(4);
}

// Brings up one storage shelf at a time: shows it, leads the player there, gives room on the
// stack, then waits until its ingredient is carried. The next shelf appears only after that.
Routine Tutorial::VisitStorageShelves() {
    Ref<PickUpObjects> stack = PlayerStack();
    for (const Ref<Transform>& entry : storageRoom) {
        Ref<Transform> shelf = entry;
        if (!shelf) continue;
        shelf->gameObject().SetActive(true);
        if (Tweens::Instance) Tweens::Instance->PopUpExternal(shelf->gameObject());
        // The last child marks where to stand; with three children it is child 2. A shelf without
        // children is its own way point.
        Ref<Transform> wayPoint =
            shelf->childCount() > 0 ? shelf->child(shelf->childCount() - 1) : shelf.get();
        DrawPathTo(*wayPoint);
        StartPoint(*wayPoint);
        while (!Reached(wayPoint, contactDistance)) co_await Wait::FixedStep();
        // There are two distances: at contactDistance the arrow leaves the player for the shelf,
        // and only within kShelfReach is the room on the stack added.
        if (wayPoint) StartUpPoint(*wayPoint);
        const FoodManager* item = shelf ? ShelfItem(*shelf) : nullptr;
        if (!item)
            Log::Info(
                "Tutorial '{}': storage shelf '{}' names no ingredient; it is not waited "
                "for",
                gameObject().name, shelf ? shelf->gameObject().name : std::string("?"));
        const bool waitForItem = item != nullptr;
        // Dough only fills the variable when the shelf names no ingredient; waitForItem is then
        // false and the value is not used.
        const Food::ingredientsName needed = item ? item->ingName : Food::ingredientsName::Dough;
        while (!Reached(wayPoint, kShelfReach)) co_await Wait::FixedStep();
        // Must come before the wait below: with the stack at 0 there would be no room for the
        // ingredient being waited for.
        if (stack) stack->maxCountObjects += kStorageHoldsMore;
        while (waitForItem && stack && !HoldsIngredient(*stack, needed))
            co_await Wait::Seconds(kShelfCheckSeconds);
    }
}

Routine Tutorial::StockKitchenShelves() {
    Ref<PickUpObjects> stack = PlayerStack();
    // The walk to the first shelf has the arrow beside the player; from then on it stands above
    // each shelf in turn.
    Ref<Transform> first = warehouse.empty() ? Ref<Transform>() : warehouse[0];
    if (first) {
        StartPoint(*first);
        DrawPathTo(*first);
        while (!Reached(first, contactDistance)) co_await Wait::FixedStep();
    }
    for (const Ref<Transform>& entry : warehouse) {
        Ref<Transform> shelf = entry;
        if (!shelf) continue;
        StartUpPoint(*shelf);
        DrawPathTo(*shelf);
        const FoodManager* item = ShelfItem(*shelf);
        if (!item) continue;
        // A shelf counts as stocked once the player carries none of its ingredient, so one whose
        // ingredient was not carried at all is passed at once.
        const Food::ingredientsName name = item->ingName;
        while (stack && HoldsIngredient(*stack, name)) co_await Wait::Seconds(kShelfCheckSeconds);
    }
}

Routine Tutorial::Stage4() {
    Ref<PickUpObjects> stack = PlayerStack();

    // The prep table: a quick first blank, then the player takes it.
    Ref<BlankTable> table =
        blankTable ? blankTable->gameObject().GetComponentInParent<BlankTable>(true) : nullptr;
    if (table) {
        // Only the first blank is quick: the table's own time is set aside here and put back as
        // soon as a blank is seen, before the player takes it.
        const float prepTime = table->timeToCook;
        table->timeToCook = kQuickTime;
        if (tutorManager) tutorManager->SetActive(true);
        // Points at the first place for blanks, or at the table itself when it has none set.
        Transform* slot = !table->blankPositions.empty() && table->blankPositions[0]
                              ? table->blankPositions[0].get()
                              : &table->transform();
        DrawPathTo(*slot);
        StartUpPoint(*slot);
        // A blank taken in the frame it appeared (the player waiting in the output zone) is
        // seen in the player's hands.
        while (table && table->GetBlanksCount() < 1 &&
               !(stack && Holds(*stack, Food::foodType::Blank)))
            co_await Wait::EndOfFrame();
        if (table) table->timeToCook = prepTime;
        while (table && table->GetBlanksCount() > 0) co_await Wait::EndOfFrame();
    } else {
        Log::Info("Tutorial '{}': no prep table; its step is passed", gameObject().name);
        // The later steps need the arrow too, so it is shown even when there is no table.
        if (tutorManager) tutorManager->SetActive(true);
    }

    // The oven: a quick first bake, then the player takes the meal.
    Ref<Furnace> oven =
        furnace ? furnace->gameObject().GetComponentInParent<Furnace>(true) : nullptr;
    if (oven) {
        Transform* input = OvenInput(*oven);
        StartUpPoint(*input);
        const float bakeTime = oven->timeToCook;
        // Shortened before the blank arrives, so that the first bake already runs at the quick
        // time. Each way out of this step puts bakeTime back as long as the oven exists.
        oven->timeToCook = kQuickTime;
        DrawPathTo(*input);
        // A player who bakes the blank in hands (a bake zone) has the meal without the oven's
        // piles: the serving step follows at once.
        while (oven && oven->blanks.empty() && !(stack && HoldsMeal(*stack)))
            co_await Wait::FixedStep();
        // With a blank in the oven, the arrow moves to where the meal comes out. Otherwise the
        // player already holds a meal, or the oven is gone, and there is nothing to take from it.
        if (oven && !oven->blanks.empty()) {
            Transform* mealSlot = !oven->mealPositions.empty() && oven->mealPositions[0]
                                      ? oven->mealPositions[0].get()
                                      : &oven->transform();
            DrawPathTo(*mealSlot);
            StartUpPoint(*mealSlot);
            while (oven && oven->GetMealsCount() < 1 && !(stack && HoldsMeal(*stack)))
                co_await Wait::EndOfFrame();
            // Put back once the first meal is there, without waiting for it to be taken.
            if (oven) oven->timeToCook = bakeTime;
            while (oven && oven->GetMealsCount() > 0) co_await Wait::EndOfFrame();
        } else if (oven) {
            oven->timeToCook = bakeTime;
        }
    } else {
        Log::Info("Tutorial '{}': no oven; its step is passed", gameObject().name);
    }

    // The counter: every carried meal onto the meal shelf.
    if (outputBox) {
        DrawPathTo(*outputBox);
        // The arrow prefers the shelf that the marker belongs to, while the path line ends at the
        // marker itself.
        auto* box = outputBox->gameObject().GetComponentInParent<IngredientBox>(true);
        StartUpPoint(box ? box->transform() : *outputBox);
    }
    while (stack && HoldsMeal(*stack)) co_await Wait::Seconds(kCounterCheckSeconds);

    // The till: a customer pays, the player collects.
    Ref<CashHolder> cash = TillCash();
    if (cash) {
        // Without a till marker, the pile stands in as the place to go.
        Transform& till = kassa ? *kassa : cash->transform();
        DrawPathTo(till);
        StartUpPoint(till);
        // A player already standing on the pile collects the payment in the physics step it
        // becomes ready: the pickup under way shows it was there.
        while (cash && !cash->readyToBePicked && !cash->picking) co_await Wait::FixedStep();
        // Once there is money to collect, the arrow moves from the till to the pile; the step ends
        // when the pile is no longer ready, or is gone.
        if (cash) StartUpPoint(cash->transform());
        StopPath();
        while (cash && cash->readyToBePicked) co_await Wait::FixedStep();
    } else {
        Log::Info("Tutorial '{}': no till's cash pile; its step is passed", gameObject().name);
    }
    HidePointer();
    // From the moment 5 is saved, a relaunch no longer teaches anything and goes straight to
    // StageX.
    ToStage(5);
}

Routine Tutorial::Stage5() {
    // Ends the limit of one meal that stage 3 put on the customer line.
    if (clientLine) clientLine->mealMaxCount = initialMaxMealCount;
    co_await Wait::FixedStep();
    HidePointer();
    StopPath();
    ToStage(6);
}

Routine Tutorial::Stage6() {
    co_await Wait::FixedStep();
    StopPath();
    HidePointer();
    // No routine has this number, so ToStage runs StageX and 7 is the stage saved for a finished
    // tutorial.
    ToStage(7);
}

// The common end, reached after stage 6 and on every launch with a finished tutorial. In the
// second case it writes back the values StartTutor has just read, which changes nothing.
Routine Tutorial::StageX() {
    if (clientLine) {
        clientLine->respawnTime = origRespawnTime;
        clientLine->maxQueryLenght = origClientCount;
    }
    co_await Wait::FixedStep();
    HidePointer();
    StopPath();
    // Also ends arrow routines still waiting for their target to change.
    StopAllRoutines();
}

// ---- the arrow ----------------------------------------------------------------------------

void Tutorial::StartPoint(Transform& target) {
    // Set before the routines start, since each copies it as its own target and runs until
    // curTargetObject is empty or lies elsewhere. Setting a new target is thus what retires the
    // routines of the old one.
    curTargetObject = &target;
    StartRoutine(FollowPlayer());
    StartRoutine(PointTo());
}

void Tutorial::StartUpPoint(Transform& target) {
    curTargetObject = &target;
    StartRoutine(UpPointTo());
}

// Registered under the name StartPoint, for callers that have only an Object; a target without a
// transform is ignored.
void Tutorial::StartPointAt(Object* target) {
    if (Transform* t = TransformOf(target)) StartPoint(*t);
}

void Tutorial::StartUpPointAt(Object* target) {
    if (Transform* t = TransformOf(target)) StartUpPoint(*t);
}

Routine Tutorial::FollowPlayer() {
    const Ref<Transform> target = curTargetObject;
    for (;;) {
        co_await Wait::EndOfFrame();
        if (!target || !curTargetObject ||
            !ApproxEqual(curTargetObject->position(), target->position()))
            co_return;
        Transform* at = PlayerTransform();
        // A missing arrow or player skips the frame but keeps the routine alive, so it carries on
        // once both are there.
        if (!pointer || !at) continue;
        Transform& arrow = pointer->transform();
        // PointTo turns the arrow towards the target, so its forward leads there: with an offset
        // of 2 and the target due +x, the arrow sits 2 units from the player on the +x side.
        arrow.set_position(at->position() + arrow.forward() * static_cast<float>(pointerOffset));
    }
}

Routine Tutorial::PointTo() {
    const Ref<Transform> target = curTargetObject;
    for (;;) {
        co_await Wait::EndOfFrame();
        if (!target || !curTargetObject ||
            !ApproxEqual(curTargetObject->position(), target->position()))
            co_return;
        if (pointer) pointer->transform().LookAt(target->position());
    }
}

Routine Tutorial::UpPointTo() {
    const Ref<Transform> target = curTargetObject;
    for (;;) {
        co_await Wait::EndOfFrame();
        if (!target || !curTargetObject ||
            !ApproxEqual(curTargetObject->position(), target->position()))
            co_return;
        if (!pointer) continue;
        Transform& arrow = pointer->transform();
        // With upHeight at 3, a target at height 1 has the arrow at height 4, turned down towards
        // it. The place is set first because LookAt works from where the arrow stands.
        arrow.set_position(target->position() + vec::up * static_cast<float>(upHeight));
        arrow.LookAt(target->position());
    }
}

// ---- helpers ------------------------------------------------------------------------------

bool Tutorial::Reached(const Ref<Transform>& point, float distance) const {
    // A point that no longer exists counts as reached; otherwise the stage waiting for it would
    // never go on.
    return !point || PlayerWithin(*point, distance);
}

// Null for an index outside the list as well as for an entry whose point is empty; stages 0 to 2
// treat both as a way point to pass.
Transform* Tutorial::CurrentPoint() const {
    if (currentTransform < 0 || currentTransform >= static_cast<int>(tutorTransforms.size()))
        return nullptr;
    return tutorTransforms[static_cast<std::size_t>(currentTransform)].point.get();
}

Transform* Tutorial::PlayerTransform() const {
    // The assigned player comes first, with the MoneyFlow object as the fallback. The stack is
    // looked up from MoneyFlow alone, so it can be missing even when this finds a player.
    if (player) return &player->transform();
    return MoneyFlow::Instance ? &MoneyFlow::Instance->transform() : nullptr;
}

PickUpObjects* Tutorial::PlayerStack() const {
    return MoneyFlow::Instance ? MoneyFlow::Instance->GetComponentInChildren<PickUpObjects>(true)
                               : nullptr;
}

CashHolder* Tutorial::TillCash() const {
    // Looks upwards from the marker for the till, then downwards from the till for its pile. An
    // unset marker goes straight to the customer line's first pile.
    auto* till =
        kassa ? kassa->gameObject().GetComponentInParent<OutputTableWorkSpace>(true) : nullptr;
    if (CashHolder* pile = till ? till->GetComponentInChildren<CashHolder>(true) : nullptr)
        return pile;
    // A pile set beside the till rather than under it: the first hall's pile, where the
    // customer line puts the payments.
    if (clientLine && !clientLine->moneyPacks.empty() && clientLine->moneyPacks[0]) {
        Log::Info(
            "Tutorial '{}': no cash pile under the till; the customer line's first pile "
            "'{}' is watched",
            gameObject().name, clientLine->moneyPacks[0]->gameObject().name);
        return clientLine->moneyPacks[0].get();
    }
    return nullptr;
}

Transform* Tutorial::OvenInput(const Furnace& oven) const {
    // A blank left on the oven's input shelf waits there for a cook; where the player bakes in
    // hands (a Process zone of the oven, switched on by its purchase) is where the arrow leads.
    for (const WorkSpaceCollision* zone : oven.GetComponentsInChildren<WorkSpaceCollision>())
        if (zone->action == WorkSpaceCollision::Action::Process) return &zone->transform();
    // Without a bake zone the first blank place is used, then the oven itself, so the caller
    // always has somewhere to point.
    if (!oven.blankPositions.empty() && oven.blankPositions[0]) return oven.blankPositions[0].get();
    return &oven.transform();
}

// The limit itself counts as within, and height counts too: an offset of (3, 0, 4) is a distance
// of 5. Without a player the answer is false, so stages keep waiting.
bool Tutorial::PlayerWithin(const Transform& point, float distance) const {
    const Transform* at = PlayerTransform();
    return at && Magnitude(at->position() - point.position()) <= distance;
}

void Tutorial::DrawPathTo(Transform& target) {
    Transform* at = PlayerTransform();
    // The line is tied to the player at one end, and a new call replaces the previous target.
    if (lineController && at) lineController->SetEnds(*at, target);
}

void Tutorial::StopPath() {
    if (lineController) lineController->SetWork(false);
}

void Tutorial::HidePointer() {
    if (pointer && tutorManager) tutorManager->SetActive(false);
}

CAFE_REGISTER_RECORD(TutorTransforms) {
    type.Field("name", &TutorTransforms::name).Field("point", &TutorTransforms::point);
}

// StartPoint and StartUpPoint are bound to the versions that take an Object, not to the C++
// methods of the same name.
CAFE_REGISTER(Tutorial) {
    type.Base<Behaviour>()
        .Field("currentStage", &Tutorial::currentStage)
        .Field("currentTransform", &Tutorial::currentTransform)
        .Field("curTargetObject", &Tutorial::curTargetObject)
        .Field("clientLine", &Tutorial::clientLine)
        .Field("pointer", &Tutorial::pointer)
        .Field("tutorManager", &Tutorial::tutorManager)
        .Field("player", &Tutorial::player)
        .Field("pointerOffset", &Tutorial::pointerOffset)
        .Field("upHeight", &Tutorial::upHeight)
        .Field("contactDistance", &Tutorial::contactDistance)
        .Field("warehouse", &Tutorial::warehouse)
        .Field("storageRoom", &Tutorial::storageRoom)
        .Field("blankTable", &Tutorial::blankTable)
        .Field("furnace", &Tutorial::furnace)
        .Field("outputBox", &Tutorial::outputBox)
        .Field("kassa", &Tutorial::kassa)
        .Field("lineController", &Tutorial::lineController)
        .Field("initialMaxMealCount", &Tutorial::initialMaxMealCount)
        .Field("tutorTransforms", &Tutorial::tutorTransforms)
        .Field("mainTutor", &Tutorial::mainTutor)
        .Field("origRespawnTime", &Tutorial::origRespawnTime)
        .Field("origClientCount", &Tutorial::origClientCount)
        .Method("StartTutor", &Tutorial::StartTutor)
        .Method("ToStage", &Tutorial::ToStage)
        .Method("StartPoint", &Tutorial::StartPointAt)
        .Method("StartUpPoint", &Tutorial::StartUpPointAt);
}

}  // namespace cafe
