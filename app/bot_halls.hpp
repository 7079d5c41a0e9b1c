#pragma once
// BotHalls: the part of the bot that plays the whole cafe once there is more than one dish,
// the pasta hall and the drive-thru. Before each decision it picks the dish to make (the one
// whose customers and cars are shortest of meals, or the one already in hand), the shelf its
// meals go to (the drive-thru's while a car waits for that dish), the till where someone waits
// to pay (either hall's or the drive-thru window) and the richest cash pile, and tells the
// scene view; every frame it hands the knife the cutting game that is running.
#include <vector>

#include "app/bot_walker.hpp"
#include "engine/core/ref.hpp"
#include "game/core/food.hpp"

namespace engine {
class Scene;
}  // namespace engine

namespace cafe {
class CarLine;
class IngredientCut;
class IngredientBox;
class IngredientDrop;
class OutputTableWorkSpace;
}  // namespace cafe

namespace cafe::app {

class BotScene;

class BotHalls {
  public:
    void Find(engine::Scene& scene, BotScene& view);
    // The cutting game (and its topping stage) that holds the player, else the one of the
    // table of the dish in hand.
    void FollowTheGame(BotScene& view) const;
    // The dish, its shelf, the waiting payer's till and the pile, for the next decision.
    void Focus(BotScene& view);
    // A car waits for a dish other than the one in hand: what is in hand is finished, but no
    // more of it is taken up (the staff always has more of it ready) until the car has its
    // dish.
    bool CarFirst() const { return carFirst_; }
    // The input zones of every other prep table and of every oven: stepping in would start a
    // game or leave blanks for a cook. While meals the car needs are carried, the hall's meal
    // shelves of their dish too: walking past one on the way out would shelve them there.
    void KeepOut(const BotScene& view, bool cutting, std::vector<FloorArea>& out) const;
    // Where to walk first so that the way from `player` to `goal` keeps clear of the hall's
    // shelves that would take meals the car needs (a shelf beside an oven leaves no room to
    // walk round it on the way out): false when the way there is clear already.
    bool ViaPoint(const BotScene& view, engine::Vector3 player, engine::Vector3 goal, float body,
                  engine::Vector3& via) const;

  private:
    int Wanted(const BotScene& view, Food::blankOrMealName dish) const;
    int CarWants(Food::blankOrMealName dish) const;
    int OnTheirWay(const BotScene& view, Food::blankOrMealName dish) const;
    bool AtTheDriveThru(const IngredientBox* shelf) const;
    // The zones of the hall's meal shelves that would take carried meals the car needs.
    void CarMealShelves(const BotScene& view, std::vector<FloorArea>& out) const;
    // The drive-thru shelf the car at the drive-thru takes `dish` from, or null.
    IngredientBox* DriveShelfFor(Food::blankOrMealName dish) const;
    // The dish the car at the order spot waits for now, when its shelf lacks it.
    bool CarWaitsFor(Food::blankOrMealName& dish) const;
    void FocusTill(BotScene& view) const;
    void FocusPile(BotScene& view) const;

    std::vector<engine::Ref<IngredientCut>> cutGames_;
    std::vector<engine::Ref<IngredientDrop>> toppingGames_;
    std::vector<engine::Ref<OutputTableWorkSpace>> tills_;
    engine::Ref<CarLine> cars_;
    bool many_ = false;  // the scene has more than one prep table: the focus is on
    bool carFirst_ = false;
};

}  // namespace cafe::app
