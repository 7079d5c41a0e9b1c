#pragma once
// BotScene: the parts of the cafe the bot looks at to decide where to go, found once when the
// scene has started: the player's stack, the wallet, the buildings of the unlock chain, the
// shelves, the prep table and its cutting game, the oven, the till and its cash pile, the
// trash can, the customer line and, when the scene has one, the tutorial. It only reads; every
// change the bot makes goes through the joystick and the touches.
#include <vector>

#include "app/bot_walker.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "game/core/food.hpp"

namespace engine {
class BoxCollider;
class Collider;
class GameObject;
class Scene;
class Transform;
}  // namespace engine

namespace cafe {
class BlankTable;
class Building;
class CashHolder;
class ClientLine;
class Furnace;
class IngredientBox;
class IngredientCut;
class IngredientDrop;
class OutputTableWorkSpace;
class PickUpObjects;
class PlayerMovement;
class TrashCan;
class Tutorial;
class WorkSpaceCollision;
}  // namespace cafe

namespace cafe::app {

// The middle of a trigger volume in the world, at floor height: where to stand to be inside.
engine::Vector3 StandPoint(const engine::Collider& zone);
// The floor a box-shaped zone covers, as a rectangle in world X and Z.
FloorArea AreaOf(const engine::BoxCollider& zone);

class BotScene {
  public:
    void Find(engine::Scene& scene);

    // ---- the player ----
    engine::Vector3 PlayerPosition() const;
    PickUpObjects* Stack() const { return stack.get(); }
    int Coins() const;
    // Items carried of a kind (and, for ingredients, of a name).
    int Carried(Food::foodType type) const;
    int CarriedIngredient(Food::ingredientsName name) const;
    // The kind of the bottom item (what the oven bakes), or nothing carried.
    bool BottomIs(Food::foodType type) const;
    int FreeSpace() const;

    // ---- stations that are there to use (bought, active) ----
    bool Usable(const engine::GameObject* object) const;
    // The first building of the chain that is for sale now, or null.
    Building* ForSale() const;
    // Where to stand to pay for `b`.
    engine::Vector3 BuyPoint(const Building& b) const;
    // A kitchen shelf (finite, not for meals) of that ingredient, usable, or null.
    IngredientBox* KitchenShelfFor(Food::ingredientsName name) const;
    IngredientBox* StorageShelfFor(Food::ingredientsName name) const;
    IngredientBox* MealShelf() const;
    BlankTable* Table() const;
    Furnace* Oven() const;
    // The zone of a station for an action, or null.
    WorkSpaceCollision* Zone(const engine::GameObject& station, int action) const;
    CashHolder* Starter() const;
    CashHolder* TillPile() const;
    // What the pile holds (packs and buffer), however large the saved figures.
    long long PileMoney(const CashHolder& pile) const;
    bool PileReady(const CashHolder& pile) const;

    // ---- customers ----
    // A customer stands at the head of the first hall's paying line, waiting for the till.
    bool CustomerAtTill() const;
    // Meals that customers in the order lines still want.
    int MealsWanted() const;

    // ---- the tutorial ----
    // The scene's tutorial while it still leads the player (stages 0 to 6), else null.
    Tutorial* RunningTutorial() const;
    // The point of the tutorial's current way point (stages 0 to 2), or null.
    engine::Transform* TutorWayPoint(const Tutorial& tutor) const;

    std::vector<engine::Ref<Building>> buildings;
    std::vector<engine::Ref<IngredientBox>> shelves;
    std::vector<engine::Ref<BlankTable>> tables;
    std::vector<engine::Ref<Furnace>> ovens;
    std::vector<engine::Ref<WorkSpaceCollision>> zones;
    std::vector<engine::Ref<CashHolder>> piles;
    engine::Ref<OutputTableWorkSpace> till;
    engine::Ref<TrashCan> trash;
    engine::Ref<ClientLine> line;
    engine::Ref<IngredientCut> cutGame;
    engine::Ref<IngredientDrop> toppingGame;
    engine::Ref<PickUpObjects> stack;
    engine::Ref<PlayerMovement> movement;
    engine::Ref<engine::GameObject> player;
    engine::Ref<Tutorial> tutorial;

    // What the halls' part of the bot has the stations above look at (see bot_halls.hpp): the
    // dish being made (Table, Oven, MealShelf and MealsWanted follow it when `focused`), the
    // shelf its meals go to, a payer waiting at `till` (any hall's or the drive-thru's), and
    // the pile to collect.
    bool focused = false;
    Food::blankOrMealName dish = Food::blankOrMealName::Pizza_Margaritta;
    engine::Ref<IngredientBox> dishShelf;
    int dishWanted = 0;
    bool payerAtTill = false;
    engine::Ref<CashHolder> pile;
};

}  // namespace cafe::app
