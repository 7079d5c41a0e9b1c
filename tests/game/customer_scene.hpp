#pragma once
// A small cafe for the customer tests, loaded from tests/game/content/customers/cafe.json: a
// navigation floor, the player, two tills with their pay points and cash piles (the first
// hall's on the left, the pasta hall's on the right), four meal shelves in menu order, four
// order lines with their order points, two doors, two tables per hall and an unbought bottle
// stand. The line's own spawner is parked (respawn time 100000 s) unless a test sets it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "game/core/food.hpp"
#include "game/core/menu.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/customers/client.hpp"
#include "game/customers/client_line.hpp"
#include "game/customers/dinner_table.hpp"
#include "game/customers/dinner_table_manager.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/ingredient_box.hpp"

namespace cafe::customertest {

inline const char* kFixture = CAFE_SOURCE_DIR "/tests/game/content/customers/cafe.json";
inline const engine::Vector3 kPlayerAway{0, 0, -6};

class CustomerScene : public ::testing::Test {
  protected:
    CustomerScene() : files(engine::SceneFiles::DefaultContentDir()) {
        engine::Prefs::Use(&store);
        engine::Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
        // The one-off camera show is tested on its own; elsewhere it has been seen already.
        store.SetInt(SavedKeys::ClientPointed, 1);
    }
    ~CustomerScene() override { engine::Prefs::Use(nullptr); }

    // A fresh cafe with the same store; `beforeStart` may change the loaded objects before
    // their start steps run.
    void Load(const std::function<void()>& beforeStart = {}) {
        engine::Scene& scene = engine.NewScene("customers");
        files.LoadFile(scene, kFixture);
        if (beforeStart) beforeStart();
        engine.Frame();
    }

    engine::Scene& scene() { return engine.scene(); }
    engine::GameObject* Find(const std::string& id) { return scene().FindByFileId(id); }
    template <class T>
    T& Get(const std::string& id) {
        engine::GameObject* o = Find(id);
        EXPECT_NE(o, nullptr) << id;
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }
    ClientLine& Line() { return Get<ClientLine>("line"); }
    Menu& TheMenu() { return Get<Menu>("menu"); }
    IngredientBox& Shelf(int i) { return Get<IngredientBox>("shelf" + std::to_string(i)); }
    CashHolder& Pile(int hall) { return Get<CashHolder>(hall == 0 ? "cash1/pile" : "cash2/pile"); }
    DinnerTable& Table(const std::string& id) { return Get<DinnerTable>(id); }
    engine::GameObject& PayPoint(int hall) {
        return *Find(hall == 0 ? "till1/payPoint" : "till2/payPoint");
    }
    engine::GameObject& OrderPoint(int line) { return *Find("orderPoint" + std::to_string(line)); }

    // The player stands at the till of `hall` (0 first hall, 1 pasta hall), or walks off.
    void Attend(int hall) {
        Find("player")->transform().set_position(
            Find(hall == 0 ? "till1" : "till2")->transform().position());
    }
    void LeaveTills() { Find("player")->transform().set_position(kPlayerAway); }

    // `count` meals on shelf `i`, each worth `cost`.
    void Stock(int i, int count, int cost = 10) {
        IngredientBox& shelf = Shelf(i);
        for (int n = 0; n < count; ++n) {
            ASSERT_TRUE(shelf.AddIng()) << "shelf " << i << " full";
            shelf.heldIng.back()->GetComponent<FoodManager>()->cost = cost;
        }
    }

    // A customer created by the line for queue `q` and put into it.
    Client& Spawn(int q) {
        engine::GameObject* o = Line().NewClient(q);
        EXPECT_NE(o, nullptr);
        return *o->GetComponent<Client>();
    }

    // Runs frames until `done` holds or `seconds` of game time have passed; whether it held.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = engine.clock().time + seconds;
        while (!done()) {
            if (engine.clock().time >= end) return false;
            engine.Frame();
        }
        return true;
    }
    void Run(double seconds) { engine.RunSeconds(seconds); }
    double Now() { return engine.clock().time; }

    static engine::Vector3 Flat(engine::Vector3 v) { return {v.x, 0, v.z}; }
    static float FlatDistance(engine::Vector3 a, engine::Vector3 b) {
        return engine::Magnitude(Flat(a) - Flat(b));
    }
    static bool Standing(const Client& c) {
        return c.agent && engine::Magnitude(c.agent->velocity()) <= Client::kSettledSpeed;
    }

    engine::MemoryStore store;
    engine::Engine engine;
    engine::SceneFiles files;
};

}  // namespace cafe::customertest
