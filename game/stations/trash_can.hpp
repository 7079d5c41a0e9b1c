#pragma once
// TrashCan: a zone that takes the top item off the player's stack, one per time-out, of any
// kind, and destroys it a second later.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Collider;
class ParticleEffect;
}  // namespace engine

namespace cafe {

class TrashCan : public engine::Behaviour {
  public:
    bool ready = true;
    float timeOut = 0;                       // seconds between two items
    engine::Ref<engine::ParticleEffect> fx;  // played on each item

    void OnTriggerStay(engine::Collider& other) override;
    void OnDisable() override;
    engine::Routine TimeOut();
};

}  // namespace cafe
