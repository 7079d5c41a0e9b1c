// The physics step follows what changed, not how many colliders there are: these tests count
// the colliders a step looks at while a script changes a few of many still ones.
#include <functional>
#include <vector>

#include "physics_fixture.hpp"

using namespace physics_test;

// A step looks only at the colliders told of a change since the last one: a move of their own
// or of a parent, a write of their shape, trigger flag or layer.
TEST_F(PhysicsScene, AStepLooksOnlyAtTheCollidersThatChanged) {
    GameObject& stand = Object("Stand", {0, 0, 0});
    std::vector<BoxCollider*> shelves;
    for (int i = 0; i < 200; ++i) {
        Transform* parent = i < 5 ? &stand.transform() : nullptr;
        GameObject& o = Object("Shelf", {static_cast<float>(i % 20), 0, i / 20.0f}, parent);
        shelves.push_back(&Box(o, {0.5f, 1, 0.5f}, i % 10 == 0));
    }
    GameObject& walker = Object("Walker", {0, 3, 0});
    Ball(walker, 0.4f);
    Rigidbody& body = Kinematic(walker);
    Step(2);
    struct Case {
        const char* name;
        std::function<void()> change;
        int lookedAt;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, 0},
        {"a shelf moved",
         [&] {
             shelves[50]->transform().set_position({3, 0, 9});
         },
         1},
        {"the stand of five moved",
         [&] {
             stand.transform().set_position({0, 0, 1});
         },
         5},
        {"the stand turned",
         [&] {
             stand.transform().Rotate({0, 10, 0});
         },
         5},
        {"a shelf's size set",
         [&] {
             shelves[60]->set_size({1, 1, 1});
         },
         1},
        {"a shelf's size set as it was",
         [&] {
             shelves[60]->set_size({1, 1, 1});
         },
         0},
        {"a shelf's centre set",
         [&] {
             shelves[61]->set_center({0, 1, 0});
         },
         1},
        {"a shelf turned into a trigger", [&] { shelves[62]->set_isTrigger(true); }, 1},
        {"a shelf's layer set", [&] { shelves[63]->gameObject().set_layer(6); }, 1},
        {"two shelves changed twice",
         [&] {
             shelves[70]->set_size({2, 1, 1});
             shelves[71]->transform().set_position({1, 1, 1});
             shelves[70]->gameObject().set_layer(2);
             shelves[71]->set_isTrigger(true);
         },
         2},
        // The body's own move is read inside the step that makes it.
        {"the walker moved by its body",
         [&] {
             body.MovePosition({1, 3, 0});
         },
         0},
        {"the walker moved by a script",
         [&] {
             walker.transform().set_position({2, 3, 0});
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        Step();
        EXPECT_EQ(c.lookedAt, physics().stats().lookedAt);
        Step();
        EXPECT_EQ(0, physics().stats().lookedAt) << "the step after";
    }
}
