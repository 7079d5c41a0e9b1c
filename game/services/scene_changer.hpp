#pragma once
// SceneChanger: a cafe's exit zone. Whatever walks into it takes the game to the map, and
// the cafe is remembered ("PlayerHubPlace" = its build index - 1) so that the next launch
// opens it and the map places the player in front of it. The switch comes after the frame.
#include "engine/core/component.hpp"

namespace cafe {

class SceneChanger : public engine::Behaviour {
  public:
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    bool leaving_ = false;  // the map is on its way
};

}  // namespace cafe
