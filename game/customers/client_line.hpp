#pragma once
// ClientLine: the single owner of the walk-in customers. It creates them at the doors on a
// fixed rhythm, keeps the six queues (four order lines, one paying line per hall), tells every
// queued customer where to stand, moves a queue up when its head leaves, routes payments to the
// right cash pile and, the first time a customer is ever created, swings the camera over to it.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace cafe {

class BottlePlacer;
class CashHolder;
class Client;
class DinnerTableManager;
class IngredientBox;

class ClientLine : public engine::Behaviour {
  public:
    static constexpr int kQueueCount = 6;
    static constexpr float kQueueSpacing = 1.5f;  // units between two customers of a queue
    static constexpr float kHeadStoppingDistance = 0.01f;

    float respawnTime = 20;                                 // half the spawn period
    std::vector<engine::Ref<engine::GameObject>> spawners;  // [0] first hall and exit, [1] pasta
    engine::Ref<engine::GameObject> clientTemplate;         // carries a Client
    std::vector<engine::Ref<Client>> clients;               // order line 0 (element 0 is the head)
    std::vector<engine::Ref<Client>> clients2;              // order line 1
    std::vector<engine::Ref<Client>> clients3;              // order line 2 (pasta hall)
    std::vector<engine::Ref<Client>> clients4;              // order line 3 (pasta hall)
    std::vector<engine::Ref<Client>> clients5;              // paying line, first hall
    std::vector<engine::Ref<Client>> clients6;              // paying line, pasta hall
    int maxToCashQueryLenght = 3;  // a hall's paying line must hold fewer for a new customer
    int maxQueryLenght = 3;        // the chosen order line must hold fewer
    int mealMaxCount = 2;          // each new customer's maxMealCount
    std::vector<engine::Ref<CashHolder>> moneyPacks;   // [0] first hall's pile, [1] pasta hall's
    std::vector<engine::Ref<IngredientBox>> mealsBox;  // [i] the meal shelf of order line i
    std::vector<engine::Ref<engine::Transform>>
        queryPoint;  // [i] head of queue i, facing the counter
    float clientSpeed = 2;
    std::string kassa;  // the till picture of a bubble while queuing to pay
    engine::Ref<DinnerTableManager> dtm;
    std::vector<engine::Ref<BottlePlacer>> vendor;  // bottle stands; customers use [0]

    void Start() override;

    // One unit in front of queue `id`'s head position.
    engine::Vector3 GetPosQueryPoint(int id) const;
    // Appends the customer to the queue of its queryId and sends it to its place.
    void ToLine(Client& client);
    // The head of queue `queryId` leaves; the rest move up.
    void MoveNextClient(int queryId);
    void LeaveMoney(int orderCost, int queryId);
    // spawners[1] for ids 2 and 3, spawners[0] for every other id.
    engine::Vector3 GetSpawnerPos(int id) const;
    // Creates one customer for queue `queryId` and queues it; null when it cannot.
    engine::GameObject* NewClient(int queryId);
    // One spawn attempt for order line `id` (checks the lines, the menu and the first show).
    void SpawnNewClient(std::vector<engine::Ref<Client>>& list, int id);

    engine::Routine Spawner(float time);
    engine::Routine PointOnClient(engine::Ref<Client> client);

    // Queue `queryId` (null outside 0..5).
    std::vector<engine::Ref<Client>>* Queue(int queryId);
    const std::vector<engine::Ref<Client>>* Queue(int queryId) const;
    int QueueCount(int queryId) const;
    // Where element `index` of queue `q` stands.
    engine::Vector3 PlaceInQueue(int q, int index) const;

    // vendor[0], or null (logged once per line) when the scene has none.
    BottlePlacer* FirstBottleStand();

    // One spawn attempt for a drawn menu index: order line `drawn` for 0..3, nobody otherwise.
    void SpawnFor(int drawn);

  private:
    void Placing(std::vector<engine::Ref<Client>>& list, Client& client, int q);
    void Moving(std::vector<engine::Ref<Client>>& list, int q);
    const engine::Transform* QueryPoint(int q) const;
    bool missingStandLogged_ = false;
};

}  // namespace cafe
