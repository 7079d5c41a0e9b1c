#pragma once
// TriggerWorkerPanel: the trigger volume by the hiring spot. The player's character walking
// into it opens the hiring panel when it is closed.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Collider;
}  // namespace engine

namespace cafe {

class TriggerWorkerPanel : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> panel;  // the hiring panel's root object

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace cafe
