#pragma once
// OutputTableWorkSpace: the zone at the customers' till. The pay point that customers walk
// into is open while the player stands here, and for good once a hired cashier has arrived.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class BoxCollider;
class Collider;
}  // namespace engine

namespace cafe {

class OutputTableWorkSpace : public engine::Behaviour {
  public:
    engine::Ref<engine::BoxCollider> clientPayTrigger;  // the pay point
    bool cashierIsIn = false;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

  private:
    void SetPayPoint(bool open);
};

}  // namespace cafe
