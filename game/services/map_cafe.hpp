#pragma once
// MapCafe: a cafe's entrance on the map. Open from the start (its door leaves swing out and
// its effect plays); once the player has stood in it for `_toTeleportTimer` seconds the game
// goes into the cafe `tarScene`. Entering a cafe saves nothing.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class BoxCollider;
class ParticleEffect;
class Transform;
}  // namespace engine

namespace cafe {

class MapCafe : public engine::Behaviour {
  public:
    engine::Ref<engine::ParticleEffect> fx;             // plays when the entrance opens
    std::vector<engine::Ref<engine::Transform>> doors;  // the door leaves
    bool isAvaliable = false;
    engine::Ref<engine::BoxCollider> cafeCollider;  // the entrance's trigger volume
    float _toTeleportTimer = 3.0f;  // how long the player stands in the entrance before going in
    float toTeleportTimer = 0;      // how long the player has stood in it
    int tarScene = 1;               // the cafe behind the entrance

    void Start() override;
    void SetAvaliable(bool state);
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The player's body, or a part of it: the collider's object or its parent on layer 3.
    static bool IsPlayer(const engine::Collider& collider);

  private:
    bool entering_ = false;                          // the cafe is on its way
    std::uint64_t countedStep_ = ~std::uint64_t{0};  // the physics step last counted
};

}  // namespace cafe
