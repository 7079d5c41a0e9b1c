/*
 * Gives the bot a read-only view of the cafe: where the player is, what is carried, and which
 * stations, cash piles and customers matter now. Find runs first and gathers the scene's objects,
 * hidden ones included; the queries then walk those lists and test at each call what is active or
 * bought, so a station unlocked later shows up without another search. When focused is set, the
 * meal shelf, table, oven and meal count answer for the dish in hand instead of the first match. A
 * missing object gives null, zero or false rather than an error.
 */
#include "app/bot_scene.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/customers/client.hpp"
#include "game/customers/client_line.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/economy/money_flow.hpp"
#include "game/economy/wallet.hpp"
#include "game/minigames/bottle_box.hpp"
#include "game/minigames/ingredient_cut.hpp"
#include "game/minigames/ingredient_drop.hpp"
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

namespace {

// A paying customer this close to the till's head position has reached the pay point.
constexpr float kAtTillDistance = 1.0f;
// Index into the line's queryPoint of the head position that clients5 is measured against, so at
// least five positions must exist.
constexpr int kPayingLine = 4;

// Passing true takes in inactive objects too, so users of these lists must check for activity
// themselves.
template <class T>
std::vector<Ref<T>> All(Scene& scene) {
    std::vector<Ref<T>> out;
    for (T* t : scene.FindObjectsOfType<T>(true)) out.emplace_back(t);
    return out;
}

// Null both for an empty slot and for an item without a FoodManager; callers test the result
// before reading it.
const FoodManager* Identity(const Ref<GameObject>& item) {
    return item ? item->GetComponent<FoodManager>() : nullptr;
}

float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// The x and z come from the middle of the volume but the height from the object itself, so a tall
// or raised trigger doesn't lift the walking target.
Vector3 StandPoint(const Collider& zone) {
    Vector3 p = zone.transform().TransformPoint(zone.center());
    p.y = zone.transform().position().y;
    return p;
}

FloorArea AreaOf(const BoxCollider& zone) {
    const Transform& t = zone.transform();
    // Starts inside out, so the first corner sets both the minimum and the maximum.
    FloorArea area{1e30f, 1e30f, -1e30f, -1e30f};
    for (float sx : {-0.5f, 0.5f})
        for (float sz : {-0.5f, 0.5f}) {
            // Corners go through the transform one by one because the zone may be turned. The
            // result is the upright rectangle around them, which can be larger than the zone: an
            // unscaled 2 by 2 box turned 45 degrees about the vertical gives about 2.83 by 2.83.
            const Vector3 p = t.TransformPoint(zone.center() +
                                               Vector3(sx * zone.size().x, 0, sz * zone.size().z));
            area.minX = std::min(area.minX, p.x);
            area.maxX = std::max(area.maxX, p.x);
            area.minZ = std::min(area.minZ, p.z);
            area.maxZ = std::max(area.maxZ, p.z);
        }
    return area;
}

void BotScene::Find(Scene& scene) {
    buildings = All<Building>(scene);
    shelves = All<IngredientBox>(scene);
    tables = All<BlankTable>(scene);
    ovens = All<Furnace>(scene);
    zones = All<WorkSpaceCollision>(scene);
    piles = All<CashHolder>(scene);
    till = scene.FindObjectOfType<OutputTableWorkSpace>(true);
    trash = scene.FindObjectOfType<TrashCan>(true);
    line = scene.FindObjectOfType<ClientLine>(true);
    cutGame = scene.FindObjectOfType<IngredientCut>(true);
    toppingGame = scene.FindObjectOfType<IngredientDrop>(true);
    tutorial = scene.FindObjectOfType<Tutorial>(true);
    // MoneyFlow::Instance must be set before this runs; without a player the stack and movement
    // are not looked up, and with no stack the carry counts and free space read zero.
    if (MoneyFlow::Instance) player = &MoneyFlow::Instance->gameObject();
    if (player) {
        stack = player->GetComponentInChildren<PickUpObjects>(true);
        movement = player->GetComponentInChildren<PlayerMovement>(true);
    }
}

// ---- the player -------------------------------------------------------------------------------

Vector3 BotScene::PlayerPosition() const {
    return player ? player->transform().position() : Vector3(0, 0, 0);
}

int BotScene::Coins() const { return Wallet::Instance ? Wallet::Instance->coins : 0; }

int BotScene::Carried(Food::foodType type) const {
    if (!stack) return 0;
    return static_cast<int>(std::count_if(
        stack->inventory.begin(), stack->inventory.end(), [type](const Ref<GameObject>& item) {
            const FoodManager* f = Identity(item);
            // A bottle box is carried like a meal but is
            // for the fridge, never for a meal shelf.
            return f && f->type == type && !item->GetComponent<BottleBox>();
        }));
}

int BotScene::CarriedIngredient(Food::ingredientsName name) const {
    if (!stack) return 0;
    return static_cast<int>(std::count_if(
        stack->inventory.begin(), stack->inventory.end(), [name](const Ref<GameObject>& item) {
            const FoodManager* f = Identity(item);
            // The type is tested as well as the name, so a meal or blank whose ingName happens to
            // match is not counted.
            return f && f->type == Food::foodType::Ingredient && f->ingName == name;
        }));
}

// Looks only at the first inventory entry. Unlike Carried, it makes no exception for a bottle box,
// which answers by its own type.
bool BotScene::BottomIs(Food::foodType type) const {
    if (!stack || stack->inventory.empty()) return false;
    const FoodManager* f = Identity(stack->inventory.front());
    return f && f->type == type;
}

int BotScene::FreeSpace() const { return stack ? stack->GetEmptySpace() : 0; }

// ---- stations ---------------------------------------------------------------------------------

bool BotScene::Usable(const GameObject* object) const {
    if (!object || !object->activeInHierarchy()) return false;
    // A station of a building counts once the building is bought.
    const Building* b = object->GetComponentInParent<Building>(true);
    return !b || b->buildingLevel > 0;
}

// Returns the first match in list order. The price is not compared with the wallet here, so a
// building can be returned before the player can pay for it.
Building* BotScene::ForSale() const {
    for (const Ref<Building>& b : buildings)
        if (b && b->gameObject().activeInHierarchy() && b->buildingLevel == 0 && b->demoObject &&
            b->demoObject->activeInHierarchy() && b->buildCollider && b->buildCollider->enabled())
            return b.get();
    return nullptr;
}

Vector3 BotScene::BuyPoint(const Building& b) const {
    if (b.buildCollider) return StandPoint(*b.buildCollider);
    return b.transform().position();
}

IngredientBox* BotScene::KitchenShelfFor(Food::ingredientsName name) const {
    for (const Ref<IngredientBox>& s : shelves)
        if (s && !s->infinite && !s->isFood && Usable(&s->gameObject()) &&
            s->GetFoodType() == Food::foodType::Ingredient && s->GetIngredientName() == name)
            return s.get();
    return nullptr;
}

// The infinite flag is what separates this from KitchenShelfFor, so the two never return the same
// shelf for an ingredient.
IngredientBox* BotScene::StorageShelfFor(Food::ingredientsName name) const {
    for (const Ref<IngredientBox>& s : shelves)
        if (s && s->infinite && Usable(&s->gameObject()) &&
            s->GetFoodType() == Food::foodType::Ingredient && s->GetIngredientName() == name)
            return s.get();
    return nullptr;
}

IngredientBox* BotScene::MealShelf() const {
    // With the focus on, a null dishShelf is the answer; there is no fallback to another dish's
    // shelf.
    if (focused) return dishShelf.get();
    for (const Ref<IngredientBox>& s : shelves)
        if (s && !s->infinite && s->isFood && Usable(&s->gameObject())) return s.get();
    return nullptr;
}

BlankTable* BotScene::Table() const {
    for (const Ref<BlankTable>& t : tables)
        if (t && t->buildingLevel > 0 && t->gameObject().activeInHierarchy() &&
            (!focused || t->outputFoodName == dish))
            return t.get();
    return nullptr;
}

Furnace* BotScene::Oven() const {
    for (const Ref<Furnace>& f : ovens)
        if (f && f->buildingLevel > 0 && f->gameObject().activeInHierarchy() &&
            (!focused || f->outputFoodName == dish))
            return f.get();
    return nullptr;
}

WorkSpaceCollision* BotScene::Zone(const GameObject& station, int action) const {
    for (const Ref<WorkSpaceCollision>& z : zones) {
        if (!z || static_cast<int>(z->action) != action || !z->gameObject().activeInHierarchy())
            continue;
        // An explicit workSpace link wins; only a zone without one belongs to the work space above
        // it in the hierarchy.
        const WorkSpace* served =
            z->workSpace ? z->workSpace.get() : z->GetComponentInParent<WorkSpace>(true);
        if (served && &served->gameObject() == &station) return z.get();
    }
    return nullptr;
}

CashHolder* BotScene::Starter() const {
    for (const Ref<CashHolder>& p : piles)
        if (p && p->starter && p->gameObject().activeInHierarchy()) return p.get();
    return nullptr;
}

CashHolder* BotScene::TillPile() const {
    // A pile already chosen for this decision comes before the search below.
    if (pile) return pile.get();
    // The pile the first hall's customers pay into, else any pile that is not the starter.
    if (line && !line->moneyPacks.empty() && line->moneyPacks.front())
        return line->moneyPacks.front().get();
    for (const Ref<CashHolder>& p : piles)
        if (p && !p->starter && p->gameObject().activeInHierarchy()) return p.get();
    return nullptr;
}

long long BotScene::PileMoney(const CashHolder& pile) const {
    // Widened before multiplying, so a large pile can't overflow an int. Twelve packs worth 5 with
    // 3 in the buffer give 63.
    return static_cast<long long>(pile.moneyPackValue) *
               static_cast<long long>(pile.packsRbs.size()) +
           pile.cashBuffer;
}

bool BotScene::PileReady(const CashHolder& pile) const {
    // Money held only in cashBuffer doesn't make a pile ready, so PileMoney can be above zero
    // while this is false.
    return pile.readyToBePicked && !pile.placing && !pile.picking && !pile.packsRbs.empty();
}

// ---- customers --------------------------------------------------------------------------------

bool BotScene::CustomerAtTill() const {
    if (payerAtTill) return true;
    if (!line || line->clients5.empty() || !line->clients5.front()) return false;
    const auto& heads = line->queryPoint;
    // Guards the index: with four positions or fewer there is no entry 4 to measure from.
    if (static_cast<int>(heads.size()) <= kPayingLine || !heads[kPayingLine]) return false;
    const Vector3 at = line->clients5.front()->transform().position();
    return FlatDistance(at, heads[kPayingLine]->position()) <= kAtTillDistance;
}

int BotScene::MealsWanted() const {
    if (focused) return dishWanted;
    if (!line) return 0;
    // Summed wide and capped: an order count is whatever the customer holds.
    long long wanted = 0;
    for (const auto* queue : {&line->clients, &line->clients2})
        for (const Ref<Client>& c : *queue) {
            if (!c) continue;
            // A customer who hasn't checked the menu, or has no order count, is taken to want one
            // meal. With one such customer, one wanting 3 and one whose count is -1, the sum is 1
            // + 3 + 0 = 4.
            if (!c->menuChecked || c->orderCount.empty())
                wanted += 1;
            else
                wanted += std::max(0, c->orderCount.front());
        }
    // The cap of 1,048,576 keeps the narrowing to int in range.
    return static_cast<int>(std::min<long long>(wanted, 1 << 20));
}

// ---- the tutorial ----------------------------------------------------------------------------

Tutorial* BotScene::RunningTutorial() const {
    constexpr int kFinished = 7;
    if (!tutorial || !tutorial->gameObject().activeInHierarchy()) return nullptr;
    // Stage 6 still counts as running; from 7 on the result is null.
    return tutorial->currentStage < kFinished ? tutorial.get() : nullptr;
}

Transform* BotScene::TutorWayPoint(const Tutorial& tutor) const {
    const int i = tutor.currentTransform;
    // The index comes from the tutorial's own state, so it is checked at both ends; an empty list
    // gives null as well.
    if (i < 0 || i >= static_cast<int>(tutor.tutorTransforms.size())) return nullptr;
    return tutor.tutorTransforms[static_cast<std::size_t>(i)].point.get();
}

}  // namespace cafe::app
