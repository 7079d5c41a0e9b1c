#pragma once
// CarLine: the owner of the drive-thru's cars. Once the drive-thru is bought (its window
// object active) it creates a car on the lane every `respawnTime` seconds while no car is
// there (one car at a time), sends it to the order spot and routes its payment into the
// window's cash pile. It also leads the player to a waiting car: the screen-edge arrow from
// the moment a car appears, a short camera show of the very first car, and a path line to the
// window's worker once a car has been waiting 90 s.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/core/food.hpp"

namespace engine {
class Transform;
}  // namespace engine

namespace cafe {

class CarClient;
class CashHolder;
class IngredientBox;
class LineController;

class CarLine : public engine::Behaviour {
  public:
    static constexpr int kPointOnSeconds = 90;  // a car this old brings up the path line
    static constexpr float kNearWorker = 5;     // the line goes once the player is this close

    // The meal shelves of one drive-thru, one per entry of its part of the menu, in menu order.
    struct MealContainer {
        std::string name;  // a label for the scene author; never read
        std::vector<engine::Ref<IngredientBox>> mealsBoxes;
    };

    int hall = 1;                                 // the drive-thru served, counted from 1
    engine::Ref<LineController> line;             // the path line that leads the player
    float respawnTime = 20;                       // the spawn period
    engine::Ref<engine::GameObject> spawner;      // where cars are created
    engine::Ref<engine::GameObject> carTemplate;  // carries a CarClient
    engine::Ref<CarClient> pizzaCar;              // the car at the drive-thru now
    int mealMaxCount = 2;                         // each new car's maxMealCount
    std::vector<Food::blankOrMealName> menu;      // entries 3q .. 3q + 2 belong to drive-thru q
    std::vector<std::string> menuSprites;         // the bubble picture of each menu entry
    std::vector<engine::Ref<engine::Transform>> kass;        // [q] the pay window of drive-thru q
    std::vector<engine::Ref<CashHolder>> moneyPacks;         // [q] its cash pile
    std::vector<MealContainer> mealsBox;                     // [q] its meal shelves
    std::vector<engine::Ref<engine::Transform>> queryPoint;  // [q] its order spot
    std::string kassa;  // the till picture shown while a car drives to pay

    void Start() override;

    // The first drive-thru purchase ever: a car at once, with the camera show if it never ran.
    void SpawnFirstClient();
    void MoveToKassa(CarClient& client);
    // The window's arrow goes and the price becomes packs on the window's pile.
    void LeaveMoney(int orderCost, int queryId);

    // `car` while it still exists, otherwise a new car for drive-thru `id`.
    CarClient* SpawnNewClient(CarClient* car, int id);
    // Creates a car for drive-thru `q` and sends it to the order spot; null when it cannot.
    CarClient* NewClient(int q);

    engine::Routine Spawner(float time);
    // After 90 s, if the car is still there, the path line to the window's worker.
    engine::Routine WaitPointOn(engine::Ref<CarClient> car);
    engine::Routine PointOn();
    // The camera show of the first car.
    engine::Routine PointOnClient(engine::Ref<engine::GameObject> car);

    engine::Transform* Kass(int q) const;
    engine::Transform* QueryPoint(int q) const;
    // Meal shelf k of drive-thru q, or null.
    IngredientBox* MealsBox(int q, int k) const;
    // Where the path line leads: the first worker of the drive-thru building that holds the
    // window (hired or not), else the window itself.
    engine::Transform* WorkerSpot() const;

  private:
    bool missingReported_ = false;
};

}  // namespace cafe
