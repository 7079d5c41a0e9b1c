/*
 * Chooses which dish, shelf, till, money pile and mini-game the bot attends to, and writes the
 * choice into the BotScene it is given. Find caches the games, tills and car line; it needs the
 * view's tables filled beforehand, because their number decides whether a dish is chosen at all.
 * Focus weighs what the hall's queues and the car want against the meals already made or under
 * way. KeepOut and ViaPoint then use the same car and shelf data to steer walks away from zones
 * that would start work or take meals meant for the car.
 */
#include "app/bot_halls.hpp"

#include <algorithm>
#include <climits>

#include "app/bot_scene.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/navmesh.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/menu.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/customers/car_client.hpp"
#include "game/customers/car_line.hpp"
#include "game/customers/client.hpp"
#include "game/customers/client_line.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/minigames/ingredient_cut.hpp"
#include "game/minigames/ingredient_drop.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/ingredient_box.hpp"
#include "game/stations/output_table_work_space.hpp"
#include "game/stations/work_space_collision.hpp"

namespace cafe::app {

using namespace engine;
using Action = WorkSpaceCollision::Action;

namespace {

constexpr int kReserve = 2;              // meals kept ready beyond what is asked for
constexpr float kAtHeadDistance = 1.0f;  // a payer this close to its head position waits

template <class T>
std::vector<Ref<T>> AllOf(Scene& scene) {
    std::vector<Ref<T>> out;
    for (T* c : scene.FindObjectsOfType<T>(true)) out.emplace_back(c);
    return out;
}

// Looks at the front item of the stack alone. Null covers a missing stack, empty hands and an item
// without a FoodManager.
const FoodManager* Bottom(const BotScene& view) {
    const PickUpObjects* stack = view.Stack();
    if (!stack || stack->inventory.empty() || !stack->inventory.front()) return nullptr;
    return stack->inventory.front()->GetComponent<FoodManager>();
}

// Height is ignored, so a head position set above or below the floor does not matter. A missing
// client or position counts as not waiting.
bool Waits(const Client* c, const Transform* head) {
    if (!c || !head) return false;
    const Vector3 a = c->transform().position();
    const Vector3 b = head->position();
    return Magnitude(Vector3(a.x - b.x, 0, a.z - b.z)) <= kAtHeadDistance;
}

}  // namespace

void BotHalls::Find(Scene& scene, BotScene& view) {
    cutGames_ = AllOf<IngredientCut>(scene);
    toppingGames_ = AllOf<IngredientDrop>(scene);
    tills_ = AllOf<OutputTableWorkSpace>(scene);
    cars_ = scene.FindObjectOfType<CarLine>(true);
    // With a single table there is no dish to choose: Focus then stops after the till and the pile
    // and leaves the view's dish fields alone.
    many_ = view.tables.size() > 1;
}

// A game in progress wins over the focused table's own, so the bot stays with the one it is in
// even when the focus moves to another dish. If neither is found, the view keeps its earlier
// games.
void BotHalls::FollowTheGame(BotScene& view) const {
    for (std::size_t i = 0; i < cutGames_.size(); ++i) {
        const IngredientCut* game = cutGames_[i].get();
        const IngredientDrop* topping = i < toppingGames_.size() ? toppingGames_[i].get() : nullptr;
        if ((game && game->gameInProgress) || (topping && topping->gameInProgress)) {
            view.cutGame = cutGames_[i];
            // The topping stage of this game is the one inside it.
            view.toppingGame = game ? game->dropMiniGame : nullptr;
            return;
        }
    }
    if (const BlankTable* table = view.Table())
        if (table->cookMiniGame)
            if (auto* game = table->cookMiniGame->GetComponent<IngredientCut>()) {
                view.cutGame = game;
                view.toppingGame = game->dropMiniGame;
            }
}

// Nothing is wanted until the car has checked the menu. A dish listed in several entries is
// summed, and a negative count adds nothing: counts 2 and -1 for the same dish give 2.
int BotHalls::CarWants(Food::blankOrMealName dish) const {
    const CarClient* car = cars_ ? cars_->pizzaCar.get() : nullptr;
    if (!car || !car->menuChecked) return 0;
    int wanted = 0;
    for (std::size_t k = 0; k < car->order.size() && k < car->orderCount.size(); ++k)
        if (car->order[k] == dish) wanted += std::max(0, car->orderCount[k]);
    return wanted;
}

// Adds the car's demand to that of the whole queue for the dish, not just its head. With a car
// wanting 2, one customer still undecided and one asking for 3, the result is 2 + 1 + 3 = 6.
int BotHalls::Wanted(const BotScene& view, Food::blankOrMealName dish) const {
    long long wanted = CarWants(dish);
    if (view.line && Menu::Instance)
        for (int i = 0; i < std::min(4, Menu::Instance->GetMealCount()); ++i) {
            if (Menu::Instance->GetMealName(i) != dish) continue;
            if (const auto* queue = view.line->Queue(i))
                for (const Ref<Client>& c : *queue) {
                    if (!c) continue;
                    // A customer who has not checked the menu yet has no usable count, so one meal
                    // is assumed.
                    wanted += !c->menuChecked || c->orderCount.empty()
                                  ? 1
                                  : std::max(0, c->orderCount.front());
                }
        }
    // The cap keeps the sum small enough for Focus to add the reserve to it without overflowing an
    // int.
    return static_cast<int>(std::min<long long>(wanted, 1 << 20));
}

// The drive-thru's shelves also appear among the view's shelves, so they are told apart by looking
// them up in the car line's own containers.
bool BotHalls::AtTheDriveThru(const IngredientBox* shelf) const {
    if (!cars_ || !shelf) return false;
    for (const CarLine::MealContainer& drive : cars_->mealsBox)
        for (const Ref<IngredientBox>& m : drive.mealsBoxes)
            if (m.get() == shelf) return true;
    return false;
}

// True when the car's current entry lacks meals on its shelf. `dish` is written only then.
bool BotHalls::CarWaitsFor(Food::blankOrMealName& dish) const {
    const CarClient* car = cars_ ? cars_->pizzaCar.get() : nullptr;
    if (!car || !car->menuChecked || car->isKassa) return false;
    // It takes its entries in order: the first one still wanted holds it.
    for (std::size_t k = 0; k < car->order.size() && k < car->orderCount.size(); ++k) {
        // Entries already served are passed over. With counts 0 and 3, the second entry decides: 1
        // meal on its shelf makes the car wait for that dish, while 3 meals end the search with
        // false, without looking at later entries.
        if (car->orderCount[k] <= 0) continue;
        const IngredientBox* shelf = cars_->MealsBox(car->queryId, static_cast<int>(k));
        if (shelf && shelf->GetInredientsCount() >= car->orderCount[k]) return false;
        dish = car->order[k];
        return true;
    }
    return false;
}

// Counts meals on the hall's shelves, blanks on bought tables and meals in bought ovens. What the
// player carries is not included; Focus handles that case by itself.
int BotHalls::OnTheirWay(const BotScene& view, Food::blankOrMealName dish) const {
    int ready = 0;
    // Meals on the drive-thru's shelves are the car's; the hall's customers cannot take them.
    for (const Ref<IngredientBox>& s : view.shelves)
        if (s && s->isFood && !s->infinite && view.Usable(&s->gameObject()) &&
            s->GetFoodName() == dish && !AtTheDriveThru(s.get()))
            ready += s->GetInredientsCount();
    for (const Ref<BlankTable>& t : view.tables)
        if (t && t->outputFoodName == dish && t->buildingLevel > 0) ready += t->GetBlanksCount();
    // An oven with a slicing game is left out of the count.
    for (const Ref<Furnace>& f : view.ovens)
        if (f && f->outputFoodName == dish && f->buildingLevel > 0 && !f->sliceMiniGame)
            ready += f->GetMealsCount();
    return ready;
}

// Some usable meal shelf of `dish` has room.
bool RoomFor(const BotScene& view, Food::blankOrMealName dish) {
    // Unlike the count in OnTheirWay, drive-thru shelves are accepted here, so carried meals can
    // be finished when only the car's shelf has room.
    return std::any_of(view.shelves.begin(), view.shelves.end(), [&](const auto& s) {
        return s && s->isFood && !s->infinite && !s->IsFull() && view.Usable(&s->gameObject()) &&
               s->GetFoodName() == dish;
    });
}

void BotHalls::Focus(BotScene& view) {
    FocusTill(view);
    FocusPile(view);
    // Cleared before the early return below, so an answer from an earlier call cannot linger.
    carFirst_ = false;
    if (!many_) return;
    view.focused = false;
    // The dishes that can be made: a bought table and oven, and a shelf to put them on.
    Food::blankOrMealName best = Food::blankOrMealName::Pizza_Margaritta;
    int bestShort = INT_MIN;
    bool any = false;
    // Read once before the loop, since the same item is compared with the dish of each table.
    const FoodManager* inHand = Bottom(view);
    // A car waiting at the order spot holds the lane: its dish comes first, after what is in
    // hand.
    Food::blankOrMealName carDish = best;
    // `carDish` means something only when this is true; otherwise it still holds the default dish,
    // which is why it is tested together with `carWaits` below.
    const bool carWaits = CarWaitsFor(carDish);
    for (const Ref<BlankTable>& t : view.tables) {
        if (!t || t->buildingLevel == 0 || !t->gameObject().activeInHierarchy()) continue;
        const Food::blankOrMealName dish = t->outputFoodName;
        const bool baked = std::any_of(view.ovens.begin(), view.ovens.end(), [&](const auto& f) {
            return f && f->outputFoodName == dish && f->buildingLevel > 0;
        });
        if (!baked) continue;
        // The shortage may be negative, and the dish with the least surplus still wins. Wanting 3
        // with 4 on their way gives 3 + 2 - 4 = 1; wanting 0 with 5 on their way gives -3.
        int shortBy = Wanted(view, dish) + kReserve - OnTheirWay(view, dish);
        // One below the rank given to a dish in hand, so the car beats any ordinary shortage but
        // not meals already being carried.
        if (carWaits && dish == carDish) shortBy = INT_MAX - 1;
        // What is in hand is finished first, while some shelf of its dish has room for it.
        if (inHand && inHand->type != Food::foodType::Ingredient && inHand->foodName == dish &&
            RoomFor(view, dish))
            shortBy = INT_MAX;
        // The strict comparison leaves a tie with the earlier table. `any` lets the first
        // candidate in whatever its shortage.
        if (!any || shortBy > bestShort) {
            best = dish;
            bestShort = shortBy;
            any = true;
        }
    }
    // No dish has both a bought table and a bought oven: `focused` stays false and the other dish
    // fields keep their old values, so they must not be read without it.
    if (!any) return;
    // Remembers that the car is held up although another dish won, as when the meals in hand are
    // finished first.
    carFirst_ = carWaits && best != carDish;
    view.focused = true;
    view.dish = best;
    view.dishWanted = Wanted(view, best);
    // Its meals go to the drive-thru while the car there still needs them, else to the hall.
    IngredientBox* hall = nullptr;
    IngredientBox* drive = nullptr;
    for (const Ref<IngredientBox>& s : view.shelves) {
        if (!s || !s->isFood || s->infinite || !view.Usable(&s->gameObject()) ||
            s->GetFoodName() != best)
            continue;
        (AtTheDriveThru(s.get()) ? drive : hall) = s.get();
    }
    // If the car wants 3 and its shelf holds 2, the meals go there; once it holds 3 they go to the
    // hall. Without a hall shelf the drive-thru's is used regardless, and the result is null when
    // neither exists.
    const bool carNeeds = drive && CarWants(best) > drive->GetInredientsCount();
    view.dishShelf = carNeeds || !hall ? drive : hall;
}

// Looks for a payer in a fixed order: the heads of queues 4 and 5, then a car at the window, then
// none. With fewer than two tills there is nothing to choose and `view.till` is not touched.
void BotHalls::FocusTill(BotScene& view) const {
    view.payerAtTill = false;
    if (tills_.size() < 2) return;
    const ClientLine* line = view.line.get();
    // The size check covers the indexing of `queryPoint` by 4 and 5 below.
    if (line && line->queryPoint.size() > 5)
        for (int q : {4, 5}) {
            const auto* queue = line->Queue(q);
            if (!queue || queue->empty()) continue;
            const Client* head = queue->front().get();
            // A head still walking up is skipped, so the bot is not sent to a till before its
            // payer has arrived.
            if (!Waits(head, line->queryPoint[static_cast<std::size_t>(q)].get())) continue;
            // The till whose pay point is nearest this payer.
            OutputTableWorkSpace* nearest = nullptr;
            float best = 1e30f;
            for (const auto& t : tills_) {
                if (!t || !t->clientPayTrigger || !t->gameObject().activeInHierarchy()) continue;
                const float d = Magnitude(t->clientPayTrigger->transform().position() -
                                          head->transform().position());
                if (d < best) best = d, nearest = t.get();
            }
            if (nearest) {
                view.till = nearest;
                view.payerAtTill = true;
                return;
            }
        }
    const CarClient* car = cars_ ? cars_->pizzaCar.get() : nullptr;
    const Transform* window = cars_ ? cars_->Kass(0) : nullptr;
    if (car && window && car->menuChecked) {
        bool served = true;
        // One entry still above zero means the car is not ready to pay. An empty list counts as
        // served.
        for (int n : car->orderCount) served = served && n <= 0;
        const Vector3 a = car->transform().position();
        const Vector3 b = window->position();
        if (served && Magnitude(Vector3(a.x - b.x, 0, a.z - b.z)) < kAtHeadDistance) {
            OutputTableWorkSpace* nearest = nullptr;
            float best = 1e30f;
            for (const auto& t : tills_) {
                if (!t || !t->gameObject().activeInHierarchy()) continue;
                // For a car the distance runs from the till itself to the window, not from the
                // till's pay point as for a hall customer.
                const float d = Magnitude(t->transform().position() - b);
                if (d < best) best = d, nearest = t.get();
            }
            if (nearest) {
                view.till = nearest;
                view.payerAtTill = true;
                return;
            }
        }
    }
    // Nobody is waiting to pay: the first till becomes the default, and `payerAtTill` stays false
    // to tell the two cases apart.
    if (!tills_.empty()) view.till = tills_.front();
}

// Gathers the hall's and the car line's piles and takes the richest one that is active and ready.
void BotHalls::FocusPile(BotScene& view) const {
    std::vector<CashHolder*> piles;
    if (view.line)
        for (const auto& p : view.line->moneyPacks)
            if (p) piles.push_back(p.get());
    if (cars_)
        for (const auto& p : cars_->moneyPacks)
            if (p) piles.push_back(p.get());
    CashHolder* richest = nullptr;
    // Starting below zero lets a ready pile with no money be chosen; on equal sums the earlier
    // pile stays.
    long long most = -1;
    for (CashHolder* p : piles) {
        if (!p->gameObject().activeInHierarchy() || !view.PileReady(*p)) continue;
        const long long m = view.PileMoney(*p);
        if (m > most) most = m, richest = p;
    }
    // With no pile ready the first one is still given, so the view has a pile whenever one exists,
    // and its readiness has to be checked separately.
    view.pile = richest ? richest : (piles.empty() ? nullptr : piles.front());
}

// Appends to `out` without clearing it, so the caller can collect other areas in the same list.
void BotHalls::KeepOut(const BotScene& view, bool cutting, std::vector<FloorArea>& out) const {
    const BlankTable* mine = view.Table();
    auto add = [&out](const WorkSpaceCollision* zone) {
        if (!zone) return;
        if (const auto* box = zone->GetComponent<BoxCollider>()) out.push_back(AreaOf(*box));
    };
    // While cutting, the focused table's own zone is left open because the bot has to enter it;
    // the other tables' zones stay closed.
    for (const Ref<BlankTable>& t : view.tables)
        if (t && (t.get() != mine || !cutting))
            add(view.Zone(t->gameObject(), static_cast<int>(Action::In)));
    for (const Ref<Furnace>& f : view.ovens)
        if (f) add(view.Zone(f->gameObject(), static_cast<int>(Action::In)));
    CarMealShelves(view, out);
}

// The hall's shelf of a dish the car still needs takes the carried meals of that dish as the
// player passes, and the car waits on.
void BotHalls::CarMealShelves(const BotScene& view, std::vector<FloorArea>& out) const {
    const PickUpObjects* stack = view.Stack();
    if (!stack) return;
    for (const Ref<IngredientBox>& s : view.shelves) {
        if (!s || !s->isFood || s->infinite || AtTheDriveThru(s.get()) ||
            !view.Usable(&s->gameObject()))
            continue;
        const Food::blankOrMealName dish = s->GetFoodName();
        const IngredientBox* drive = DriveShelfFor(dish);
        // The hall's shelf is a hazard only while the car is short: wanting 3 with 2 on its shelf
        // keeps the bot away, and with 3 there the hall may be served again.
        if (!drive || CarWants(dish) <= drive->GetInredientsCount()) continue;
        // Empty hands or other dishes leave nothing for this shelf to take, so the way past it
        // stays open.
        const bool carried =
            std::any_of(stack->inventory.begin(), stack->inventory.end(),
                        [&](const Ref<GameObject>& item) { return item && s->Matches(*item); });
        if (carried)
            if (const auto* box = s->GetComponent<BoxCollider>()) out.push_back(AreaOf(*box));
    }
}

namespace {

// Some leg of the path comes within `reach` of the area.
bool Brushes(const NavPath& path, const FloorArea& area, float reach) {
    constexpr float kStep = 0.1f;
    for (std::size_t i = 0; i + 1 < path.corners.size(); ++i) {
        const Vector3 a = path.corners[i];
        const Vector3 d = path.corners[i + 1] - a;
        // Samples lie less than 0.1 apart on the floor: a leg of 0.25 gets 1 + 2 = 3 steps. The
        // added 1 also keeps the division below from being by zero on a leg without length.
        const int steps = 1 + static_cast<int>(Magnitude(Vector3(d.x, 0, d.z)) / kStep);
        for (int k = 0; k <= steps; ++k)
            if (area.Contains(a + d * (static_cast<float>(k) / static_cast<float>(steps)), reach))
                return true;
    }
    return false;
}

// Measured on the floor, without height. A path with fewer than two corners has length 0.
float PathLength(const NavPath& path) {
    float sum = 0;
    for (std::size_t i = 0; i + 1 < path.corners.size(); ++i) {
        const Vector3 d = path.corners[i + 1] - path.corners[i];
        sum += Magnitude(Vector3(d.x, 0, d.z));
    }
    return sum;
}

}  // namespace

// Gives one intermediate point that keeps the walk clear of a shelf which would take the car's
// meals. False means that no detour is needed or none was found, and `via` is then unchanged.
bool BotHalls::ViaPoint(const BotScene& view, Vector3 player, Vector3 goal, float body,
                        Vector3& via) const {
    // The stick does not steer a body exactly along the path: some room to spare.
    const float reach = body + 0.3f;
    std::vector<FloorArea> shelves;
    CarMealShelves(view, shelves);
    NavPath direct;
    for (const FloorArea& area : shelves) {
        // Walking to that shelf, or already in its zone: nothing to keep clear of.
        if (area.Contains(goal, reach) || area.Contains(player, body)) continue;
        // A detour is considered only if a direct path exists and comes too close to the shelf.
        if (!NavMesh::CalculatePath(player, goal, direct) || !Brushes(direct, area, reach))
            continue;
        // Points round the shelf, nearer and farther out, on the floor: the shortest way
        // through one of them whose two halves both keep clear.
        const Vector3 centre((area.minX + area.maxX) * 0.5f, player.y,
                             (area.minZ + area.maxZ) * 0.5f);
        const float halfX = (area.maxX - area.minX) * 0.5f;
        const float halfZ = (area.maxZ - area.minZ) * 0.5f;
        float best = 1e30f;
        bool found = false;
        NavPath first;
        NavPath second;
        // Tries eight directions at three distances, 24 points in all. With a half width of 1 and
        // `out` at 1.2, a sideways point lies 2.2 from the centre, so it is 1.2 beyond the shelf's
        // edge.
        for (const float out : {1.2f, 2.5f, 4.5f})
            for (int dx = -1; dx <= 1; ++dx)
                for (int dz = -1; dz <= 1; ++dz) {
                    if (dx == 0 && dz == 0) continue;
                    const Vector3 p = centre + Vector3(static_cast<float>(dx) * (halfX + out), 0,
                                                       static_cast<float>(dz) * (halfZ + out));
                    Vector3 on;
                    // A candidate with no walkable floor within 0.3 is dropped. The paths use the
                    // sampled point `on`, not the computed one, so the point handed back lies on
                    // the mesh.
                    if (!NavMesh::SamplePosition(p, 0.3f, on)) continue;
                    if (!NavMesh::CalculatePath(player, on, first) ||
                        !NavMesh::CalculatePath(on, goal, second))
                        continue;
                    // Both halves are tested, since a point clear of the shelf can still be
                    // reached or left by a path that brushes it.
                    if (Brushes(first, area, reach) || Brushes(second, area, reach)) continue;
                    const float length = PathLength(first) + PathLength(second);
                    if (length < best) best = length, via = on, found = true;
                }
        // The first shelf with a workable detour settles the answer; a shelf without one lets the
        // search go on to the next.
        if (found) return true;
    }
    return false;
}

// The car's place in the lane and the entry's index together select the shelf. An entry without a
// shelf is passed over in favour of a later one for the same dish, and null means there is no car
// or no such shelf.
IngredientBox* BotHalls::DriveShelfFor(Food::blankOrMealName dish) const {
    const CarClient* car = cars_ ? cars_->pizzaCar.get() : nullptr;
    if (!car) return nullptr;
    for (std::size_t k = 0; k < car->order.size(); ++k)
        if (car->order[k] == dish)
            if (IngredientBox* shelf = cars_->MealsBox(car->queryId, static_cast<int>(k)))
                return shelf;
    return nullptr;
}

}  // namespace cafe::app
