#pragma once
// A small scene for physics tests: one physics step per frame, and behaviours that write the
// trigger reports they get into a shared journal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

namespace physics_test {

using namespace engine;

// Writes "tag: Enter other" for each report it receives.
struct Journal : Behaviour {
    explicit Journal(std::vector<std::string>* out = nullptr, std::string tag = "")
        : out(out), tag(std::move(tag)) {}
    std::vector<std::string>* out;
    std::string tag;
    std::function<void(const std::string& kind, Collider& other)> onReport;
    void Note(const char* kind, Collider& other) {
        if (out) out->push_back(tag + ": " + kind + " " + other.gameObject().name);
        if (onReport) onReport(kind, other);
    }
    void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
    void OnTriggerStay(Collider& other) override { Note("Stay", other); }
    void OnTriggerExit(Collider& other) override { Note("Exit", other); }
};

class PhysicsScene : public ::testing::Test {
  public:
    PhysicsScene() { engine.SetFixedFrameTime(0.02f); }

    Scene& scene() { return engine.scene(); }
    PhysicsSystem& physics() { return scene().System<PhysicsSystem>(); }

    GameObject& Object(const std::string& name, Vector3 at, Transform* parent = nullptr) {
        GameObject& o = scene().Create(name, parent);
        o.transform().set_position(at);
        return o;
    }
    BoxCollider& Box(GameObject& o, Vector3 size, bool trigger = false) {
        auto& c = o.AddComponent<BoxCollider>();
        c.set_size(size);
        c.set_isTrigger(trigger);
        return c;
    }
    SphereCollider& Ball(GameObject& o, float radius, bool trigger = false) {
        auto& c = o.AddComponent<SphereCollider>();
        c.set_radius(radius);
        c.set_isTrigger(trigger);
        return c;
    }
    Rigidbody& Kinematic(GameObject& o) {
        auto& b = o.AddComponent<Rigidbody>();
        b.isKinematic = true;
        b.useGravity = false;
        return b;
    }
    Journal& Listen(GameObject& o, const std::string& tag) {
        return o.AddComponent<Journal>(&log, tag);
    }
    // The reports since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    void Step(int n = 1) { engine.RunFrames(n); }

    std::vector<std::string> log;  // outlives the engine: the scene's teardown must not write here
    Engine engine;
};

// A listening zone at the origin and the player (layer 3, a kinematic ball) beside it, both
// listening: the scene of the trigger suites.
class ZoneAndPlayer : public PhysicsScene {
  public:
    void SetUp() override {
        zoneObject = &Object("Zone", {0, 0, 0});
        zone = &Box(*zoneObject, {2, 2, 2}, true);
        Listen(*zoneObject, "zone");
        playerObject = &Object("Player", {5, 0, 0});
        playerObject->set_layer(3);
        player = &Ball(*playerObject, 0.5f);
        Kinematic(*playerObject);
        Listen(*playerObject, "player");
    }
    void PlayerTo(Vector3 p) { playerObject->transform().set_position(p); }

    GameObject* zoneObject = nullptr;
    BoxCollider* zone = nullptr;
    GameObject* playerObject = nullptr;
    SphereCollider* player = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace physics_test
