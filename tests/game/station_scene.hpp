#pragma once
// A small cafe for the station tests (prep table, oven), built in code the way a scene file
// loads: a memory store, the content's templates, characters with a carried stack on a holder
// (a kinematic body and a capsule, so zones see them), items carried from item templates, and
// a way to stand the player in one of the station's zones.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "game/core/pick_up_objects.hpp"

namespace cafe::stationtest {

inline const engine::Vector3 kAway{30, 0, 30};

class StationScene : public ::testing::Test {
  protected:
    StationScene() : files(engine::SceneFiles::DefaultContentDir()) {
        engine::Prefs::Use(&store);
        engine::Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    ~StationScene() override { engine::Prefs::Use(nullptr); }

    engine::Scene& scene() { return engine.scene(); }

    engine::GameObject& MakeCharacter(const char* name, int layer, engine::Vector3 at) {
        engine::GameObject& p = scene().Create(name);
        p.set_layer(layer);
        p.transform().set_position(at);
        p.AddComponent<engine::Rigidbody>().isKinematic = true;
        auto& capsule = p.AddComponent<engine::CapsuleCollider>();
        capsule.set_radius(0.3f);
        capsule.set_height(1.8f);
        capsule.set_center({0, 0.9f, 0});
        engine::GameObject& holder = scene().Create("Holder", &p.transform());
        holder.transform().set_localPosition({0, 1, 0.5f});
        holder.AddComponent<PickUpObjects>();
        return p;
    }

    engine::GameObject& MakeItem(const char* templateName) {
        return engine::Instantiate(files.Template(scene(), templateName),
                                   engine::Vector3{0, 0, -20}, engine::Identity());
    }
    // Puts items made from the templates onto `onto`, bottom first.
    std::vector<engine::Ref<engine::GameObject>> Carry(PickUpObjects& onto,
                                                       const std::vector<const char*>& templates) {
        std::vector<engine::Ref<engine::GameObject>> items;
        for (const char* t : templates) {
            engine::GameObject& item = MakeItem(t);
            EXPECT_TRUE(onto.PickUpNoCopy(item, 0.1f)) << t;
            items.emplace_back(&item);
        }
        return items;
    }

    // Puts the player in the zone found at `path` under `station`.
    void StandIn(const engine::GameObject& station, const char* path) {
        engine::GameObject* zone = station.Find(path);
        ASSERT_NE(zone, nullptr) << path;
        player->transform().set_position(zone->transform().position());
    }
    void StepAway() { player->transform().set_position(kAway); }

    engine::MemoryStore store;
    engine::Engine engine;
    engine::SceneFiles files;
    engine::Ref<engine::GameObject> player;
    engine::Ref<PickUpObjects> stack;
};

}  // namespace cafe::stationtest
