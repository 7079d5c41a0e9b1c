#pragma once
// ResourcePicker: a magnet on the player (or another collector) that pulls loose resource
// objects toward itself and collects them once they stay inside its trigger zone. Every fifth
// frame it sweeps a sphere upward for bodies on the `pickable` layers.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/layer_mask.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace cafe {

class ResourcePicker : public engine::Behaviour {
  public:
    engine::LayerMask pickable;                            // what it pulls
    std::vector<engine::Ref<engine::Rigidbody>> magneted;  // bodies being pulled; never leave

    // Starts the sweep every fifth frame.
    void Start() override;
    // Collects a pulled body that stays in the zone.
    void OnTriggerStay(engine::Collider& other) override;

    // A sphere of radius 6 swept 12 up from here; offers every hit to TryGrabNew.
    void MagnetCast();
    // Starts pulling the object's body unless it is pulled already or on layer 15.
    void TryGrabNew(engine::GameObject* obj);
    // After 1 s, sets the body's velocity toward the picker every physics step, ever harder.
    engine::Routine Magnet(engine::Ref<engine::Rigidbody> body);
    engine::Routine CastLoop();

    bool IsMagneted(const engine::Rigidbody* body) const;
};

}  // namespace cafe
