#pragma once
// What the engine's benchmarks build their scenes from: a spread of numbers that is the same at
// every run, behaviours with and without steps, and a walker's body.
#include <cstdint>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace bench {

// A deterministic spread of numbers in [0, 1).
inline float Spread(int i, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 0x9E3779B9u ^
                      static_cast<std::uint32_t>(salt) * 0x85EBCA6Bu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// A behaviour with all three steps.
struct Stepper : engine::Behaviour {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
    void Update() override { ++steps; }
    void LateUpdate() override { ++steps; }
};

// A behaviour with no steps of its own, as the mesh renderer of a look is.
struct Look : engine::Behaviour {};

// A person's body on the walkers' layer at `at`: a capsule on a kinematic rigid body, to be
// moved by a behaviour the caller adds.
inline engine::Rigidbody& AddWalkerBody(engine::Scene& scene, const engine::Vector3& at) {
    engine::GameObject& o = scene.Create("Walker");
    o.set_layer(3);
    o.transform().set_position(at);
    auto& c = o.AddComponent<engine::CapsuleCollider>();
    c.set_radius(0.4f);
    c.set_height(1.8f);
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.isKinematic = true;
    return body;
}

}  // namespace bench
