/*
 * Keeps the drive-thru supplied with a car and answers that car's requests. Spawner retries on a
 * timer and passes pizzaCar back in, so a living car blocks a new one. NewClient creates the car
 * and gives it this line; the car later calls MealsBox, MoveToKassa and LeaveMoney with its own
 * drive-thru index. The lists are indexed from 0 while `hall` counts from 1, hence `hall - 1`, and
 * they are read through helpers that return null when there is no entry. The camera show and the
 * path line run as separate routines that hold references and test them again after waiting.
 */
#include "game/customers/car_line.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/camera.hpp"
#include "game/core/cam_controller.hpp"
#include "game/core/player_movement.hpp"
#include "game/customers/car_client.hpp"
#include "game/customers/drive_ui_pointer.hpp"
#include "game/customers/line_controller.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/economy/money_flow.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/building.hpp"
#include "game/stations/ingredient_box.hpp"
#include "game/workers/worker.hpp"

namespace cafe {

using engine::GameObject;
using engine::Ref;
using engine::Routine;
using engine::Transform;
using engine::Vector3;
namespace Wait = engine::Wait;

namespace {

// Null stands for an index out of range as well as for a slot whose reference is empty, so callers
// need a single test.
template <class T>
T* At(const std::vector<Ref<T>>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}

}  // namespace

void CarLine::Start() { StartRoutine(Spawner(respawnTime)); }

Transform* CarLine::Kass(int q) const { return At(kass, q); }
Transform* CarLine::QueryPoint(int q) const { return At(queryPoint, q); }

IngredientBox* CarLine::MealsBox(int q, int k) const {
    // The outer index is checked here and the inner one by At, so a drive-thru with too few
    // shelves also gives null.
    if (q < 0 || q >= static_cast<int>(mealsBox.size())) return nullptr;
    return At(mealsBox[static_cast<std::size_t>(q)].mealsBoxes, k);
}

// ---- cars -----------------------------------------------------------------------------------

Routine CarLine::Spawner(float time) {
    for (;;) {
        // Half the period passes before the attempt and half after it: with 20 s the attempts fall
        // at about 10, 30 and 50 s.
        co_await Wait::Seconds(time * 0.5f);
        const Transform* window = Kass(hall - 1);
        if (window && window->gameObject().activeInHierarchy())
            pizzaCar = SpawnNewClient(pizzaCar.get(), hall - 1);
        co_await Wait::Seconds(time * 0.5f);
        // A new period takes effect from the next attempt on.
        time = respawnTime;
    }
}

void CarLine::SpawnFirstClient() {
    // Uses drive-thru 0 directly and, unlike Spawner, does not ask whether the window is active.
    pizzaCar = SpawnNewClient(pizzaCar.get(), 0);
    // If no car could be made the key stays unset, so a later call can still give the show.
    if (!pizzaCar || engine::Prefs::HasKey(SavedKeys::CarClientPointed)) return;
    StartRoutine(PointOnClient(&pizzaCar->gameObject()));
    engine::Prefs::SetInt(SavedKeys::CarClientPointed, 1);
}

CarClient* CarLine::SpawnNewClient(CarClient* car, int id) {
    if (car) return car;
    return NewClient(id);
}

CarClient* CarLine::NewClient(int q) {
    if (!carTemplate || !spawner) {
        // Spawner comes back here every period, so the message is logged once. With both
        // references missing it names the car template.
        if (!missingReported_)
            engine::Log::Info("CarLine '{}': no {}; no car is made", name(),
                              carTemplate ? "spawner" : "car template");
        missingReported_ = true;
        return nullptr;
    }
    // The car becomes a child of this object and takes its rotation, which it keeps until GoTo
    // turns it.
    GameObject& object = engine::Instantiate(*carTemplate, spawner->transform().position(),
                                             transform().rotation(), &transform());
    auto* car = object.GetComponent<CarClient>();
    if (!car) {
        engine::Log::Info("CarLine '{}': the car template has no CarClient", name());
        // Without this each attempt would leave one more useless object on the lane.
        engine::Destroy(object);
        return nullptr;
    }
    // Comes before GoTo, so the car knows its line and drive-thru before it sets off for the order
    // spot. The 0 is the unused speed.
    car->InitClient(q, *this, 0, mealMaxCount);
    if (const Transform* spot = QueryPoint(q))
        car->GoTo(spot->position());
    else
        engine::Log::Info("CarLine '{}': no order spot for drive-thru {}", name(), q);
    // The arrow is tied to the window's transform, not to the car; LeaveMoney removes it by
    // looking up the same window.
    if (DriveUiPointer::driveUi && Kass(q)) DriveUiPointer::driveUi->IndicateCar(Kass(q));
    StartRoutine(WaitPointOn(car));
    return car;
}

void CarLine::MoveToKassa(CarClient& client) {
    // With no window listed the car stays where it is.
    if (const Transform* window = Kass(client.queryId)) client.GoTo(window->position());
}

void CarLine::LeaveMoney(int orderCost, int queryId) {
    // Done before the pile is looked up, so the arrow goes even when the payment finds no pile.
    if (DriveUiPointer::driveUi && Kass(queryId))
        DriveUiPointer::driveUi->UnIndicate(Kass(queryId));
    if (CashHolder* pile = At(moneyPacks, queryId))
        pile->LeaveMoney(orderCost);
    else
        engine::Log::Info("CarLine '{}': no cash pile for drive-thru {}; {} lost", name(), queryId,
                          orderCost);
}

// ---- leading the player ---------------------------------------------------------------------

Routine CarLine::WaitPointOn(Ref<CarClient> car) {
    for (int i = 0; i < kPointOnSeconds; ++i) co_await Wait::Seconds(1.0f);
    // The reference tells whether this very car still exists; a car that has been replaced brings
    // up no line.
    if (car) StartRoutine(PointOn());
}

Transform* CarLine::WorkerSpot() const {
    Transform* window = Kass(hall - 1);
    if (!window) return nullptr;
    // Two fallbacks end at the window: no building above it, or a building without a worker.
    if (auto* building = window->gameObject().GetComponentInParent<Building>(true))
        if (auto* worker = building->GetComponentInChildren<Worker>(true))
            return &worker->transform();
    return window;
}

Routine CarLine::PointOn() {
    engine::Log::Info("CarLine '{}': a car has waited {} s; the path line leads to it", name(),
                      kPointOnSeconds);
    Ref<Transform> player = MoneyFlow::Instance ? &MoneyFlow::Instance->transform() : nullptr;
    Ref<Transform> spot = WorkerSpot();
    // A copy, so the guide switched off at the end is the one switched on here, even if `line` is
    // changed meanwhile.
    Ref<LineController> guide = line;
    if (!guide || !player || !spot) co_return;
    guide->gameObject().SetActive(true);
    guide->SetWork(true);
    guide->SetEnds(*player, *spot);
    for (;;) {
        // Any of the three can disappear between polls, so they are tested before each use.
        if (!guide || !player || !spot) co_return;
        // Measured in all three dimensions and strictly less: a player 3 units off along one axis
        // and 4 along another is exactly 5 away, and the line stays.
        if (engine::Magnitude(player->position() - spot->position()) < kNearWorker) break;
        co_await Wait::RealSeconds(0.1f);
    }
    guide->SetWork(false);
    guide->gameObject().SetActive(false);
}

Routine CarLine::PointOnClient(Ref<GameObject> car) {
    co_await Wait::Seconds(1.0f);
    engine::Camera* camera = engine::Camera::main();
    Ref<CamController> cam = camera ? camera->GetComponent<CamController>() : nullptr;
    Ref<PlayerMovement> mover =
        MoneyFlow::Instance ? MoneyFlow::Instance->GetComponent<PlayerMovement>() : nullptr;
    // The player's movement is off while the camera is elsewhere, for about 1.1 s, and comes back
    // on below whether or not there is a camera controller.
    if (mover) mover->set_enabled(false);
    co_await Wait::Seconds(0.1f);
    if (cam) {
        cam->camSmooth = 0.975f;
        // If the car has gone during the pauses, the camera keeps the target it had.
        if (car) cam->player = &car->transform();
    }
    co_await Wait::Seconds(1.0f);
    if (cam && mover) cam->player = &mover->transform();
    if (mover) mover->set_enabled(true);
    co_await Wait::Seconds(0.1f);
    // Called only after the camera has had a moment to head back to the player.
    if (cam) cam->ResetSmooth();
}

CAFE_REGISTER(CarLine) {
    // Describes the record type that the mealsBox field below is made of.
    engine::RegisterRecord<CarLine::MealContainer>("MealContainer")
        .Field("name", &CarLine::MealContainer::name)
        .Field("mealsBoxes", &CarLine::MealContainer::mealsBoxes);
    type.Base<engine::Behaviour>()
        .Field("hall", &CarLine::hall)
        .Field("line", &CarLine::line)
        .Field("respawnTime", &CarLine::respawnTime)
        .Field("spawner", &CarLine::spawner)
        .Field("carTemplate", &CarLine::carTemplate)
        .Field("pizzaCar", &CarLine::pizzaCar)
        .Field("mealMaxCount", &CarLine::mealMaxCount)
        .Field("menu", &CarLine::menu)
        .Field("menuSprites", &CarLine::menuSprites)
        .Field("kass", &CarLine::kass)
        .Field("moneyPacks", &CarLine::moneyPacks)
        .Field("mealsBox", &CarLine::mealsBox)
        .Field("queryPoint", &CarLine::queryPoint)
        .Field("kassa", &CarLine::kassa)
        .Method("SpawnFirstClient", &CarLine::SpawnFirstClient);
}

}  // namespace cafe
