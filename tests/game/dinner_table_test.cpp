// Dining tables: a table registers with its hall's list the first time it is active (a table in
// an unbought room waits until it is bought), and a paying customer gets the nearest table of
// its hall that nobody has reserved.
#include "game/customers/dinner_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "game/customers/dinner_table_manager.hpp"

using namespace engine;
using namespace cafe;

namespace {

// These tests run dining tables in a bare scene with one `DinnerTableManager`. Each table gets its
// hall flag and manager while inactive, then joins one of the manager's two lists when it is
// switched on. A customer is only a transform here, since the search needs no more than a position
// and a hall. `Selected` and `Deselected` reserve and release a table, and the tests compare what
// `FindFreeTable` returns and how it leaves the hall's list.
class Tables : public ::testing::Test {
  protected:
    Tables() {
        engine.SetFixedFrameTime(1.0f / 60.0f);
        manager = &scene().Create("Tables").AddComponent<DinnerTableManager>();
    }
    Scene& scene() { return engine.scene(); }
    DinnerTable& MakeTable(const std::string& name, Vector3 at, bool pasta,
                           Transform* parent = nullptr) {
        // Authored like a scene file: the fields are set before the table first wakes.
        GameObject& o = scene().Create(name, parent);
        o.SetActive(false);
        o.transform().set_position(at);
        auto& t = o.AddComponent<DinnerTable>();
        t.pastaHall = pasta;
        t.manager = manager;
        // Under an inactive parent the table still counts as inactive after this, so registration
        // waits for the parent. The unbought room test depends on that.
        o.SetActive(true);
        return t;
    }
    Transform& Customer(Vector3 at) {
        GameObject& o = scene().Create("Customer");
        o.transform().set_position(at);
        return o.transform();
    }

    Engine engine;
    DinnerTableManager* manager = nullptr;
};

TEST_F(Tables, EachTableJoinsItsHallsListOnce) {
    DinnerTable& a = MakeTable("A", {0, 0, 0}, false);
    DinnerTable& b = MakeTable("B", {2, 0, 0}, true);
    // Switching off and on activates the table a second time. A list size of 1 afterwards shows
    // that only the first activation registers it.
    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);
    ASSERT_EQ(manager->tablesPizza.size(), 1u);
    ASSERT_EQ(manager->tablesPasta.size(), 1u);
    EXPECT_EQ(manager->tablesPizza[0], &a);
    EXPECT_EQ(manager->tablesPasta[0], &b);
}

TEST_F(Tables, TableInAnUnboughtRoomJoinsOnlyOnceTheRoomIsBought) {
    GameObject& room = scene().Create("Room");
    room.SetActive(false);
    DinnerTable& t = MakeTable("T", {0, 0, 0}, true, &room.transform());
    EXPECT_TRUE(manager->tablesPasta.empty());
    // A search of an empty list gives null.
    EXPECT_EQ(manager->FindFreeTable(Customer({0, 0, 0}), true), nullptr);
    room.SetActive(true);
    ASSERT_EQ(manager->tablesPasta.size(), 1u);
    EXPECT_EQ(manager->FindFreeTable(Customer({0, 0, 0}), true), &t);
}

TEST_F(Tables, NearestFreeTableOfTheHallIsFoundPastReservedNearerOnes) {
    DinnerTable& far = MakeTable("Far", {10, 0, 0}, false);
    DinnerTable& near = MakeTable("Near", {1, 0, 0}, false);
    DinnerTable& mid = MakeTable("Mid", {4, 0, 0}, false);
    // At 0.5 this is nearer than every pizza table, so a search that mixed the halls would return
    // it.
    DinnerTable& pasta = MakeTable("Pasta", {0.5f, 0, 0}, true);
    Transform& customer = Customer({0, 0, 0});

    struct Case {
        std::vector<DinnerTable*> reserved;
        DinnerTable* expected;
    };
    const Case cases[] = {{{}, &near},
                          {{&near}, &mid},
                          {{&near, &mid}, &far},
                          {{&mid}, &near},
                          {{&near, &mid, &far}, nullptr}};
    for (const Case& k : cases) {
        // The cases share the same tables, so reservations left by the previous case are released
        // first.
        for (DinnerTable* t : {&far, &near, &mid}) t->Deselected();
        for (DinnerTable* t : k.reserved) t->Selected();
        EXPECT_EQ(manager->FindFreeTable(customer, false), k.expected)
            << k.reserved.size() << " reserved";
    }
    EXPECT_EQ(manager->FindFreeTable(customer, true), &pasta) << "the other hall's list";
    // The hall's list is kept sorted from the last search, nearest first.
    ASSERT_EQ(manager->tablesPizza.size(), 3u);
    EXPECT_EQ(manager->tablesPizza[0], &near);
    EXPECT_EQ(manager->tablesPizza[1], &mid);
    EXPECT_EQ(manager->tablesPizza[2], &far);
}

TEST_F(Tables, SearchFromElsewhereReordersTheList) {
    DinnerTable& left = MakeTable("Left", {-5, 0, 0}, false);
    DinnerTable& right = MakeTable("Right", {5, 0, 0}, false);
    // From (4, 0, 3), Right is about 3.2 away and Left about 9.5; the next customer stands at the
    // mirrored point, so the order flips.
    EXPECT_EQ(manager->FindFreeTable(Customer({4, 0, 3}), false), &right);
    EXPECT_EQ(manager->FindFreeTable(Customer({-4, 0, -3}), false), &left);
    right.Selected();
    EXPECT_EQ(manager->FindFreeTable(Customer({4, 0, 3}), false), &left);
}

TEST_F(Tables, DestroyedTableIsNeverHandedOut) {
    DinnerTable& gone = MakeTable("Gone", {1, 0, 0}, false);
    DinnerTable& kept = MakeTable("Kept", {3, 0, 0}, false);
    Destroy(gone.gameObject());
    // The frame lets the destruction take effect before the search. At distance 1 the destroyed
    // table would otherwise beat the kept one at 3.
    engine.Frame();
    EXPECT_EQ(manager->FindFreeTable(Customer({0, 0, 0}), false), &kept);
    EXPECT_EQ(manager->tablesPizza.size(), 1u);
}

}  // namespace
