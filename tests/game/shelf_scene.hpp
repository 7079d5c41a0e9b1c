#pragma once
// A small cafe for the shelf tests, built in code the way a scene file loads: the motion
// effects, the count panel from its template, a player (layer 3, a kinematic body, a capsule,
// a navigation agent on a floor, the carried stack on its holder) and shelves from the
// shelf templates. `Restart()` is the next start-up with the same store.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"
#include "game/stations/ingredient_box.hpp"

namespace cafe::shelftest {

inline const engine::Vector3 kAway{30, 0, 30};
// Where a character stands in the zone of a shelf template placed at the origin.
inline const engine::Vector3 kInZone{0, 0, 1.0f};

class ShelfScene : public ::testing::Test {
  protected:
    ShelfScene() : files(engine::SceneFiles::DefaultContentDir()) {
        engine::Prefs::Use(&store);
        engine::Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
        BuildBasics();
    }
    ~ShelfScene() override { engine::Prefs::Use(nullptr); }

    engine::Scene& scene() { return engine.scene(); }

    // The next start-up: a fresh scene with the same store.
    void Restart() {
        engine.NewScene();
        BuildBasics();
    }

    engine::GameObject& Template(const std::string& name) { return files.Template(scene(), name); }

    // A character whose holder carries the stack; on layer 3 it is the player.
    engine::GameObject& MakeCharacter(engine::Vector3 at, int layer = 3, int capacity = 8) {
        engine::GameObject& root = scene().Create(layer == 3 ? "Player" : "Worker");
        root.set_layer(layer);
        root.transform().set_position(at);
        root.AddComponent<engine::Rigidbody>().isKinematic = true;
        auto& capsule = root.AddComponent<engine::CapsuleCollider>();
        capsule.set_radius(0.3f);
        capsule.set_height(1.8f);
        capsule.set_center({0, 0.9f, 0});
        root.AddComponent<engine::NavAgent>();
        engine::GameObject& holder = scene().Create("Holder", &root.transform());
        holder.transform().set_localPosition({0, 1, 0.5f});
        auto& box = holder.AddComponent<engine::BoxCollider>();
        box.set_isTrigger(true);
        box.set_size({0.5f, 0.1f, 0.5f});
        holder.AddComponent<PickUpObjects>().maxCountObjects = capacity;
        return root;
    }
    static PickUpObjects& StackOf(engine::GameObject& character) {
        return *character.GetComponentInChildren<PickUpObjects>();
    }

    // A copy of an item template, lying on the floor far away until it is picked up.
    engine::GameObject& MakeItem(const std::string& templateName) {
        return engine::Instantiate(Template(templateName), kAway + engine::Vector3(0, 0.2f, 0),
                                   engine::Identity());
    }
    engine::GameObject& MakeMeal(const std::string& blankTemplate) {
        engine::GameObject& item = MakeItem(blankTemplate);
        TurnIntoMeal(item);
        return item;
    }
    void Carry(engine::GameObject& character, engine::GameObject& item) {
        ASSERT_TRUE(StackOf(character).PickUpNoCopy(item, 0.5f));
    }

    // A shelf from its template, named as the saved keys will read it. Its start step runs in
    // the next frame.
    IngredientBox& MakeShelf(const std::string& shelfTemplate, const std::string& name,
                             const std::string& itemTemplate, int capacity,
                             engine::Vector3 at = {0, 0, 0}) {
        engine::GameObject& o =
            engine::Instantiate(Template(shelfTemplate), at, engine::Identity());
        o.name = name;
        auto* shelf = o.GetComponent<IngredientBox>();
        shelf->ingredient = &Template(itemTemplate);
        shelf->maxIngCount = capacity;
        return *shelf;
    }

    void RunPhysicsSteps(int steps) {
        const auto target = engine.clock().fixedStepCount + static_cast<std::uint64_t>(steps);
        while (engine.clock().fixedStepCount < target) engine.Frame();
    }

    engine::MemoryStore store;
    engine::Engine engine;
    engine::SceneFiles files;

  private:
    void BuildBasics() {
        scene().Create("Effects").AddComponent<Tweens>();
        engine::GameObject& floor = scene().Create("Floor");
        auto& f = floor.AddComponent<engine::NavFloor>();
        f.center = {0, -0.05f, 0};
        f.size = {80, 0.1f, 80};
        engine::Instantiate(Template("IngredientCountIndicator"));
    }
};

}  // namespace cafe::shelftest
