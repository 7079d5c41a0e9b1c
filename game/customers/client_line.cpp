/*
 * Runs the customers' queues from spawn to payment. Spawner makes an attempt on a timer, SpawnFor
 * turns the drawn number into an order line, and SpawnNewClient checks the limits before NewClient
 * creates the customer and ToLine queues it. The six lists hold the queues in standing order, so
 * an element's index decides its place on the floor. Whoever takes the head out of a queue must
 * call MoveNextClient, which drops element 0 and sends the others one place forward.
 */
#include "game/customers/client_line.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/camera.hpp"
#include "game/core/cam_controller.hpp"
#include "game/core/menu.hpp"
#include "game/core/player_movement.hpp"
#include "game/customers/client.hpp"
#include "game/customers/dinner_table_manager.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/economy/money_flow.hpp"
#include "game/minigames/bottle_placer.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/ingredient_box.hpp"

namespace cafe {

using engine::GameObject;
using engine::Ref;
using engine::Routine;
using engine::Transform;
using engine::Vector3;
namespace Wait = engine::Wait;

namespace {

// The paying line of the hall an order line belongs to.
int PayingLineOf(int orderLine) { return orderLine <= 1 ? 4 : 5; }

}  // namespace

void ClientLine::Start() { StartRoutine(Spawner(respawnTime)); }

std::vector<Ref<Client>>* ClientLine::Queue(int queryId) {
    switch (queryId) {
        case 0:
            return &clients;
        case 1:
            return &clients2;
        case 2:
            return &clients3;
        case 3:
            return &clients4;
        case 4:
            return &clients5;
        case 5:
            return &clients6;
        default:
            return nullptr;
    }
}

const std::vector<Ref<Client>>* ClientLine::Queue(int queryId) const {
    // The cast only reuses the switch above: that overload changes nothing, and the result becomes
    // const again on return.
    return const_cast<ClientLine*>(this)->Queue(queryId);
}

int ClientLine::QueueCount(int queryId) const {
    const auto* list = Queue(queryId);
    return list ? static_cast<int>(list->size()) : 0;
}

const Transform* ClientLine::QueryPoint(int q) const {
    if (q < 0 || q >= static_cast<int>(queryPoint.size())) return nullptr;
    return queryPoint[static_cast<std::size_t>(q)].get();
}

Vector3 ClientLine::GetPosQueryPoint(int id) const {
    const Transform* head = QueryPoint(id);
    if (!head) {
        engine::Log::Info("ClientLine '{}': no head position for queue {}", name(), id);
        return transform().position();
    }
    // Added to the head position, whereas PlaceInQueue subtracts: this point lies on the counter
    // side, the queue stretches the other way.
    return head->position() + head->forward();
}

Vector3 ClientLine::PlaceInQueue(int q, int index) const {
    const Transform* head = QueryPoint(q);
    if (!head) return transform().position();
    // Index 0 stands on the head point itself and each further index 1.5 units behind it, so index
    // 2 stands 3 units back.
    return head->position() - kQueueSpacing * static_cast<float>(index) * head->forward();
}

// The queue is chosen by the customer's queryId at this moment, so it must be set before the call.
// An id outside 0..5 leaves the customer unqueued.
void ClientLine::ToLine(Client& client) {
    auto* list = Queue(client.queryId);
    if (!list) return;
    list->emplace_back(&client);
    Placing(*list, client, client.queryId);
}

// Expects the customer to be in the list already: n counts it, so its own index is n - 1. Only a
// customer who joins an empty queue gets the tight stopping distance here; the others get it in
// Moving when they become head.
void ClientLine::Placing(std::vector<Ref<Client>>& list, Client& client, int q) {
    const int n = static_cast<int>(list.size());
    if (!client.agent) return;
    if (n == 1) client.agent->stoppingDistance = kHeadStoppingDistance;
    client.agent->SetDestination(PlaceInQueue(q, n - 1));
}

void ClientLine::MoveNextClient(int queryId) {
    auto* list = Queue(queryId);
    if (!list) return;
    Moving(*list, queryId);
}

// Orders the walks first and erases the head last, so the indexes still count the leaving head and
// element a goes to place a - 1. With three customers, element 2 goes to place 1 and element 1 to
// place 0. Element 0 is removed whoever it is, so a second call for the same departure would drop
// the next customer too. A vanished customer gets no walk order but keeps its place in the count.
void ClientLine::Moving(std::vector<Ref<Client>>& list, int q) {
    if (list.empty()) return;
    if (list.size() > 1) {
        if (Client* next = list[1].get(); next && next->agent) {
            next->agent->stoppingDistance = kHeadStoppingDistance;
            next->agent->SetDestination(PlaceInQueue(q, 0));
        }
        for (int a = static_cast<int>(list.size()) - 1; a >= 2; --a)
            if (Client* c = list[static_cast<std::size_t>(a)].get(); c && c->agent)
                c->agent->SetDestination(PlaceInQueue(q, a - 1));
    }
    list.erase(list.begin());
}

void ClientLine::LeaveMoney(int orderCost, int queryId) {
    const std::size_t pile = queryId == 5 ? 1 : 0;
    CashHolder* holder = pile < moneyPacks.size() ? moneyPacks[pile].get() : nullptr;
    if (!holder) {
        engine::Log::Info("ClientLine '{}': no cash pile {} for a payment of {}", name(), pile,
                          orderCost);
        return;
    }
    holder->LeaveMoney(orderCost);
}

Vector3 ClientLine::GetSpawnerPos(int id) const {
    const std::size_t door = (id == 2 || id == 3) ? 1 : 0;
    if (door < spawners.size() && spawners[door]) return spawners[door]->transform().position();
    engine::Log::Info("ClientLine '{}': no door {}", name(), door);
    return transform().position();
}

BottlePlacer* ClientLine::FirstBottleStand() {
    BottlePlacer* stand = vendor.empty() ? nullptr : vendor[0].get();
    if (!stand && !missingStandLogged_) {
        // The flag keeps this to one message, since the lookup can be repeated by many customers.
        engine::Log::Info(
            "ClientLine '{}': no bottle stand (vendor[0]); customers go without water", name());
        missingStandLogged_ = true;
    }
    return stand;
}

GameObject* ClientLine::NewClient(int queryId) {
    if (!clientTemplate) {
        engine::Log::Info("ClientLine '{}': no customer template", name());
        return nullptr;
    }
    const std::size_t door = (queryId == 2 || queryId == 3) ? 1 : 0;
    if (door >= spawners.size() || !spawners[door]) {
        engine::Log::Info("ClientLine '{}': no door {} for a customer", name(), door);
        return nullptr;
    }
    GameObject& object =
        engine::Instantiate(*clientTemplate, spawners[door]->transform().position(),
                            transform().rotation(), &transform());
    Client* client = object.GetComponent<Client>();
    if (!client) {
        engine::Log::Info("ClientLine '{}': the customer template carries no Client", name());
        // Without a Client the object could never be queued or moved, so it is removed rather than
        // left at the door.
        engine::Destroy(object);
        return nullptr;
    }
    // InitClient has to run before ToLine, which reads the customer's queryId and agent to pick
    // the queue and start the walk.
    client->InitClient(queryId, *this, clientSpeed, mealMaxCount);
    ToLine(*client);
    return &object;
}

void ClientLine::SpawnNewClient(std::vector<Ref<Client>>& list, int id) {
    if (static_cast<int>(list.size()) >= maxQueryLenght) return;
    if (!Menu::Instance || Menu::Instance->GetMealCount() == 0) return;
    if (QueueCount(PayingLineOf(id)) >= maxToCashQueryLenght) return;
    GameObject* object = NewClient(id);
    if (!object) return;
    // The key is stored as soon as the camera show starts, so later customers, also in later
    // sessions, appear without it while the key remains.
    if (!engine::Prefs::HasKey(SavedKeys::ClientPointed)) {
        StartRoutine(PointOnClient(object->GetComponent<Client>()));
        engine::Prefs::SetInt(SavedKeys::ClientPointed, 1);
    }
}

void ClientLine::SpawnFor(int drawn) {
    // The range check guarantees that Queue returns a list, so the pointer can be dereferenced.
    if (drawn >= 0 && drawn <= 3) SpawnNewClient(*Queue(drawn), drawn);
}

// Waits on both sides of the attempt, so the period is twice the time: with 20, attempts come at
// 20, 60 and 100 seconds.
Routine ClientLine::Spawner(float time) {
    for (;;) {
        co_await Wait::Seconds(time);
        const int count = Menu::Instance ? Menu::Instance->GetMealCount() : 0;
        SpawnFor(engine::Random::Get().Int(0, std::max(0, count - 1)));
        co_await Wait::Seconds(time);
        // A new respawn time takes effect from the next cycle on.
        time = respawnTime;
    }
}

// The customer may vanish during any of the waits, so the reference is tested again after each one
// before use.
Routine ClientLine::PointOnClient(Ref<Client> client) {
    co_await Wait::Seconds(1.0f);
    engine::Camera* camera = engine::Camera::main();
    Ref<CamController> cam = camera ? camera->GetComponent<CamController>() : nullptr;
    Ref<PlayerMovement> mover =
        MoneyFlow::Instance ? MoneyFlow::Instance->GetComponent<PlayerMovement>() : nullptr;
    // Leaves before anything has been altered, so the player keeps control and the camera stays
    // where it was.
    if (!client) co_return;
    // The boost is added here and subtracted again below, which preserves the customer's own
    // speed; the two amounts must stay equal.
    if (client->agent) client->agent->speed += 3;
    if (client->anim) client->anim->speed = 1.5f;
    if (mover) mover->set_enabled(false);

    co_await Wait::Seconds(0.1f);
    if (cam) {
        cam->camSmooth = 0.975f;
        if (client) cam->player = &client->transform();
    }

    co_await Wait::Seconds(5.0f);
    if (cam && mover) cam->player = &mover->transform();
    // Does not depend on the customer, so the player gets control back even if the customer is
    // gone by now.
    if (mover) mover->set_enabled(true);
    if (client) {
        if (client->anim) client->anim->speed = 1;
        if (client->agent) client->agent->speed -= 3;
    }

    // The camera is already aimed at the player again; its smoothing is reset a moment later.
    co_await Wait::Seconds(0.1f);
    if (cam) cam->ResetSmooth();
}

CAFE_REGISTER(ClientLine) {
    type.Base<engine::Behaviour>()
        .Field("respawnTime", &ClientLine::respawnTime)
        .Field("spawners", &ClientLine::spawners)
        .Field("clientTemplate", &ClientLine::clientTemplate)
        .Field("clients", &ClientLine::clients)
        .Field("clients2", &ClientLine::clients2)
        .Field("clients3", &ClientLine::clients3)
        .Field("clients4", &ClientLine::clients4)
        .Field("clients5", &ClientLine::clients5)
        .Field("clients6", &ClientLine::clients6)
        .Field("maxToCashQueryLenght", &ClientLine::maxToCashQueryLenght)
        .Field("maxQueryLenght", &ClientLine::maxQueryLenght)
        .Field("mealMaxCount", &ClientLine::mealMaxCount)
        .Field("moneyPacks", &ClientLine::moneyPacks)
        .Field("mealsBox", &ClientLine::mealsBox)
        .Field("queryPoint", &ClientLine::queryPoint)
        .Field("clientSpeed", &ClientLine::clientSpeed)
        .Field("kassa", &ClientLine::kassa)
        .Field("dtm", &ClientLine::dtm)
        .Field("vendor", &ClientLine::vendor)
        .Method("MoveNextClient", &ClientLine::MoveNextClient)
        .Method("NewClient", &ClientLine::NewClient)
        .Method("SpawnFor", &ClientLine::SpawnFor)
        .Method("QueueCount", &ClientLine::QueueCount);
}

}  // namespace cafe
