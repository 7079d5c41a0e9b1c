#include "app/cafe_bot.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/button.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/minigames/bottle_box.hpp"
#include "game/minigames/bottle_placer.hpp"
#include "game/minigames/ingredient_cut.hpp"
#include "game/minigames/ingredient_drop.hpp"
#include "game/minigames/pizza_cut.hpp"
#include "game/progression/quest_system.hpp"
#include "game/progression/tutorial.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/building.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/ingredient_box.hpp"
#include "game/stations/output_table_work_space.hpp"
#include "game/stations/trash_can.hpp"
#include "game/stations/work_space_collision.hpp"

namespace cafe::app {

using namespace engine;
using Action = WorkSpaceCollision::Action;

namespace {

// How many of each ingredient the bot keeps on the kitchen shelves.
constexpr int kStockTarget = 6;
// Meals (or blanks on their way to be meals) kept ready beyond what customers ask for, so that
// the next customer does not wait for a whole round of cutting and baking.
constexpr int kMealReserve = 2;
// The till's cash is fetched once this much lies there (sooner when a purchase needs it).
constexpr int kCollectAt = 24;
// Blanks cut in a row before the bot takes them to the oven.
constexpr int kCutBatch = 2;
// A new decision every few frames, as a person's glance at the cafe; the walk is steered in
// every frame in between.
constexpr int kDecideEvery = 4;
// How close to a pile's middle the player walks: well inside its pickup zone.
constexpr float kPileTolerance = 0.4f;
// How close to a point on the way the player walks before going on.
constexpr float kViaTolerance = 0.5f;

const std::array<Food::ingredientsName, 3> kPizzaIngredients = {
    Food::ingredientsName::Dough, Food::ingredientsName::Tomato, Food::ingredientsName::Cheese};

template <class C>
const C* ColliderOf(const Component* c) {
    return c ? c->GetComponent<C>() : nullptr;
}

bool At(const Collider* zone, CafeBot::Job job, CafeBot::Task& task, float tolerance = 0.3f) {
    if (!zone) return false;
    task = {job, StandPoint(*zone), tolerance};
    return true;
}

}  // namespace

const char* CafeBot::Name(Job job) {
    // In the order of Job.
    static constexpr const char* kNames[] = {
        "wait", "pick_starter", "serve",       "buy",   "collect", "shelve",
        "bake", "take_meals",   "take_blanks", "stock", "fetch",   "trash",
        "cut",  "follow",       "claim",       "hire",  "idle"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(Job::Count));
    const auto i = static_cast<std::size_t>(job);
    return i < std::size(kNames) ? kNames[i] : "?";
}

// Made and destroyed here, where every kind of thing the bot holds a reference to is known.
CafeBot::CafeBot() = default;
CafeBot::~CafeBot() = default;

void CafeBot::Begin(Engine& engine) {
    scene_.Find(engine.scene());
    halls_.Find(engine.scene(), scene_);
    questHand_.Find(engine.scene());
    hireHand_.Find(engine.scene());
    pizza_.Find(engine.scene());
    fridge_.Find(engine.scene());
    if (scene_.movement) walker_.set_reach(scene_.movement->mult);
    if (scene_.player)
        if (const auto* body = scene_.player->GetComponent<CapsuleCollider>()) {
            walker_.set_body(body->radius());
            body_ = body->radius();
        }
    frameTime_ = engine.fixedFrameTime().value_or(frameTime_);
}

void CafeBot::BeforeFrame(Engine& engine) {
    if (!scene_.player) return;
    halls_.FollowTheGame(scene_);
    const bool cutting = scene_.cutGame && scene_.cutGame->gameInProgress;
    if (cutting && !wasCutting_) ++games_;
    wasCutting_ = cutting;

    // The rating prompt is answered, and bonuses (whose panel stops the player) and the profit
    // booster are taken when offered, where the bot stands.
    if (extrasHand_.Play(engine.scene())) {
        walker_.Stop();
        Note(Job::Wait);
        held_ = true;
        return;
    }
    if (PlayerHeld()) {
        walker_.Stop();
        knife_.Play(scene_.cutGame.get(), scene_.toppingGame.get());
        PlaySlicing();
        PlayFridge();
        // The time at the cutting board, camera flights included, is the cutting job's; a
        // camera show is waiting.
        Note(CuttingGameOn() ? Job::Cut : Job::Wait);
        held_ = true;
        return;
    }
    knife_.Release();
    pizza_.Release();
    fridge_.Release();
    // Rewards are claimed between jobs, standing where the bot is.
    if (questHand_.Play()) {
        walker_.Stop();
        Note(Job::Claim);
        held_ = true;
        return;
    }
    // Workers are hired and upgraded on the hiring panel, which the walk into its spot opens.
    if (hireHand_.Play()) {
        walker_.Stop();
        Note(Job::Hire);
        held_ = true;
        return;
    }
    if (--decideIn_ <= 0 || held_) {
        halls_.Focus(scene_);
        task_ = Choose();
        avoid_ = KeepOut(task_.job);
        // Meals for the car are walked round the hall's shelves that would take them.
        walkTo_ = task_.where;
        walkTolerance_ = task_.tolerance;
        Vector3 via;
        if (halls_.ViaPoint(scene_, scene_.PlayerPosition(), task_.where, body_, via)) {
            walkTo_ = via;
            walkTolerance_ = kViaTolerance;
        }
        decideIn_ = kDecideEvery;
    }
    held_ = false;
    Note(task_.job);
    walker_.Toward(scene_.PlayerPosition(), walkTo_, walkTolerance_, avoid_);
}

void CafeBot::Note(Job job) {
    job_ = job;
    ++frames_[static_cast<int>(job)];
}

// A mini-game (or the first customer's camera show) has the player; hands off the stick.
bool CafeBot::PlayerHeld() const {
    if (BotKnife::Busy(scene_.cutGame.get(), scene_.toppingGame.get())) return true;
    return scene_.movement && !scene_.movement->enabled();
}

bool CafeBot::CuttingGameOn() const {
    return (scene_.cutGame && scene_.cutGame->gameInProgress) ||
           (scene_.toppingGame && scene_.toppingGame->gameInProgress);
}

CafeBot::Task CafeBot::Choose() {
    Task task;
    fridgeErrand_ = false;
    if (const CashHolder* starter = scene_.Starter())
        if (At(ColliderOf<CapsuleCollider>(starter), Job::PickStarter, task, kPileTolerance))
            return task;
    if (scene_.CustomerAtTill() && scene_.till &&
        At(ColliderOf<BoxCollider>(scene_.till.get()), Job::Serve, task))
        return task;
    if (Following(task)) return task;
    if (Buying(task) || Hiring(task) || Collecting(task, kCollectAt)) return task;
    if (TakingAllBlanks(task)) return task;
    if (StockingTheFridge(task, true)) return task;
    // With every customer's meal on its way, or the fridge sold out, the hands go to the fridge.
    if ((MealsShort() <= 0 || fridge_.Empty()) && scene_.Carried(Food::foodType::Blank) == 0 &&
        StockingTheFridge(task, false))
        return task;
    if (Carrying(task) || Stocking(task) || Producing(task)) return task;
    // Full hands that no job above takes from (boxes the fridge will not have under blanks
    // no oven bakes, picked up on the way) would keep the bot idle for good: the bin takes them.
    if (scene_.FreeSpace() <= 0 && scene_.trash &&
        At(ColliderOf<BoxCollider>(scene_.trash.get()), Job::Trash, task))
        return task;
    if (StockingTheFridge(task, false)) return task;
    if (Collecting(task, 1)) return task;
    // Hands that no job above takes from though not full would keep the bot idle at the till
    // for good while the hall waits for meals: the bin takes them.
    if (scene_.Stack() && scene_.Stack()->count() > 0 && scene_.trash &&
        At(ColliderOf<BoxCollider>(scene_.trash.get()), Job::Trash, task))
        return task;
    if (scene_.till && At(ColliderOf<BoxCollider>(scene_.till.get()), Job::Idle, task)) return task;
    return {Job::Idle, scene_.PlayerPosition(), 1.0f};
}

// ---- the tutorial ---------------------------------------------------------------------------
// While the tutorial runs, the bot goes where its arrow and path line lead and does there what
// the stage waits for; what a stage leaves to the player (earning a price, stocking the kitchen
// shelves with what is carried, baking, putting meals out) is the usual play.

bool CafeBot::Following(Task& task) {
    const Tutorial* tutor = scene_.RunningTutorial();
    if (!tutor) return false;
    switch (tutor->currentStage) {
        case 0:
            return PickingTheWayPoint(*tutor, task);
        case 1:
        case 2:
            return BuyingTheWayPoint(*tutor, task);
        case 3:
            return VisitingTheStorageShelf(*tutor, task);
        case 4:
            return DoingWhatTheArrowShows(*tutor, task);
        default:  // stages 5 and 6 pass by themselves
            return false;
    }
}

// Stage 0: the starting cash on the floor (walked through), or wherever the first way point is.
bool CafeBot::PickingTheWayPoint(const Tutorial& tutor, Task& task) const {
    Transform* point = scene_.TutorWayPoint(tutor);
    if (!point || !point->gameObject().activeInHierarchy()) return false;
    if (const CashHolder* pile = point->gameObject().GetComponentInChildren<CashHolder>())
        if (At(ColliderOf<CapsuleCollider>(pile), Job::PickStarter, task, kPileTolerance))
            return true;
    task = {Job::Follow, point->position(), 0.3f};
    return true;
}

// Stages 1 and 2: the building at the way point, bought once the wallet allows (until then
// the usual play earns its price). A point in no building is walked to.
bool CafeBot::BuyingTheWayPoint(const Tutorial& tutor, Task& task) {
    Transform* point = scene_.TutorWayPoint(tutor);
    if (!point) return false;
    const Building* b = point->gameObject().GetComponentInParent<Building>(true);
    if (b && b->buildingLevel > 0) return false;  // the tutorial moves on by itself
    if (b && b->gameObject().activeInHierarchy() && b->buildCollider) return BuyingThis(*b, task);
    task = {Job::Follow, point->position(), 0.3f};
    return true;
}

// Stage 3, first half: stands at the storage shelf the arrow shows until it gives (the stack
// holds nothing until the player reaches each one in turn). The second half, the kitchen
// shelves, is the usual stocking of what is carried.
bool CafeBot::VisitingTheStorageShelf(const Tutorial& tutor, Task& task) {
    Transform* shown = tutor.curTargetObject.get();
    const IngredientBox* shelf =
        shown ? shown->gameObject().GetComponentInParent<IngredientBox>(true) : nullptr;
    if (!shelf || !shelf->infinite || !shelf->gameObject().activeInHierarchy()) return false;
    fetching_ = false;
    return At(ColliderOf<BoxCollider>(shelf), Job::Fetch, task, 0.2f);
}

// Stage 4: the arrow shows the prep table, the oven, the counter and the till in turn. At the
// table the bot cuts one blank and takes it; at the till it stands in the till's zone until a
// customer has paid and then collects the pile. The oven and the counter take what is carried
// as usual.
bool CafeBot::DoingWhatTheArrowShows(const Tutorial& tutor, Task& task) {
    Transform* shown = tutor.curTargetObject.get();
    if (!shown) return false;
    GameObject& object = shown->gameObject();
    if (object.GetComponentInParent<CashHolder>(true) ||
        object.GetComponentInParent<OutputTableWorkSpace>(true)) {
        if (Collecting(task, 1)) return true;
        return scene_.till && At(ColliderOf<BoxCollider>(scene_.till.get()), Job::Serve, task);
    }
    const BlankTable* table = object.GetComponentInParent<BlankTable>(true);
    if (!table || scene_.Carried(Food::foodType::Blank) > 0) return false;
    const int action = static_cast<int>(table->GetBlanksCount() > 0 ? Action::Out : Action::In);
    const WorkSpaceCollision* zone = scene_.Zone(table->gameObject(), action);
    if (table->GetBlanksCount() > 0)
        return At(ColliderOf<BoxCollider>(zone), Job::TakeBlanks, task);
    return At(ColliderOf<BoxCollider>(zone), Job::Cut, task, 0.2f);
}

// Buys the building for sale once the wallet holds its price (and one tick more, which the
// last tick may take); fetches the till's cash first when that makes up the difference.
bool CafeBot::Buying(Task& task) {
    const Building* b = scene_.ForSale();
    return b && BuyingThis(*b, task);
}

bool CafeBot::BuyingThis(const Building& b, Task& task) {
    // In 64 bits: a saved price or pile may be anywhere in the 32-bit range.
    const long long need = static_cast<long long>(b.buildingCost) -
                           static_cast<long long>(Building::TickAmount(b.buildingCost));
    const long long coins = scene_.Coins();
    if (coins >= need) {
        task = {Job::Buy, scene_.BuyPoint(b), 0.3f};
        return true;
    }
    const CashHolder* pile = scene_.TillPile();
    if (pile && scene_.PileReady(*pile) && coins + scene_.PileMoney(*pile) >= need)
        return At(ColliderOf<CapsuleCollider>(pile), Job::Collect, task, kPileTolerance);
    return false;
}

// Walks into a hiring spot when the wallet pays for a worker or a level there (or a level waits
// for a rewarded video); the hand does the rest once the panel is open.
bool CafeBot::Hiring(Task& task) {
    if (const std::optional<Vector3> to =
            hireHand_.WalkTo(scene_.Coins(), scene_.PlayerPosition())) {
        task = {Job::Hire, *to, 0.3f};
        return true;
    }
    return false;
}

// Walks through the till's cash pile once it is ready and holds at least `atLeast`.
bool CafeBot::Collecting(Task& task, int atLeast) {
    const CashHolder* pile = scene_.TillPile();
    if (!pile || !scene_.PileReady(*pile) || scene_.PileMoney(*pile) < atLeast) return false;
    return At(ColliderOf<CapsuleCollider>(pile), Job::Collect, task, kPileTolerance);
}

// What the carried stack calls for: meals to the counter, a blank at the bottom to the oven,
// ingredients to their shelf (or, when no shelf wants them, to the bin).
bool CafeBot::Carrying(Task& task) {
    if (scene_.Carried(Food::foodType::Meal) > 0) {
        // The dish's shelf, when it takes one of the meals carried: standing at a shelf of
        // another dish would wait there for good.
        if (const IngredientBox* shelf = scene_.MealShelf();
            shelf && !shelf->IsFull() && TakesACarriedMeal(*shelf))
            return At(ColliderOf<BoxCollider>(shelf), Job::Shelve, task);
        if (const IngredientBox* other = ShelfWithRoomForCarriedMeals())
            return At(ColliderOf<BoxCollider>(other), Job::Shelve, task);
        // Meals no shelf has room for (the staff keeps the shelves full) would fill the hands
        // for good and stop every other job: the bin takes them.
        if (scene_.Carried(Food::foodType::Meal) == scene_.Stack()->count() ||
            scene_.FreeSpace() <= 0)
            if (scene_.trash)
                return At(ColliderOf<BoxCollider>(scene_.trash.get()), Job::Trash, task);
    }
    // Blanks over a bottle box the full fridge would not have (it takes boxes from anywhere in
    // the stack when it has room): the oven bakes from the bottom, so nothing would ever take
    // from these hands, and the cutting game went on piling blanks on them. The bin takes them.
    if (scene_.Carried(Food::foodType::Blank) > 0 && BottomIsABox() && scene_.trash)
        return At(ColliderOf<BoxCollider>(scene_.trash.get()), Job::Trash, task);
    if (scene_.BottomIs(Food::foodType::Blank))
        if (const Furnace* oven = scene_.Oven())
            if (const WorkSpaceCollision* zone =
                    scene_.Zone(oven->gameObject(), static_cast<int>(Action::Process)))
                return At(ColliderOf<BoxCollider>(zone), Job::Bake, task);
    if (scene_.Carried(Food::foodType::Ingredient) == 0) return false;
    if (fetching_ && scene_.CarriedIngredient(fetchKind_) < fetchWanted_ && scene_.FreeSpace() > 0)
        if (const IngredientBox* source = scene_.StorageShelfFor(fetchKind_))
            return At(ColliderOf<BoxCollider>(source), Job::Fetch, task, 0.2f);
    fetching_ = false;
    for (Food::ingredientsName kind : kPizzaIngredients) {
        if (scene_.CarriedIngredient(kind) == 0) continue;
        if (const IngredientBox* shelf = scene_.KitchenShelfFor(kind); shelf && !shelf->IsFull())
            return At(ColliderOf<BoxCollider>(shelf), Job::Stock, task);
    }
    return scene_.trash && At(ColliderOf<BoxCollider>(scene_.trash.get()), Job::Trash, task);
}

bool CafeBot::BottomIsABox() const {
    const PickUpObjects* stack = scene_.Stack();
    return stack && !stack->inventory.empty() && stack->inventory.front() &&
           stack->inventory.front()->GetComponent<BottleBox>() != nullptr;
}

// A usable meal shelf with room for one of the meals carried, or null.
const IngredientBox* CafeBot::ShelfWithRoomForCarriedMeals() const {
    for (const Ref<IngredientBox>& s : scene_.shelves) {
        if (!s || s->infinite || !s->isFood || s->IsFull() || !scene_.Usable(&s->gameObject()))
            continue;
        if (TakesACarriedMeal(*s)) return s.get();
    }
    return nullptr;
}

bool CafeBot::TakesACarriedMeal(const IngredientBox& shelf) const {
    const PickUpObjects* stack = scene_.Stack();
    if (!stack) return false;
    return std::any_of(
        stack->inventory.begin(), stack->inventory.end(), [&](const Ref<GameObject>& item) {
            const FoodManager* f = item ? item->GetComponent<FoodManager>() : nullptr;
            return f && f->type == Food::foodType::Meal && !item->GetComponent<BottleBox>() &&
                   f->foodName == shelf.GetFoodName();
        });
}

// Once at the prep table's output, every blank there is taken before the oven calls: one
// walk for the lot.
bool CafeBot::TakingAllBlanks(Task& task) {
    if (task_.job != Job::TakeBlanks || halls_.CarFirst()) return false;
    const BlankTable* table = scene_.Table();
    if (!table || table->GetBlanksCount() == 0 || scene_.FreeSpace() <= 0) return false;
    const WorkSpaceCollision* out = scene_.Zone(table->gameObject(), static_cast<int>(Action::Out));
    return At(ColliderOf<BoxCollider>(out), Job::TakeBlanks, task);
}

// Blanks: meals already baked on the oven first; else cut a few while customers want more
// than is on its way, then carry them off.
bool CafeBot::Producing(Task& task) {
    const BlankTable* table = scene_.Table();
    const Furnace* oven = scene_.Oven();
    if (!table || !oven || !scene_.MealShelf()) return false;
    // Only what is in hand is finished while a car waits for another dish.
    if (halls_.CarFirst()) return false;
    if (!oven->meals.empty() && scene_.FreeSpace() > 0 && CanTakeMeals(*oven))
        return At(
            ColliderOf<BoxCollider>(scene_.Zone(oven->gameObject(), static_cast<int>(Action::Out))),
            Job::TakeMeals, task);
    const int onTable = table->GetBlanksCount();
    if (MealsShort() > 0 && onTable < kCutBatch && scene_.FreeSpace() > onTable)
        if (const WorkSpaceCollision* in =
                scene_.Zone(table->gameObject(), static_cast<int>(Action::In)))
            return At(ColliderOf<BoxCollider>(in), Job::Cut, task, 0.2f);
    if (onTable > 0 && scene_.FreeSpace() > 0)
        if (const WorkSpaceCollision* out =
                scene_.Zone(table->gameObject(), static_cast<int>(Action::Out)))
            return At(ColliderOf<BoxCollider>(out), Job::TakeBlanks, task);
    return false;
}

// Keeps the kitchen shelves stocked from the storage room's endless shelves (with nothing
// else in hand, so that blanks and meals do not share the stack with ingredients).
bool CafeBot::Stocking(Task& task) {
    if (scene_.FreeSpace() <= 0 || scene_.Carried(Food::foodType::Blank) > 0) return false;
    for (Food::ingredientsName kind : kPizzaIngredients) {
        const IngredientBox* shelf = scene_.KitchenShelfFor(kind);
        const IngredientBox* source = scene_.StorageShelfFor(kind);
        if (!shelf || !source) continue;
        const int target = std::clamp(shelf->maxIngCount, 0, kStockTarget);
        const int missing = target - shelf->GetInredientsCount() - scene_.CarriedIngredient(kind);
        if (missing <= 0) continue;
        fetching_ = true;
        fetchKind_ = kind;
        fetchWanted_ = std::min(missing, scene_.FreeSpace());
        return At(ColliderOf<BoxCollider>(source), Job::Fetch, task, 0.2f);
    }
    return false;
}

// The oven hands meals out at its output zone; one with a pizza-slicing game may offer that
// game after a meal, which the bot then plays (PlaySlicing).
bool CafeBot::CanTakeMeals(const Furnace& oven) const {
    return scene_.Zone(oven.gameObject(), static_cast<int>(Action::Out)) != nullptr;
}

bool CafeBot::StockingTheFridge(Task& task, bool carrying) {
    const PickUpObjects* stack = scene_.Stack();
    if (!stack || (BotFridge::Boxes(*stack) > 0) != carrying) return false;
    Vector3 where;
    bool fetch = false;
    if (!fridge_.Errand(*stack, where, fetch)) {
        // Boxes the full fridge cannot take would fill the hands for good (water sells
        // slowly): only boxes carried go into the bin.
        if (!carrying || BotFridge::Boxes(*stack) != stack->count() || !scene_.trash) return false;
        return At(ColliderOf<BoxCollider>(scene_.trash.get()), Job::Trash, task);
    }
    task = {fetch ? Job::Fetch : Job::Stock, where, 0.2f};
    fridgeErrand_ = true;
    return true;
}

void CafeBot::PlayFridge() {
    if (BottlePlacer* fridge = fridge_.Running())
        fridge_.Play(*fridge);
    else
        fridge_.Release();
}

void CafeBot::PlaySlicing() {
    if (PizzaCut* game = pizza_.Running())
        pizza_.Play(*game);
    else
        pizza_.Release();
}

int CafeBot::MealsOnTheirWay() const {
    const IngredientBox* shelf = scene_.MealShelf();
    const BlankTable* table = scene_.Table();
    const Furnace* oven = scene_.Oven();
    // Blanks on the oven's input slots are not counted: only a cook bakes those, and the bot
    // never leaves any there (it keeps out of that zone).
    return (shelf ? shelf->GetInredientsCount() : 0) + scene_.Carried(Food::foodType::Meal) +
           scene_.Carried(Food::foodType::Blank) + (table ? table->GetBlanksCount() : 0) +
           (oven && CanTakeMeals(*oven) ? static_cast<int>(oven->meals.size()) : 0);
}

int CafeBot::MealsShort() const { return scene_.MealsWanted() + kMealReserve - MealsOnTheirWay(); }

// Zones that act on whoever steps in and that the job at hand has no use for: the prep table's
// cutting zone (it starts a game, so a blank nobody asked for), the oven's input (blanks left
// there wait for a cook), and the bin (it takes the stack).
std::vector<FloorArea> CafeBot::KeepOut(Job job) const {
    std::vector<FloorArea> out;
    auto add = [&out](const WorkSpaceCollision* zone) {
        if (const BoxCollider* box = ColliderOf<BoxCollider>(zone)) out.push_back(AreaOf(*box));
    };
    if (const BlankTable* table = scene_.Table(); table && job != Job::Cut)
        add(scene_.Zone(table->gameObject(), static_cast<int>(Action::In)));
    if (const Furnace* oven = scene_.Oven()) {
        add(scene_.Zone(oven->gameObject(), static_cast<int>(Action::In)));
    }
    // The fridge's zone starts its game and its box shelf hands out boxes: only for the fridge.
    if (!fridgeErrand_)
        for (const BoxCollider* zone : {fridge_.GameZone(), fridge_.ShelfZone()})
            if (zone) out.push_back(AreaOf(*zone));
    if (scene_.trash && job != Job::Trash)
        if (const BoxCollider* box = ColliderOf<BoxCollider>(scene_.trash.get()))
            out.push_back(AreaOf(*box));
    halls_.KeepOut(scene_, job == Job::Cut, out);
    return out;
}

std::vector<BotFigure> CafeBot::Report() const {
    int bought = 0;
    for (const auto& b : scene_.buildings)
        if (b && b->buildingLevel > 0) ++bought;
    std::vector<BotFigure> lines = {
        BotFigure::Text("job", Name(job_)),
        BotFigure::Number("bought", bought),
        BotFigure::Number("cut_games", games_),
        BotFigure::Number("sweeps", knife_.sweeps()),
        BotFigure::Number("taps", knife_.taps()),
        BotFigure::Number("pizza_games", pizza_.games()),
        BotFigure::Number("pizza_swipes", pizza_.swipes()),
        BotFigure::Number("stocking_games", fridge_.games()),
        BotFigure::Number("stocking_swipes", fridge_.swipes()),
    };
    // Where the time went, in whole game seconds at the fixed frame time.
    std::vector<std::pair<std::string, long long>> seconds;
    for (int j = 0; j < static_cast<int>(Job::Count); ++j)
        if (frames_[j] != 0)
            seconds.emplace_back(Name(static_cast<Job>(j)),
                                 std::llround(static_cast<double>(frames_[j]) * frameTime_));
    lines.push_back(BotFigure::Numbers("seconds", seconds, "s"));
    return lines;
}

namespace {
const bool registered = [] {
    RegisterBot([]() -> std::unique_ptr<Bot> { return std::make_unique<CafeBot>(); });
    return true;
}();
}  // namespace

}  // namespace cafe::app
