// A drive-thru car's whole road: created on the lane with the window's screen-edge arrow on,
// driven to the order spot, ordering 0 to 3 dishes of the drive-thru's menu, taking dish k
// from meal shelf k, driving to the window, waiting there while the window is unattended,
// paying 10 a dish (whatever the dishes cost) into the window's pile with the arrow gone, and
// leaving; after 90 s of waiting the path line leads the player to the window's worker.
#include <gtest/gtest.h>

#include <numeric>

#include "engine/core/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/text.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/customers/car_client.hpp"
#include "game/customers/car_line.hpp"
#include "game/customers/drive_ui_pointer.hpp"
#include "game/customers/line_controller.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/drive_thru.hpp"
#include "game/stations/ingredient_box.hpp"
#include "halls_scene.hpp"

using namespace engine;
using namespace cafe;

using cafe::hallstest::Counter;

namespace {

const Vector3 kWindowZone{10, 0, -7.4f};

class CarRoad : public cafe::hallstest::HallScene {
  protected:
    // The drive-thru bought long ago (no first-car show), its first frame run.
    void Open() {
        store.SetInt(SavedKeys::DriveThruValue, 1);
        store.SetInt(SavedKeys::CarClientPointed, 1);
        Load();
        Get<DriveThru>("drive").UpgradeBuilding();
        Run(0.5);
    }
    CarLine& Line() { return Get<CarLine>("carLine"); }
    Transform& Window() { return Find("window")->transform(); }
    CashHolder& Pile() { return Get<CashHolder>("cash/pile"); }
    IngredientBox& Shelf(int k) { return Get<IngredientBox>("shelf" + std::to_string(k)); }
    void Stock(int k, int cost) {
        ASSERT_TRUE(Shelf(k).AddIng());
        Shelf(k).heldIng.back()->GetComponent<FoodManager>()->cost = cost;
    }
    static int Dishes(const CarClient& car) {
        return std::accumulate(car.orderCount.begin(), car.orderCount.end(), 0);
    }
    // A car that has ordered `wanted` dishes: cars are made with one seed after another until
    // one orders that many (each count is a draw of 0 or 1).
    Ref<CarClient> CarOrdering(int wanted) {
        for (std::uint64_t seed = 1; seed < 200; ++seed) {
            Random::Get().Seed(seed);
            Ref<CarClient> car = Line().NewClient(0);
            if (!car) return nullptr;
            Line().pizzaCar = car;
            if (!RunUntil([&] { return !car || car->menuChecked; }, 10)) return nullptr;
            if (Dishes(*car) == wanted) return car;
            Destroy(car->gameObject());
            engine.Frame();
        }
        return nullptr;
    }
};

TEST_F(CarRoad, ThreeDishesComeFromTheirOwnShelvesAndPayTenEach) {
    Open();
    Counter paid(CarClient::manageCarClientAction);
    for (int k = 0; k < 3; ++k) Stock(k, 15);
    Ref<CarClient> car = CarOrdering(3);
    ASSERT_TRUE(car);
    EXPECT_TRUE(DriveUiPointer::driveUi->IsIndicated(&Window()));
    EXPECT_EQ(car->orderCost, 30);
    EXPECT_EQ(car->sumForOrder->text, "30");
    EXPECT_EQ(car->EntrySprite(2), "pasta_1");
    EXPECT_EQ(car->EntryLabel(1), "x1");

    ASSERT_TRUE(RunUntil([&] { return car->pcOb->count() == 3; }, 10));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Shelf(k).GetInredientsCount(), 0) << "shelf " << k;
    const auto& carried = car->pcOb->inventory;
    EXPECT_EQ(carried[0]->GetComponent<FoodManager>()->foodName,
              Food::blankOrMealName::Pizza_Margaritta);
    EXPECT_EQ(carried[2]->GetComponent<FoodManager>()->foodName, Food::blankOrMealName::Pasta_1);

    PlacePlayer(kWindowZone);
    ASSERT_TRUE(RunUntil([&] { return car->isKassa; }, 10)) << "reaches the window";
    EXPECT_EQ(car->EntrySprite(0), "till");
    EXPECT_FLOAT_EQ(car->Entry(0)->transform().localScale().x, CarClient::kKassaIconScale);
    ASSERT_TRUE(car->outputCollider);
    EXPECT_FALSE(car->outputCollider->enabled()) << "nobody else can use the window";
    ASSERT_TRUE(RunUntil([&] { return paid.count > 0; }, 5));
    EXPECT_EQ(paid.count, 1);
    EXPECT_FALSE(DriveUiPointer::driveUi->IsIndicated(&Window()));
    Run(3);
    EXPECT_EQ(Pile().HeldMoney(), 30) << "10 a dish, though each cost 15";
    EXPECT_TRUE(car->outputCollider->enabled()) << "free again a second after the payment";
    ASSERT_TRUE(RunUntil([&] { return !car; }, 8));
    EXPECT_FALSE(Line().pizzaCar);
}

TEST_F(CarRoad, AnOrderOfNothingDrivesStraightToTheWindowAndPaysNothing) {
    Open();
    Counter paid(CarClient::manageCarClientAction);
    Line().mealMaxCount = 1;
    PlacePlayer(kWindowZone);
    Ref<CarClient> car = CarOrdering(0);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->sumForOrder->text, "0");
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(car->Entry(k)->activeSelf()) << "entry " << k;
    ASSERT_TRUE(RunUntil([&] { return paid.count > 0; }, 10));
    Run(2);
    EXPECT_EQ(Pile().HeldMoney(), 0);
    EXPECT_EQ(car->pcOb->count(), 0);
}

TEST_F(CarRoad, AnUnattendedWindowKeepsTheCarAndAfterNinetySecondsTheLineLeadsToTheWorker) {
    Open();
    Counter paid(CarClient::manageCarClientAction);
    Stock(0, 10);
    Line().mealMaxCount = 1;
    Ref<CarClient> car = CarOrdering(0);
    ASSERT_TRUE(car);
    auto& guide = Get<LineController>("pathLine");
    Run(60);
    EXPECT_EQ(paid.count, 0);
    EXPECT_NEAR(Magnitude(car->transform().position() - Window().position()), 0, 0.05f);
    EXPECT_FALSE(guide.gameObject().activeSelf());
    Run(35);
    EXPECT_TRUE(guide.gameObject().activeSelf()) << "the car has waited 90 s";
    EXPECT_TRUE(guide.set);
    EXPECT_EQ(guide.endPoint.get(), &Find("worker")->transform()) << "the worker, hired or not";
    EXPECT_TRUE(DriveUiPointer::driveUi->IsIndicated(&Window()));

    PlacePlayer(kWindowZone);  // within 5 of the worker, and attending
    Run(1.5);
    EXPECT_FALSE(guide.set);
    EXPECT_FALSE(guide.gameObject().activeSelf());
    EXPECT_EQ(paid.count, 1);
    EXPECT_FALSE(DriveUiPointer::driveUi->IsIndicated(&Window()));
}

TEST_F(CarRoad, OneCarAtATimeAndNoneBeforeTheDriveThruIsBought) {
    Load();
    auto& line = Line();
    line.respawnTime = 2;
    line.StopAllRoutines();
    line.StartRoutine(line.Spawner(2));
    Run(5);
    EXPECT_FALSE(line.pizzaCar) << "the window is not there yet";
    store.SetInt(SavedKeys::DriveThruValue, 1);
    Get<DriveThru>("drive").UpgradeBuilding();
    Run(2.5);
    Ref<CarClient> first = line.pizzaCar;
    ASSERT_TRUE(first);
    Run(10);
    EXPECT_EQ(line.pizzaCar.get(), first.get()) << "the waiting car keeps the lane";
    EXPECT_EQ(line.GetComponentsInChildren<CarClient>().size(), 1u);
}

}  // namespace
